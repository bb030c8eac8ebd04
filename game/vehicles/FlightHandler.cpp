/*
 * Turns the player's input and the body's own motion into changes to the vehicle's rigid body
 * while the selected wings are deployed. Update refreshes the wing set, inputs, measures and wind
 * sound once a frame; FixedUpdate then reads those inputs and runs processFlight. A lift factor
 * taken from the speeds scales damping, pitch, roll, yaw and the upward acceleration, while thrust
 * builds up on its own. IsFlying is decided in the physics step and read back by the wind sound.
 */
#include "game/vehicles/FlightHandler.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/controls/InputManager.h"
#include "game/framework/quality/Puff.h"
#include "game/jobs/GarageManager.h"
#include "game/vehicles/WaterCollisionHandler.h"
#include "game/vehicles/WingStateHandler.h"
#include "game/vehicles/physics/VehicleAudio.h"
#include "game/vehicles/physics/VehicleController.h"
#include "game/vehicles/physics/VehicleDamage.h"

namespace {
using engine::Mathf;
using engine::Vector3;
constexpr float kGravity = 9.8f;  // m/s^2, what the upward acceleration may cancel at most
}  // namespace

// --- Lifecycle ------------------------------------------------------------------------------

void FlightHandler::Awake() {
  Instance = this;
  thisTransform = transform();
  UpdateWings();
  engine::SceneObject* o = sceneObject();
  myCar = o->GetComponentInParent<Tandrel::VehicleController>();
  SelfVehicleDamage = o->GetComponentInParent<Tandrel::VehicleDamage>();
  SelfWaterCollisionHandler = o->GetComponentInParent<WaterCollisionHandler>();
  SelfVehicleAudio = o->GetComponentInParent<Tandrel::VehicleAudio>();
  SelfRigidbody = o->GetComponentInParent<engine::Rigidbody>();
}

void FlightHandler::OnEnable() { Instance = this; }

void FlightHandler::OnDestroy() {
  // Another vehicle may have taken Instance over since, and its reference must survive this one's
  // end.
  if (Instance.get() == this) Instance = nullptr;
}

void FlightHandler::Start() {
  // The reset folds deployed wings, so a menu vehicle can only fold them out after it.
  ResetVehicle();
  if (isMenuVehicle)
    if (WingStateHandler* wings = WingStateHandler::Instance.get()) wings->FoldOut();
}

engine::Rigidbody* FlightHandler::Body() {
  // Looks again whenever the reference is empty, so a body not found in Awake can still be picked
  // up later.
  if (!SelfRigidbody) SelfRigidbody = sceneObject()->GetComponentInParent<engine::Rigidbody>();
  return SelfRigidbody.get();
}

bool FlightHandler::Airborne() const {
  // Without a controller the vehicle counts as grounded.
  const Tandrel::VehicleController* car = myCar.get();
  return car && car->groundedWheels <= 0;
}

// --- Wing sets ------------------------------------------------------------------------------

void FlightHandler::UpdateWings() {
  const int count = static_cast<int>(availableWings.size());
  if (count == 0) {
    // A vehicle without sets cannot fly; the shared choice stays for the next one.
    myWings = nullptr;
    return;
  }
  int index = selectedWing;
  // selectedWing is shared by vehicles with different numbers of sets: a 2 chosen on one with
  // three sets is out of range on one with two, which then shows set 0.
  if (index < 0 || index >= count) {
    index = 0;
    // A display vehicle with fewer sets shows its first without changing the player's choice.
    if (!isMenuVehicle) selectedWing = 0;
  }
  myWings = availableWings[static_cast<std::size_t>(index)];
  WingStateHandler* wings = myWings.get();
  // This runs every frame, so the foldstate test keeps a set that is no longer tucked from being
  // toggled again.
  if (wings && GarageManager::inGarage && wings->foldstate == WingStateHandler::FOLDSTATE::tucked)
    wings->ToggleWingState(true, false);
  // The others go first, so the chosen set is the one enabled last (it becomes the Instance).
  for (int i = 0; i < count; ++i) {
    WingStateHandler* set = availableWings[static_cast<std::size_t>(i)].get();
    if (set && i != index && set->sceneObject()->activeSelf()) set->sceneObject()->SetActive(false);
  }
  if (wings && !wings->sceneObject()->activeSelf()) wings->sceneObject()->SetActive(true);
}

void FlightHandler::ResetVehicle() {
  // Comes first so that the wings folded below are those of the current selection.
  UpdateWings();
  EngineTarget = FallingSpeed = UpLiftValue = PlaneRollValue = 0;
  if (engine::AudioSource* wind = WindSource.get(); wind && wind->sceneObject()->activeInHierarchy()) {
    // The loop starts silent; UpdateWind only has to raise the volume once the vehicle flies.
    wind->volume = 0;
    wind->loop = true;
    wind->Play();
  }
  if (engine::Rigidbody* b = Body()) {
    b->SetVelocity(Vector3::zero);
    b->SetAngularVelocity(Vector3::zero);
  }
  if (WingStateHandler* wings = myWings.get()) {
    if (wings->IsWingsDeployed) wings->ToggleWingState(false, false);
    wings->SetJetEngineState(false, nullptr);
  }
}

// --- Measures -------------------------------------------------------------------------------

float FlightHandler::getForwardSpeed() {
  engine::Rigidbody* b = Body();
  return b ? Vector3::Dot(b->velocity(), thisTransform->forward()) : 0.0f;
}

float FlightHandler::getVerticalSpeed() {
  engine::Rigidbody* b = Body();
  return b ? Vector3::Dot(b->velocity(), thisTransform->up()) : 0.0f;
}

// On the ground the speeds count in hundreds of m/s, so lift runs from 8 to 18 m/s; in the air
// the raw sum in m/s, so any motion holds full lift.
float FlightHandler::twoSpeedClamped() {
  const float f = getForwardSpeed();
  const float v = getVerticalSpeed();
  if (!Airborne()) return std::min(std::fabs(Mathf::Clamp(f / 100, -1.0f, 1.0f) + Mathf::Clamp(v / 100, -1.0f, 1.0f)), 1.0f);
  return std::min(std::fabs(f + v), 1.0f);
}

float FlightHandler::LiftFactor() {
  // Maps the speed sum onto 0..1 between the two thresholds. With the default tuning, 13 m/s
  // forward on the ground gives 0.13, and (0.13 - 0.08) / (0.18 - 0.08) = 0.5. The thresholds must
  // differ, or this divides by zero.
  return Mathf::Clamp01((twoSpeedClamped() - liftThreshStart) / (liftThreshEnd - liftThreshStart));
}

float FlightHandler::getPitchDegrees() {
  engine::Rigidbody* b = Body();
  // DeltaAngle turns the 0 to 360 reading into a signed one: 350 becomes -10, ten degrees nose-up.
  // The angle aims in processFlight rely on that sign.
  return b ? Mathf::DeltaAngle(0, b->transform()->localEulerAngles().x) : 0.0f;
}

float FlightHandler::getRollDegrees() {
  engine::Rigidbody* b = Body();
  return b ? Mathf::DeltaAngle(0, b->transform()->localEulerAngles().z) : 0.0f;
}

// --- Per frame ------------------------------------------------------------------------------

void FlightHandler::Update() {
  if (Airborne()) timeOffGround += engine::Time::deltaTime();
  else timeOffGround = 0;
  // UpdateWind reads the speeds that UpdateMeasures writes, so it has to stay last.
  UpdateWings();
  UpdateInputs();
  UpdateMeasures();
  UpdateWind();
}

void FlightHandler::UpdateInputs() {
  InputManager* input = InputManager::Instance.get();
  // Kept in fields because physics steps do not line up with frames: each step uses what the last
  // frame left. Without an InputManager steering, throttle and brake are neutral.
  input_player_x = input ? input->GetHorizontalTurn(InputManager::MovementType::Both) : 0.0f;
  input_player_y = input ? input->GetAcceleration(InputManager::MovementType::Both) : 0.0f;
  input_handbrake = input ? input->GetHandbrake() : 0.0f;
  input_acceleration = 1;
}

void FlightHandler::UpdateMeasures() {
  engine::Rigidbody* b = Body();
  if (!b) return;
  PlaneSpeed = Vector3::Dot(b->velocity(), b->transform()->forward());
  // Saved before the new height overwrites it; the difference is the drop in this frame, and a
  // climb counts as zero.
  PrevFixedAltitude = FixedAltitude;
  FixedAltitude = b->transform()->position().y;
  FallingSpeed = std::max(PrevFixedAltitude - FixedAltitude, 0.0f);
}

void FlightHandler::UpdateWind() {
  engine::AudioSource* wind = WindSource.get();
  if (!wind) return;
  Tandrel::VehicleAudio* audio = SelfVehicleAudio.get();
  if (IsFlying) {
    if (audio && audio->enabled()) audio->SetEnabled(false);
    // At 30 m/s with no fall the volume is 30 / 60 * 0.5 = 0.25. It never exceeds 0.5, and flying
    // backwards brings it down to silence.
    wind->volume = Mathf::Clamp01(PlaneSpeed / 60 + Mathf::Clamp(FallingSpeed / 200, 0.0f, 0.2f)) * 0.5f;
    wind->pitch = engine::Random::Range(0.95f, 1.05f);
    if (!wind->isPlaying()) wind->Play();
  } else {
    if (audio && !audio->enabled()) audio->SetEnabled(true);
    wind->volume = 0;
  }
}

// --- Physics step ---------------------------------------------------------------------------

void FlightHandler::FixedUpdate() {
  // Cleared before every step, so folded wings or an early return from processFlight leave it
  // false.
  IsFlying = false;
  WingStateHandler* wings = myWings.get();
  if (myCar && wings && wings->IsWingsDeployed) processFlight();
}

void FlightHandler::processFlight() {
  if (GarageManager::inGarage) return;
  engine::Rigidbody* b = Body();
  Tandrel::VehicleController* car = myCar.get();
  if (!b || !car) return;
  engine::Transform* t = b->transform();
  const float steer = input_player_x;
  const float throttle = input_player_y;
  const float brake = input_handbrake;
  const int grounded = car->groundedWheels;
  const bool airborne = grounded <= 0;
  const float dt = engine::Time::deltaTime();
  const float f = getForwardSpeed();
  IsFlying = airborne;

  const float lift = LiftFactor();
  currentPitchPercent = engineTargetValue = lift;

  // The air brake builds over about a second and lets go four times faster.
  handbrakeTarg = airborne && brake != 0 ? 1.0f : 0.0f;
  const float rate = brake != 0 ? xxHandbrakeSpeed : 4 * xxHandbrakeSpeed;
  handbrakeValue += dt * (handbrakeTarg - handbrakeValue) * rate;

  const float pitch = getPitchDegrees();
  const float roll = getRollDegrees();
  currentPitchAngle = pitch;
  currentRollAngle = roll;
  // Pitch costs engine power equally nose-up and nose-down. At full lift, 15 degrees and no air
  // brake the value is 1 - 0.4 * 15 / 30 = 0.8; a full air brake takes off another 0.05.
  engineTargetValue = std::max(lift - 0.05f * handbrakeValue - 0.4f * std::fabs(pitch / pitchMaxAngle), 0.0f);
  // In the air the engine runs without throttle. On the ground throttle scales it, and reverse
  // gets a tenth: throttle -1 with a value of 0.8 gives -0.08.
  if (airborne) engineTargetPercent = engineTargetValue;
  else engineTargetPercent = throttle * engineTargetValue * (throttle < 0 ? 0.1f : 1.0f);

  const float mass = b->mass();
  // Multiplying by the mass makes the acceleration the same for light and heavy vehicles: 1000 *
  // 0.02 = 20 m/s^2 at full engine with a 0.02 s step.
  b->AddForce(t->forward() * (dt * forwardFlyForce * engineTargetPercent * mass), engine::ForceMode::Force);

  // Damping is a share of the motion removed in each physics step, not per second: a slower
  // or faster step rate would change how hard flight is damped.
  b->SetVelocity(b->velocity() * (1 - std::min(linearDampingValue * lift, 1.0f)));
  // The damped spin is gathered in this local; pitch, roll and yaw add to it, and it is written
  // back once. Damping keeps their additions from piling up step after step.
  Vector3 spin = b->angularVelocity() * (1 - std::min(rotationalDampingValue * lift, 1.0f));

  // Negative is nose-up, so full throttle at full lift aims at -30 degrees. In the air, no
  // throttle settles for -8. On the ground the aim is scaled by three times the engine value:
  // throttle 0.5, lift 0.5 and level pitch give -7.5 * 3 * 0.25, about -5.6.
  pitchTargetAngle = -pitchMaxAngle * throttle * lift;
  if (throttle == 0 && airborne) pitchTargetAngle = -8;
  else if (throttle != 0 && !airborne) pitchTargetAngle *= 3 * engineTargetPercent;
  // The correction grows with the distance from the aim: 30 degrees off at full lift adds 0.28 *
  // 0.5 = 0.14 rad/s in one step.
  spin += t->right() * (externalPitchSpeed * lift * 0.5f) * ((pitchTargetAngle - pitch) / pitchMaxAngle);

  rollTargetAngle = rollMaxAngle * -steer * lift;
  // The test on rollMaxAngle avoids dividing by zero; a limit of 0 switches the roll aim off.
  if (rollMaxAngle != 0) spin += t->forward() * (externalRollSpeed * lift * 0.5f) * ((rollTargetAngle - roll) / rollMaxAngle);

  if (std::fabs(steer) > 0.1f && airborne) {
    spin += t->right() * (externalPitchSpeed * lift * 0.5f * -0.1f) * -steer;
    // externalYawSpeed is negative by default, so with the flipped steer the turn comes out
    // positive: full steer at full lift adds 0.044 * 1.5 = 0.066 rad/s per step.
    spin += t->up() * (externalYawSpeed * lift * 1.5f) * -steer;
  }
  b->SetAngularVelocity(spin);

  // No lower bound: flying backwards pulls down.
  const float up = std::min(antigravMultiplier * lift * kGravity * Mathf::Clamp(f / 100, -1.0f, 1.0f), kGravity);
  // At full lift, 10 m/s forward gives 6.4 * 9.8 * 0.1, about 6.3 m/s^2; the cap of 9.8 is reached
  // near 15.6 m/s.
  b->AddForce(Vector3::up * up, engine::ForceMode::Acceleration);

  // Eases towards the target set in the previous step, since thrustTarg is chosen below. From rest
  // with a 0.02 s step, the first step under a full target adds 7842 * 0.02 * 0.88, about 138.
  thrustValue += (thrustTarg - thrustValue) * dt * thrustTime;
  // One wheel off the ground is enough for thrust without throttle. With all four down and no
  // throttle the stored thrust halves each step instead of stopping at once.
  if (throttle > 0 || grounded < 4) {
    thrustTarg = thrustMax;
    // The air brake weakens the thrust but always leaves at least 16 percent of it.
    b->AddForce(t->forward() * (thrustValue * std::max(1 - handbrakeValue, 0.16f) * dt), engine::ForceMode::Acceleration);
  } else {
    thrustTarg = 0;
    thrustValue *= 0.5f;
  }

  // Puffs only on the step where the brake goes down, so lastHandbrake is updated after the test.
  // A brake already held at take-off gives no puff.
  if (!lastHandbrake && brake > 0 && airborne) PuffTheWheels();
  lastHandbrake = brake > 0;
}

void FlightHandler::PuffTheWheels() {
  Tandrel::VehicleController* car = myCar.get();
  if (!car) return;
  engine::Transform* vehicle = car->transform();
  for (const Tandrel::VehicleController::Wheel& w : car->wheels)
    if (engine::WheelCollider* c = w.wheelCollider.get()) Puff::makePuff(c->transform()->position(), vehicle);
}

// --- Tools ----------------------------------------------------------------------------------

void FlightHandler::FlipVehicle() {
  engine::Rigidbody* b = Body();
  if (!b) return;
  b->SetVelocity(Vector3::zero);
  b->SetAngularVelocity(Vector3::zero);
  // Only the heading is kept; pitch and roll are dropped.
  const float yaw = Mathf::DeltaAngle(0, b->transform()->eulerAngles().y);
  const engine::Quaternion upright = engine::Quaternion::Euler(0, yaw, 0);
  b->SetRotation(upright);
  b->transform()->SetRotation(upright);
}

namespace {
bool IsParticle(const std::string& name) {
  std::string lower = name;
  // tolower is undefined for negative values, which a plain char can hold, hence the unsigned
  // char.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find("particle") != std::string::npos;
}

// Compares names rather than pointers, so separate copies of a material match; an empty pointer
// matches nothing.
bool SameName(const engine::MaterialPtr& a, const engine::MaterialPtr& b) { return a && b && a->name == b->name; }
}  // namespace

void FlightHandler::replaceMaterials() {
  for (engine::Renderer* r : sceneObject()->GetComponentsInChildren<engine::Renderer>(true)) {
    if (IsParticle(r->sceneObject()->name())) continue;
    // Only the first two slots are looked at, and a renderer with fewer is handled by the min.
    for (std::size_t i = 0; i < std::min<std::size_t>(2, r->sharedMaterials.size()); ++i) {
      engine::MaterialPtr& m = r->sharedMaterials[i];
      // The else keeps a slot that has just been replaced from being tested against the second
      // target.
      if (SameName(m, targetMaterial1)) m = replaceWith1;
      else if (SameName(m, targetMaterial2)) m = replaceWith2;
    }
  }
}

void FlightHandler::swapMaterials() {
  for (engine::Renderer* r : sceneObject()->GetComponentsInChildren<engine::Renderer>(true)) {
    if (IsParticle(r->sceneObject()->name())) continue;
    // A second call restores the original order; renderers with a single material stay as they
    // are.
    if (r->sharedMaterials.size() >= 2) std::swap(r->sharedMaterials[0], r->sharedMaterials[1]);
  }
}
