/*
 * Keeps a player vehicle's component references and spawn pose and acts on them at several points
 * of the frame. Each physics step leans a motorbike by adding angular velocity toward a roll
 * target taken from steering and speed, and counts down the trailer hitch's protection, which
 * contact with traffic starts again. Later in the frame the rider's animation is picked from speed
 * and steering. Awake fills the references first; a missing component makes the step that needs it
 * do nothing, or a speed read as 0.
 */
#include "game/vehicles/VehicleHandler.h"

#include <cmath>
#include <limits>

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "game/controls/InputManager.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/vehicles/FlightHandler.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/WaterCollisionHandler.h"
#include "game/vehicles/WingStateHandler.h"
#include "game/vehicles/physics/VehicleAudio.h"
#include "game/vehicles/physics/VehicleController.h"
#include "game/vehicles/physics/VehicleDamage.h"
#include "game/vehicles/physics/VehicleTireEffects.h"

using engine::Mathf;
using engine::Vector3;

namespace {

constexpr int kHitchProtectionSteps = 5;

// Degrees into (-180, 180].
float Signed(float degrees) {
  // fmod keeps the sign of its input, so both corrections are needed: 270 becomes -90, -270
  // becomes 90, and -180 becomes 180.
  float a = std::fmod(degrees, 360.0f);
  if (a > 180.0f) a -= 360.0f;
  if (a <= -180.0f) a += 360.0f;
  return a;
}

float Steering() {
  // Reads as straight ahead while there is no input manager.
  InputManager* input = InputManager::Instance.get();
  return input ? input->GetHorizontalTurn(InputManager::MovementType::Both) : 0.0f;
}

}  // namespace

void VehicleHandler::Awake() {
  FindComponents();
  // Taken once at creation; ResetVehicle returns here however far the vehicle has been driven
  // since.
  SpawnPosition = transform()->position();
  SpawnRotation = transform()->rotation();
}

void VehicleHandler::FindComponents() {
  myBody = GetComponent<engine::Rigidbody>();
  carControl = GetComponent<Tandrel::VehicleController>();
  SelfVehicleDamage = GetComponent<Tandrel::VehicleDamage>();
  SelfWaterCollisionHandler = GetComponent<WaterCollisionHandler>();
  vehicleAudio = GetComponent<Tandrel::VehicleAudio>();
  SelfVehicleTireEffects = GetComponent<Tandrel::VehicleTireEffects>();
  myFlight = sceneObject()->GetComponentInChildren<FlightHandler>(true);
  SelfJoint = GetComponent<engine::ConfigurableJoint>();
}

// --- Readers and operations ---------------------------------------------------------------------

float VehicleHandler::GetSpeed() const {
  const Tandrel::VehicleController* controller = carControl.get();
  return controller ? controller->speed() : 0.0f;
}

float VehicleHandler::GetMaxSpeed() {
  // Looks the controller up again when the reference is empty, so a caller may ask before Awake
  // has run. This assignment keeps the method from being const.
  if (!carControl) carControl = GetComponent<Tandrel::VehicleController>();
  const Tandrel::VehicleController* controller = carControl.get();
  return controller ? controller->maxSpeedForward : 0.0f;
}

void VehicleHandler::RepairVehicle() {
  if (Tandrel::VehicleDamage* damage = SelfVehicleDamage.get()) damage->Repair();
}

void VehicleHandler::MarkUnbreakableTrailer(int steps) {
  engine::ConfigurableJoint* joint = SelfJoint.get();
  if (!joint) return;
  // The joint's own force, remembered once per protection: a knock during one must not record
  // the infinite force the protection set.
  if (!IsTrailerUnbreakable) m_hitchBreakForce = joint->breakForce();
  IsTrailerUnbreakable = true;
  // A new contact during protection only restarts the count, so the hitch holds until this many
  // physics steps have passed since the last call.
  FixedUpdatesUntilBreakable = steps;
  joint->SetBreakForce(std::numeric_limits<float>::infinity());
}

void VehicleHandler::ResetVehicle() {
  // Both velocities are cleared, or the vehicle would leave the spawn pose with the motion it had.
  if (engine::Rigidbody* body = myBody.get()) {
    body->SetVelocity(Vector3::zero);
    body->SetAngularVelocity(Vector3::zero);
    body->SetPosition(SpawnPosition);
    body->SetRotation(SpawnRotation);
  }
  transform()->SetPositionAndRotation(SpawnPosition, SpawnRotation);
  RepairVehicle();
}

void VehicleHandler::FlipVehicle() {
  // Keeps only the yaw: angles of (20, 135, 170) become (0, 135, 0). The position is left alone.
  const engine::Quaternion upright = engine::Quaternion::Euler(0.0f, transform()->eulerAngles().y, 0.0f);
  if (engine::Rigidbody* body = myBody.get()) {
    body->SetVelocity(Vector3::zero);
    body->SetAngularVelocity(Vector3::zero);
    body->SetRotation(upright);
  }
  transform()->SetRotation(upright);
}

void VehicleHandler::ToggleReal() {
  // The state flips even when there is no physical body to show or hide.
  toggleState = !toggleState;
  engine::SceneObject* real = realBike.get();
  if (!real) return;
  for (engine::Renderer* renderer : real->GetComponentsInChildren<engine::Renderer>(true))
    renderer->SetEnabled(toggleState);
}

// --- Physics step -------------------------------------------------------------------------------

void VehicleHandler::FixedUpdate() {
  if (data.isBike) BikeLean();
  UpdateHitchProtection();
}

bool VehicleHandler::WingsDeployed() const {
  const WingStateHandler* wings = WingStateHandler::Instance.get();
  return wings && wings->IsWingsDeployed;
}

void VehicleHandler::BikeLean() {
  engine::Rigidbody* body = myBody.get();
  const Tandrel::VehicleController* controller = carControl.get();
  if (!body) return;

  // In flight with the wings out the visual bike straightens and the body gets no lean.
  if (WingsDeployed() && controller && controller->groundedWheels == 0) {
    if (engine::SceneObject* visual = fakeBike.get()) {
      engine::Transform* t = visual->transform();
      Vector3 angles = t->localEulerAngles();
      // Eases the roll toward 0 by the step time as a fraction: with a 0.02 s step, 10 degrees
      // becomes 9.8. Signed makes 350 degrees unwind from -10 and not the long way round.
      const float a = Signed(angles.z);
      angles.z = a + (0.0f - a) * Mathf::Clamp01(engine::Time::deltaTime());
      t->SetLocalEulerAngles(angles);
    }
    return;
  }

  if (engine::SceneObject* com = centreOfMassObject.get()) {
    const Vector3 local = com->transform()->localPosition();
    // Written only when it is off by 0.00001 or more, so the body is not given the same value
    // again every step.
    if ((body->centerOfMass() - local).sqrMagnitude() >= 1e-10f) body->SetCenterOfMass(local);
  }

  input_player_x = Steering();
  engine::Transform* t = transform();
  currentRollAngle = Signed(t->localEulerAngles().z);
  // With rollMaxAngle1 at 12, steering of 1 at 5 m/s gives a target of 1 * -12 * 0.5 = -6 degrees;
  // from 10 m/s on it is the full -12.
  const float speed = controller ? controller->speed() : 0.0f;
  // No lean standing or reversing: the speed factor is 0 for speeds at or below 0.
  rollTargetAngle = input_player_x * -rollMaxAngle1 * Mathf::Clamp01(speed / 10.0f);

  Vector3 spin = body->angularVelocity();
  // The correction is a spin about the forward axis in proportion to the missing angle: at roll 0,
  // target -6 and the default gain it is 0.18 * -6 / 12 = -0.09. A maximum lean of 0 skips it, as
  // it would divide by zero.
  if (rollMaxAngle1 != 0.0f) spin += t->forward() * (rollSpeed * (rollTargetAngle - currentRollAngle) / rollMaxAngle1);
  // Damped in local axes so the turn about the bike's own up axis is untouched. The correction
  // above is damped together with the old spin: with the default 0.2, -0.09 leaves -0.018.
  Vector3 local = t->InverseTransformDirection(spin);
  local.x *= lerpDampingX;
  local.z *= lerpDampingZ;
  body->SetAngularVelocity(t->TransformDirection(local));

  // The sign must be settled before scaling: a roll of 350 is -10, which the default -1.2 turns
  // into 12 degrees, while 350 * -1.2 would be a different angle altogether.
  if (engine::SceneObject* visual = fakeBike.get())
    visual->transform()->SetLocalEulerAngles(Vector3(0.0f, 0.0f, Signed(t->localEulerAngles().z) * fakeBikeAngle));
}

void VehicleHandler::UpdateHitchProtection() {
  engine::ConfigurableJoint* joint = SelfJoint.get();
  if (!IsTrailerUnbreakable || !joint) return;
  // Set to 5 by a contact, the count reaches 0 on the fifth update after it, and the hitch is
  // restored there.
  --FixedUpdatesUntilBreakable;
  if (FixedUpdatesUntilBreakable > 0) return;
  // Every vehicle gets its hitch back: the two known sizes by roster id, any other vehicle the
  // force its joint had before (or the smaller size when that was unbreakable too).
  const VehicleManager* vehicles = VehicleManager::Instance.get();
  // Without a manager the id is -1, which matches neither known size, so the remembered force
  // stands.
  const int id = vehicles ? vehicles->ActiveVehicleId : -1;
  float force = std::isfinite(m_hitchBreakForce) ? m_hitchBreakForce : kHitchBreakForceSmall;
  if (id >= 0 && id <= 2) force = kHitchBreakForceSmall;
  else if (id == 3) force = kHitchBreakForceLarge;
  joint->SetBreakForce(force);
  IsTrailerUnbreakable = false;
  FixedUpdatesUntilBreakable = 0;
}

// Both events count, so a car that keeps pushing renews the protection for as long as it touches.
void VehicleHandler::OnCollisionEnter(const engine::Collision& collision) { OnTrafficContact(collision); }
void VehicleHandler::OnCollisionStay(const engine::Collision& collision) { OnTrafficContact(collision); }

void VehicleHandler::OnTrafficContact(const engine::Collision& collision) {
  if (collision.collider && collision.collider->CompareTag("AI")) MarkUnbreakableTrailer(kHitchProtectionSteps);
}

// --- Per frame ----------------------------------------------------------------------------------

void VehicleHandler::LateUpdate() {
  if (data.isBike) RiderAnimation();
}

void VehicleHandler::RiderAnimation() {
  const bool wings = WingsDeployed();
  // These follow the wings, and the active state is written only when it differs.
  for (auto& nitro : generalPurposeNitro)
    if (engine::SceneObject* o = nitro.get(); o && o->activeSelf() != wings) o->SetActive(wings);

  // Ride is the base state. With the wings in during play, 0.5 m/s gives Stand and -3 m/s gives
  // Back, and steering is then ignored. With the wings out or outside play, speed is not looked at
  // and steering alone decides.
  std::string state = "Ride";
  const ScreenManager* screens = screenMan();
  if (!wings && screens && screens->IsIngame()) {
    const float speed = GetSpeed();
    if (Mathf::Abs(speed) < 1.0f) state = "Stand";
    else if (speed < 0.0f) state = "Back";
  }
  if (state == "Ride") {
    input_player_x = Steering();
    if (input_player_x > 0.0f) state = "Right";
    else if (input_player_x < 0.0f) state = "Left";
  }
  // Without this test the 0.3 s cross-fade would start over every frame.
  if (state == currentAnim) return;
  currentAnim = state;
  if (engine::Animator* anim = myAnim.get()) anim->CrossFadeInFixedTime(state, 0.3f);
}
