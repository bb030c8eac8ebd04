// VehicleController: enabling, the physics step, suspension readout, tyre model, drive force,
// steering. The per-frame poses, contacts and tools are in VehicleControllerPoses.cpp.

#include "game/vehicles/physics/VehicleController.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Physics.h"

using engine::Mathf;
using engine::Vector2;
using engine::Vector3;

namespace Tandrel {

engine::Ref<VehicleController> VehicleController::current;

namespace {

// One NaN or infinite component rejects the whole vector. AddForceAtPoint tests both the force and
// its point this way.
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

/// Front/rear share of a balance for a wheel: p = 1 ahead of the middle point, 0 behind.
float Ramp(float balance, float positionRatio) {
  // A balance of 0.5 gives both ends their full value, and moving away from it weakens one end
  // without strengthening the other. With 0.75 a front wheel gets Clamp01(1.5) = 1 and a rear
  // wheel Clamp01(0.5) = 0.5.
  return positionRatio * Mathf::Clamp01(2.0f * balance) + (1.0f - positionRatio) * Mathf::Clamp01(2.0f * (1.0f - balance));
}

// World position of the collider's own centre, without the current suspension travel. Frame, force
// distance and compression are all measured from this point, so they must keep using the same one.
Vector3 WheelCentre(const engine::WheelCollider& collider) {
  return collider.transform()->TransformPoint(collider.center);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Enabling

void VehicleController::OnEnable() {
  // IsReady() compares this pointer with transform(), which is how a copied component is told
  // apart from one that ran its own enabling.
  m_cachedTransform = transform();
  m_cachedRigidbody = GetComponent<engine::Rigidbody>();
  m_groundMaterialManager = scene().FindObjectOfType<GroundMaterialManager>();
  m_lastImpactedMaterial = std::make_shared<engine::PhysicMaterial>();
  m_impactedGroundMaterial = nullptr;
  CollectOwnColliders();
  if (!m_cachedRigidbody) {
    engine::Log::Warning("vehicles", name() + ": a VehicleController needs a Rigidbody. Component is disabled.");
    // IsReady() fails on an empty list, so a PublicFixedUpdate called from outside does nothing
    // after a failed enabling.
    m_wheelData.clear();
    SetEnabled(false);
    return;
  }
  m_cachedRigidbody->SetMaxAngularVelocity(14.0f);
  m_cachedRigidbody->SetMaxDepenetrationVelocity(8.0f);

  if (wheels.empty()) {
    engine::Log::Warning("vehicles",
                         "The wheels property is empty. You must configure wheels and WheelColliders first. "
                         "Component is disabled.");
    m_wheelData.clear();
    SetEnabled(false);
    return;
  }

  // The order matters: the parametric centre of mass reads the frame, and the loop below reads
  // both, the centre of mass for forceDistance and the middle point for positionRatio.
  ComputeVehicleFrame();
  UpdateCenterOfMass();
  m_usesHandbrake = false;

  m_wheelData.clear();
  m_wheelData.reserve(wheels.size());
  for (Wheel& wheel : wheels) {
    // One missing collider gives up the whole vehicle. Friction is switched off in a second loop,
    // so at this point no collider has been changed yet.
    if (!wheel.wheelCollider) {
      engine::Log::Error("vehicles", "A WheelCollider is missing in the list of wheels for this vehicle: " +
                                         sceneObject()->name());
      m_wheelData.clear();
      SetEnabled(false);
      return;
    }
    WheelData& wd = m_wheelData.emplace_back();
    // Points into the wheels vector, so adding or removing wheels leaves it dangling until the
    // next enabling rebuilds the records.
    wd.wheel = &wheel;
    wd.collider = wheel.wheelCollider;
    wd.transform = wd.collider->transform();
    // A fresh object equals no material on the ground, not even null, so the first contact is sure
    // to do a lookup. Starting from null would skip it on a collider that has no material.
    wd.lastPhysicMaterial = std::make_shared<engine::PhysicMaterial>();

    engine::Transform* caliper = wheel.caliperTransform;
    engine::Transform* visual = wheel.wheelTransform;
    if (caliper && visual && caliper != visual && caliper->IsChildOf(visual))
      engine::Log::Warning("vehicles", name() + ": caliper (" + caliper->name() + ") should not be child of wheel (" +
                                           visual->name() +
                                           ").\nVisual issues will surely appear. Either make wheel child of "
                                           "caliper, or put both at the same level (siblings).");
    wd.isWheelChildOfCaliper = caliper && visual && visual != caliper && visual->IsChildOf(caliper);
    // A single handbrake wheel sets this for the vehicle; UpdateWheelSleep then lets the handbrake
    // hold every wheel.
    if (wheel.handbrake) m_usesHandbrake = true;
    wd.forceDistance = ComputeForceDistance(*wd.collider);
    const Vector3 local = m_cachedTransform->InverseTransformPoint(WheelCentre(*wd.collider));
    // A wheel exactly on the middle point counts as front, matching the >= test in
    // ComputeVehicleFrame. The two must agree, or a wheel would be averaged into one axle and
    // balanced as the other.
    wd.positionRatio = local.z < m_vehicleFrame.middlePoint ? 0.0f : 1.0f;
  }

  // The tyre model is ours: the colliders keep only their suspension.
  for (WheelData& wd : m_wheelData) {
    engine::WheelFrictionCurve curve = wd.collider->forwardFriction;
    curve.stiffness = 0.0f;
    wd.collider->forwardFriction = curve;
    curve = wd.collider->sidewaysFriction;
    curve.stiffness = 0.0f;
    wd.collider->sidewaysFriction = curve;
    // The torque is too small to move the car but keeps the wheel from sleeping. UpdateWheelSleep
    // sets it to zero when the vehicle may rest.
    wd.collider->SetMotorTorque(0.00001f);
    wd.collider->ConfigureVehicleSubsteps(1000.0f, 1, 1);
  }
}

// Gathers the solid body colliders of this object and its children. Triggers and wheel colliders
// are left out, and the layer list is kept the same length so that both share one index.
void VehicleController::CollectOwnColliders() {
  m_colliders.clear();
  m_colliderLayers.clear();
  for (engine::Collider* c : sceneObject()->GetComponentsInChildren<engine::Collider>()) {
    if (c->isTrigger() || dynamic_cast<engine::WheelCollider*>(c)) continue;
    m_colliders.emplace_back(c);
  }
  m_colliderLayers.resize(m_colliders.size(), 0);
}

// Works in two passes, because the split into axles needs the mean first. Wheels at z = 2, -1 and
// -2 give a middle point of -0.33, a front position of 2 and a rear position of -1.5. Widths are
// means of |x|, so they are half the track on a symmetric vehicle.
void VehicleController::ComputeVehicleFrame() {
  VehicleFrame frame;
  if (!m_cachedTransform) return;
  int count = 0;
  float sumZ = 0.0f;
  float sumY = 0.0f;
  for (const Wheel& wheel : wheels) {
    if (!wheel.wheelCollider) continue;
    const Vector3 p = m_cachedTransform->InverseTransformPoint(WheelCentre(*wheel.wheelCollider));
    sumZ += p.z;
    sumY += p.y;
    ++count;
  }
  // Without any collider the frame is reset to zeros, which also avoids dividing by zero below.
  if (count == 0) {
    m_vehicleFrame = frame;
    return;
  }
  frame.middlePoint = sumZ / static_cast<float>(count);
  frame.baseHeight = sumY / static_cast<float>(count);

  int front = 0;
  int rear = 0;
  float frontZ = 0.0f, frontX = 0.0f, rearZ = 0.0f, rearX = 0.0f;
  for (const Wheel& wheel : wheels) {
    if (!wheel.wheelCollider) continue;
    const Vector3 p = m_cachedTransform->InverseTransformPoint(WheelCentre(*wheel.wheelCollider));
    if (p.z >= frame.middlePoint) {
      frontZ += p.z;
      frontX += Mathf::Abs(p.x);
      ++front;
    } else {
      rearZ += p.z;
      rearX += Mathf::Abs(p.x);
      ++rear;
    }
  }
  frame.frontPosition = frontZ / static_cast<float>(front);  // front >= 1: the foremost wheel is there
  frame.frontWidth = frontX / static_cast<float>(front);
  // With all wheels at the same z there is no rear group. Copying the front values makes every
  // interpolation between the axles land on that one position.
  if (rear > 0) {
    frame.rearPosition = rearZ / static_cast<float>(rear);
    frame.rearWidth = rearX / static_cast<float>(rear);
  } else {
    frame.rearPosition = frame.frontPosition;
    frame.rearWidth = frame.frontWidth;
  }
  m_vehicleFrame = frame;
}

// Parametric mode places the point on the centre line between the axles: rear -1.2, front 1.4 and
// position 0.5 give z = 0.1. The frame must be current before this runs.
void VehicleController::UpdateCenterOfMass() {
  if (!m_cachedRigidbody) return;
  Vector3 com;
  if (centerOfMassMode == CenterOfMassMode::Parametric) {
    const VehicleFrame& f = m_vehicleFrame;
    com = Vector3(0.0f, f.baseHeight + centerOfMassHeightOffset,
                  f.rearPosition + (f.frontPosition - f.rearPosition) * Mathf::Clamp01(centerOfMassPosition));
  } else {
    // With no transform assigned the body keeps the centre of mass it has.
    if (!centerOfMassTransform) return;
    com = m_cachedTransform->InverseTransformPoint(centerOfMassTransform->position());
  }
  // Setting it recomputes the inertia; only a real change is worth that.
  if ((m_cachedRigidbody->centerOfMass() - com).sqrMagnitude() >= 1e-10f) m_cachedRigidbody->SetCenterOfMass(com);
}

float VehicleController::ComputeForceDistance(const engine::WheelCollider& collider) const {
  const float comHeight = m_cachedRigidbody ? m_cachedRigidbody->centerOfMass().y : 0.0f;
  const float wheelHeight = m_cachedTransform->InverseTransformPoint(WheelCentre(collider)).y;
  return collider.radius + (comHeight - wheelHeight) +
         collider.suspensionDistance * (1.0f - collider.suspensionSpring.targetPosition);
}

// ---------------------------------------------------------------------------------------------
// Physics step

void VehicleController::FixedUpdate() { PublicFixedUpdate(); }
void VehicleController::Update() { PublicUpdate(); }

void VehicleController::PublicFixedUpdate() {
  // A failed or missing enabling leaves nothing to step.
  if (!IsReady()) return;

  if (!disallowRuntimeChanges) UpdateCenterOfMass();
  // The inputs are clamped in place, so other readers see the limited values too. steerInput is
  // left alone here; ComputeSteerAngle bounds the resulting angle instead.
  throttleInput = Mathf::Clamp(throttleInput, -1.0f, 1.0f);
  brakeInput = Mathf::Clamp01(brakeInput);
  handbrakeInput = Mathf::Clamp01(handbrakeInput);

  const int wheelCount = static_cast<int>(m_wheelData.size());
  // Uses the count gathered in the previous step: more than half of the wheels must have met a
  // body other than the current reference, so three of four. The switch comes before UpdateSpeed,
  // which subtracts that body's velocity. A null candidate returns the vehicle to static ground.
  if (m_referenceCandidateCount > wheelCount / 2) m_referenceBody = m_referenceCandidate;
  UpdateSpeed();

  float nominalLoad = 1.0f;
  if (computeExtendedTireData)
    nominalLoad = m_cachedRigidbody->mass() * engine::Physics::gravity().magnitude() / static_cast<float>(wheelCount);

  groundedWheels = 0;
  m_referenceCandidateCount = 0;
  // Steering belongs to the step only when the poses are also done here. ComputeSteerAngle needs
  // the speed and slide angle that UpdateSpeed has just set.
  const bool posesInStep = wheelUpdateRate == UpdateRate::OnFixedUpdate && wheelPositionMode == PositionMode::Fast;
  if (posesInStep) ComputeSteerAngle();
  for (int i = 0; i < wheelCount; ++i) {
    WheelData& wd = m_wheelData[static_cast<std::size_t>(i)];
    if (!wd.collider) continue;  // destroyed since enabling
    if (posesInStep) UpdateSteering(wd);
    // Each call feeds the next: the contact gives the local velocity and the stopping force, these
    // and the ground material give the tyre force, and the tyre force is then applied and used for
    // the sleep test. Reordering would mix values from two steps.
    UpdateSuspension(wd);
    UpdateLocalFrame(wd);
    UpdateGroundMaterial(wd);
    UpdateTireForces(wd);
    ApplyWheelForces(wd);
    UpdateWheelSleep(wd);
    if (posesInStep) UpdateWheelPose(wd, i);
    if (wd.grounded) ++groundedWheels;
    if (computeExtendedTireData) UpdateExtendedTireData(wd, nominalLoad);
  }

  // Runs after the loop because downforce depends on the finished groundedWheels count.
  ApplyAerodynamics();
  if (processContacts) HandleImpacts();
}

// The speed is signed along forward and relative to the ground body, so a car parked on a moving
// platform reads about zero. Vector3::Angle has no sign, so the sideways part supplies it:
// positive means drifting right, and straight reversing gives about 180 degrees.
void VehicleController::UpdateSpeed() {
  Vector3 velocity = m_cachedRigidbody->velocity();
  if (m_referenceBody) velocity -= m_referenceBody->velocity();
  const Vector3 forward = m_cachedTransform->forward();
  m_speed = Vector3::Dot(velocity, forward);
  m_speedAngle = Vector3::Angle(forward, velocity);
  if (Vector3::Dot(velocity, m_cachedTransform->right()) < 0.0f) m_speedAngle = -m_speedAngle;
}

void VehicleController::UpdateSuspension(WheelData& wd) {
  engine::WheelCollider& collider = *wd.collider;
  // An empty record when airborne, as the directions of a stale contact mean nothing.
  wd.hit = engine::WheelHit();
  wd.grounded = collider.GetGroundHit(wd.hit);
  wd.origin = WheelCentre(collider);
  if (!wd.grounded) {
    wd.suspensionCompression = 0.0f;
    wd.downforce = 0.0f;
    return;
  }
  // The contact was found before the last step; the body has moved on since.
  wd.hit.point += m_cachedRigidbody->velocity() * engine::Time::fixedDeltaTime();
  const Vector3 local = wd.transform->InverseTransformPoint(wd.hit.point) - collider.center;
  // How far the wheel hangs below its centre. A contact 0.45 m below with radius 0.35 gives 0.1 m,
  // and with 0.2 m of travel the compression is 0.5. Zero travel counts as fully compressed, which
  // avoids the division.
  const float extension = -local.y - collider.radius;
  wd.suspensionCompression =
      collider.suspensionDistance > 0.0f ? 1.0f - extension / collider.suspensionDistance : 1.0f;
  wd.downforce = Mathf::Max(0.0f, wd.hit.force);
}

void VehicleController::UpdateLocalFrame(WheelData& wd) {
  engine::WheelCollider& collider = *wd.collider;
  if (!wd.grounded) {
    wd.hit.point = wd.origin - wd.transform->up() * (collider.suspensionDistance + collider.radius);
    wd.hit.normal = wd.transform->up();
    wd.hit.collider = nullptr;
  }

  Vector3 contactVelocity = m_cachedRigidbody->GetPointVelocity(wd.hit.point);
  engine::Rigidbody* groundBody = wd.hit.collider ? wd.hit.collider->attachedRigidbody() : nullptr;
  if (groundBody) contactVelocity -= groundBody->GetPointVelocity(wd.hit.point);
  // Each wheel on a different body than the reference casts a vote, and the last one names the
  // candidate. Null counts as different too, so leaving a platform is noticed. PublicFixedUpdate
  // judges the count in the next step.
  if (groundBody != m_referenceBody.get()) {
    m_referenceCandidate = groundBody;
    ++m_referenceCandidateCount;
  }

  wd.velocity = Vector3::ProjectOnPlane(contactVelocity, wd.hit.normal);
  wd.localVelocity = Vector2(Vector3::Dot(wd.hit.sidewaysDir, wd.velocity), Vector3::Dot(wd.hit.forwardDir, wd.velocity));
  if (!wd.grounded) {
    wd.localRigForce = Vector2::zero;
    return;
  }

  // Below 1 m/s the tyre also carries the slope's pull, fully from 0.5 m/s down.
  const float t = Mathf::Clamp01((wd.velocity.sqrMagnitude() - 1.0f) / (0.25f - 1.0f));
  Vector2 surfaceForce = Vector2::zero;
  // The blend runs on squared speed: at 0.7 m/s t is (0.49 - 1) / -0.75 = 0.68.
  if (t > 0.0f) {
    // u is the cosine of the slope. A vertical force of N / u has N as its normal part, and its
    // part in the plane is the uphill force that holds the wheel: 3000 N on 8 degrees needs about
    // 422 N. On a wall or overhang a huge upward force stands in, and the friction limits cut it
    // down later.
    const float u = Vector3::Dot(Vector3::up, wd.hit.normal);
    const Vector3 s = u > 0.000001f ? Vector3::ProjectOnPlane(Vector3(0.0f, wd.hit.force / u, 0.0f), wd.hit.normal)
                                    : Vector3(0.0f, 100000.0f, 0.0f);
    surfaceForce = Vector2(Vector3::Dot(wd.hit.sidewaysDir, s), Vector3::Dot(wd.hit.forwardDir, s)) * t;
  }

  // The mass this wheel carries; without gravity there is no weight to read it from, so a
  // loaded wheel takes its sprung mass.
  const float g = -engine::Physics::gravity().y;
  // A contact force of 3000 N at 9.81 m/s² means about 306 kg. The cap at the sprung mass keeps a
  // hard landing from producing an oversized stopping force.
  float carried = 0.0f;
  if (g > 1e-6f)
    carried = Mathf::Clamp(wd.hit.force / g, 0.0f, collider.sprungMass());
  else if (wd.hit.force > 0.0f)
    carried = collider.sprungMass();
  const float m = carried * 0.5f;
  const float dt = engine::Time::fixedDeltaTime();
  // Force that would stop half the carried mass within one step. With the 0.74 below, about 37% of
  // the contact velocity is aimed at per step, so the force does not overshoot and reverse the
  // motion.
  const Vector2 stop = dt > 0.0f ? wd.localVelocity * (-m / dt) : Vector2::zero;
  // Only the velocity term is damped: a damped slope term would leave a braked car creeping
  // downhill (about 2 cm/s on 8 degrees) at the speed where the velocity term makes up the rest.
  wd.localRigForce = stop * 0.74f + surfaceForce;
}

void VehicleController::UpdateGroundMaterial(WheelData& wd) {
  // The lookup is repeated only when the material pointer changes. A wheel in the air keeps its
  // last ground material.
  if (!wd.grounded || !m_groundMaterialManager || !wd.hit.collider) return;
  const std::shared_ptr<engine::PhysicMaterial>& material = wd.hit.collider->sharedMaterial();
  if (material == wd.lastPhysicMaterial) return;
  wd.lastPhysicMaterial = material;
  wd.groundMaterial = m_groundMaterialManager->GetGroundMaterial(material.get());
}

// ---------------------------------------------------------------------------------------------
// Tyre model

void VehicleController::UpdateTireForces(WheelData& wd) {
  // The inputs become a wanted force, friction limits what the ground takes, and the remainder
  // becomes wheel spin. That spin is written at the end, so the slip computed here uses the value
  // from the previous step.
  const Wheel& wheel = *wd.wheel;
  const Vector2 v = wd.localVelocity;
  const float r = wd.collider->radius;
  const float rr = rollingResistance;

  // Throttle against the rolling direction may slip by the rolling speed on top.
  const float throttle = wheel.drive ? throttleInput : 0.0f;
  float driveSlip = maxDriveSlip;
  // Rolling back at 3 m/s with forward throttle raises a limit of 4 to 7 m/s, enough for the wheel
  // to spin forward while the car still rolls back.
  if (Mathf::Sign(throttle) != Mathf::Sign(v.y)) driveSlip = maxDriveSlip - v.y * Mathf::Sign(throttle);

  float brake = 0.0f;
  float brakeSlip = 0.0f;
  float brakeRatio = 0.0f;
  // Slip mode caps the slip at a fixed speed; Ratio mode limits it to a share of the rolling
  // speed. At 20 m/s a maximum slip of 2 allows 2 m/s, while a ratio of 0.5 allows 10.
  auto useSettings = [&](BrakeMode mode, float maxSlip, float maxRatio) {
    if (mode == BrakeMode::Slip) {
      brakeSlip = maxSlip;
      brakeRatio = 1.0f;
    } else {
      brakeSlip = Mathf::Abs(v.y);
      brakeRatio = maxRatio;
    }
  };
  // The stronger input wins and brings its own slip settings; the two are not added. A tie goes to
  // the handbrake.
  if (wheel.brake && wheel.handbrake) {
    brake = Mathf::Max(brakeInput, handbrakeInput);
    if (handbrakeInput >= brakeInput)
      useSettings(handbrakeMode, maxHandbrakeSlip, maxHandbrakeRatio);
    else
      useSettings(brakeMode, maxBrakeSlip, maxBrakeRatio);
  } else if (wheel.brake) {
    brake = brakeInput;
    useSettings(brakeMode, maxBrakeSlip, maxBrakeRatio);
  } else if (wheel.handbrake) {
    brake = handbrakeInput;
    useSettings(handbrakeMode, maxHandbrakeSlip, maxHandbrakeRatio);
  }

  // Rolling resistance takes a share of the throttle and brakes a free wheel lightly.
  const float inputSum = Mathf::Abs(throttle) * (1.0f + rr) - rr - brake * (1.0f - rr);
  float force;
  // With rr = 0.05 full throttle gives 1.05 - 0.05 = 1, no input gives -0.05, and full brake alone
  // gives -0.05 - 0.95 = -1. The shares are chosen so the result stays within -1..1.
  if (inputSum >= 0.0f) {
    wd.finalInput = inputSum * Mathf::Sign(throttle);
    wd.isBraking = false;
    const float limit = maxDriveForce * Ramp(driveBalance, wd.positionRatio);
    // A drive force carries its direction in its sign, while the brake force below is a plain
    // magnitude. The code after this relies on isBraking to tell them apart.
    force = ComputeDriveForce(wd.finalInput * limit, limit);
  } else {
    wd.finalInput = -inputSum;
    wd.isBraking = true;
    force = wd.finalInput * maxBrakeForce * Ramp(brakeBalance, wd.positionRatio);
  }

  if (wd.grounded) {
    // A ratio of 1 pulls the allowed slip down to 0.1 m/s; 0.5 takes 4 m/s to 2.05.
    if (tractionControl) driveSlip += (0.1f - driveSlip) * Mathf::Clamp01(tractionControlRatio);
    if (brakeAssist && brakeInput > handbrakeInput) {
      const float a = Mathf::Clamp01(brakeAssistRatio);
      brakeSlip += (0.1f - brakeSlip) * a;
      brakeRatio += (0.1f * brakeRatio - brakeRatio) * a;
    }

    // The forward part is road speed minus rim speed: at 10 m/s with the rim at 12 it is -2, a
    // spinning wheel. A positive value while rolling forward means the wheel turns too slowly, as
    // under braking.
    Vector2 slip(v.x, v.y - wd.angularVelocity * r);
    float grip = defaultGroundGrip;
    float drag = defaultGroundDrag;
    if (wd.groundMaterial) {
      grip = wd.groundMaterial->grip;
      drag = wd.groundMaterial->drag;
    }
    const float b = tireFrictionBalance;
    const float p = wd.positionRatio;
    // The factor 2 makes a balance of 0.5 neutral. With 3000 N of load and grip and friction at 1,
    // a balance of 0.6 gives 3600 N in front and 2400 N at the rear.
    const float limit =
        Mathf::Max(0.0f, grip * 2.0f * tireFriction * (b * p + (1.0f - b) * (1.0f - p)) * wd.downforce);

    // The least longitudinal slip, so the friction circle leaves room for the drive or the
    // brake. Without load or grip there is no circle to share: the cap applies.
    float minSlip;
    // A drive force of 1500 N with 2 m/s of side slip and a limit of 3000 N asks for at least 1
    // m/s. The slip direction is then (2, 1) / 2.24, which leaves about 1340 N along the wheel.
    if (wd.isBraking) {
      const float cap = Mathf::Max(Mathf::Abs(brakeRatio * v.y), brakeSlip);
      minSlip = limit > 0.0f ? Mathf::Min(Mathf::Abs(force * slip.x) / limit, cap) : cap;
    } else {
      minSlip = limit > 0.0f ? Mathf::Min(Mathf::Abs(force * slip.x) / limit, driveSlip) : driveSlip;
      // The slip direction decides how much force each axis may carry. Without this floor a wheel
      // with no slip would have a zero direction and could pass on no drive force.
      if (minSlip < 0.1f && force != 0.0f) minSlip = 0.1f;
    }
    if (Mathf::Abs(slip.y) < minSlip) slip.y = minSlip * Mathf::Sign(slip.y);
    wd.tireSlip = slip;

    const float slipLength = slip.magnitude();
    const Vector2 n = slipLength > 0.00001f ? slip / slipLength : Vector2::zero;
    // Splits the limit along the slip direction: a slip of (3, 4) leaves 0.6 of it sideways and
    // 0.8 along the wheel.
    wd.rawTireForce = Vector2(Mathf::Abs(n.x) * limit, Mathf::Abs(n.y) * limit);

    wd.tireForce.x = Mathf::Clamp(wd.localRigForce.x, -wd.rawTireForce.x, wd.rawTireForce.x);
    if (wd.isBraking) {
      // Braking is held to the smallest of three forces: what the brake gives, what friction
      // allows and what stops the wheel. Without the last one a strong brake would push a slow car
      // backwards.
      const float cap = Mathf::Min(force, wd.rawTireForce.y);
      wd.tireForce.y = Mathf::Clamp(wd.localRigForce.y, -cap, cap);
    } else {
      wd.tireForce.y = Mathf::Clamp(force, -wd.rawTireForce.y, wd.rawTireForce.y);
    }
    // Drag opposes the motion and grows with the square of speed. With drag 1 and a limit of 3000
    // N it is 300 N at 10 m/s.
    wd.dragForce = v * (-0.001f * drag * limit * v.magnitude());
  } else {
    // In the air the ground takes nothing, so the whole force counts as excess below and the wheel
    // can spin up or lock.
    wd.tireSlip = Vector2::zero;
    wd.tireForce = Vector2::zero;
    wd.dragForce = Vector2::zero;
    wd.rawTireForce = Vector2::zero;
  }

  // Wheel spin: the force the ground could not take becomes slip.
  const float toMaxSlip = wd.isBraking ? brakeForceToMaxSlip : driveForceToMaxSlip;
  const float excess = Mathf::Abs(force) - Mathf::Abs(wd.tireForce.y);
  // A drive force of 2000 N of which the ground took 1500 leaves 500, so with 1000 N to full slip
  // k is 0.5. A drive slip of 4 then gives 2 m/s. If the range is zero, the smallest excess gives
  // full slip.
  const float k = toMaxSlip > 0.0f ? Mathf::Clamp01(excess / toMaxSlip) : (excess > 0.0f ? 1.0f : 0.0f);
  const float spinSlip = wd.isBraking ? Mathf::Clamp(-k * brakeRatio * v.y, -brakeSlip, brakeSlip)
                                      : driveSlip * k * Mathf::Sign(force);
  // Rim speed is rolling speed plus slip: 10 + 2 m/s on a 0.35 m wheel is about 34.3 rad/s. A
  // brake slip equal to -v.y gives zero, a locked wheel.
  wd.angularVelocity = r > 0.0f ? (spinSlip + v.y) / r : 0.0f;
}

float VehicleController::ComputeDriveForce(float demand, float maxForce) {
  // The limit follows the present direction of travel, not the throttle, so reverse throttle at
  // forward speed is still judged against maxSpeedForward.
  const float top = m_speed < 0.0f ? maxSpeedReverse : maxSpeedForward;
  const float a = Mathf::Abs(m_speed);
  const bool opposesMotion = (demand > 0.0f && m_speed < 0.0f) || (demand < 0.0f && m_speed > 0.0f);
  if (a < top) {
    if (opposesMotion) return Mathf::Clamp(demand, -maxForce, maxForce);
    // The curve's input falls from 1 at rest to 0 at top speed. Demand against the motion returned
    // earlier, so it keeps the full force at speed.
    const float limit = maxForce * CommonTools::BiasedLerp(1.0f - a / top, forceCurveShape, m_biasContext);
    return Mathf::Clamp(demand, -limit, limit);
  }
  // At and above top speed the motor holds back, up to its full force at twice the top speed.
  float f = top > 0.0f ? Mathf::Max(1.0f - a / top, -1.0f) : (a > 0.0f ? -1.0f : 0.0f);
  // At one and a half times the top speed f is -0.5, so a 2000 N motor holds back with 1000 N. The
  // sign of the speed turns it against the motion in both directions.
  const float resist = f * maxForce * Mathf::Sign(m_speed);
  if (opposesMotion) return Mathf::Clamp(resist + demand, -maxForce, maxForce);
  // Throttle in the direction of travel has no effect here.
  return resist;
}

void VehicleController::ApplyWheelForces(WheelData& wd) {
  if (!wd.grounded) return;
  // Depends on the centre of mass, which UpdateCenterOfMass may have moved at the start of this
  // step.
  if (!disallowRuntimeChanges) wd.forceDistance = ComputeForceDistance(*wd.collider);

  const Vector3 forwardForce = wd.hit.forwardDir * (wd.tireForce.y + wd.dragForce.y);
  const Vector3 sideForce = wd.hit.sidewaysDir * (wd.tireForce.x + wd.dragForce.x);
  // The sideways force acts higher up, towards the centre of mass, so the body rolls less.
  Vector3 sidePoint = wd.hit.point + wd.transform->up() * (antiRoll * wd.forceDistance);
  // The shift applies while a steered wheel's angle and side slip have opposite signs. A bias of
  // 0.5 changes nothing; 0.7 on a 2.6 m wheelbase moves the point 0.52 m forward, which changes
  // the turning moment of the side force.
  if (wd.wheel->steer && wd.steerAngle != 0.0f && Mathf::Sign(wd.steerAngle) != Mathf::Sign(wd.tireSlip.x))
    sidePoint += wd.transform->forward() *
                 ((m_vehicleFrame.frontPosition - m_vehicleFrame.rearPosition) * (handlingBias - 0.5f));

  AddForceAtPoint(*m_cachedRigidbody, forwardForce, wd.hit.point);
  AddForceAtPoint(*m_cachedRigidbody, sideForce, sidePoint);
  engine::Rigidbody* ground = wd.hit.collider ? wd.hit.collider->attachedRigidbody() : nullptr;
  // The ground body gets the equal and opposite forces at the same points. Kinematic bodies do not
  // respond to forces, and the vehicle's own body is excluded because the pair would cancel out.
  if (ground && ground != m_cachedRigidbody && !ground->isKinematic()) {
    AddForceAtPoint(*ground, -forwardForce, wd.hit.point);
    AddForceAtPoint(*ground, -sideForce, sidePoint);
  }
}

void VehicleController::UpdateWheelSleep(WheelData& wd) {
  // A wheel is held when friction covers the force needed to keep it still on both axes. Rolling
  // resistance also sets isBraking, so a parked car without any input can qualify.
  const bool held = (wd.isBraking && wd.rawTireForce.y >= Mathf::Abs(wd.localRigForce.y) &&
                     wd.rawTireForce.x >= Mathf::Abs(wd.localRigForce.x)) ||
                    (m_usesHandbrake && handbrakeInput > 0.1f);
  const bool canSleep = wd.localVelocity.magnitude() < sleepVelocity &&
                        engine::Time::time() - m_lastStrongImpactTime > 0.2f && held;
  wd.collider->SetMotorTorque(canSleep ? 0.0f : 0.00001f);
}

// Must follow UpdateTireForces, whose slip it reads. The side slip is weighted by its share of the
// motion: for a velocity of (3, 4) a side slip of 3 counts as 1.8. A downforceRatio of 1 means the
// wheel carries an even share of the weight.
void VehicleController::UpdateExtendedTireData(WheelData& wd, float nominalLoad) {
  const Vector2 v = wd.localVelocity;
  const Vector2 s = wd.tireSlip;
  const float speed = v.magnitude();
  if (speed > 0.01f) {
    const float sx = v.x * s.x / speed;
    wd.combinedTireSlip = Mathf::Sqrt(sx * sx + s.y * s.y);
  } else {
    wd.combinedTireSlip = s.magnitude();
  }
  wd.downforceRatio = nominalLoad > 0.0f ? wd.downforce / nominalLoad : 0.0f;
}

// Both forces act between the axles at the height of the centre of mass, so aeroBalance alone
// decides how downforce loads front and rear. They use the world velocity, without subtracting the
// reference body.
void VehicleController::ApplyAerodynamics() {
  const VehicleFrame& f = m_vehicleFrame;
  const Vector3 point = m_cachedTransform->TransformPoint(
      Vector3(0.0f, m_cachedRigidbody->centerOfMass().y,
              f.rearPosition + (f.frontPosition - f.rearPosition) * Mathf::Clamp01(aeroBalance)));
  const Vector3 v = m_cachedRigidbody->velocity();
  const float speed = v.magnitude();
  const Vector3 d = speed > 0.00001f ? v / speed : Vector3::zero;
  const float speed2 = speed * speed;
  AddForceAtPoint(*m_cachedRigidbody, d * (-aeroDrag * speed2), point);
  if (groundedWheels > 0) {
    // Only the forward part of the motion makes downforce: 30 m/s straight ahead with a
    // coefficient of 1 gives 900 N, a pure sideways slide none.
    const float down = -aeroDownforce * speed2 * Vector3::Dot(d, m_cachedTransform->forward());
    AddForceAtPoint(*m_cachedRigidbody, m_cachedTransform->up() * down, point);
  }
}

void VehicleController::AddForceAtPoint(engine::Rigidbody& body, const Vector3& force, const Vector3& point) {
  // A zero force would only wake a body that may sleep; a non-finite one must never land.
  if (force.sqrMagnitude() == 0.0f || !Finite(force) || !Finite(point)) return;
  body.AddForceAtPosition(force, point);
}

// ---------------------------------------------------------------------------------------------
// Steering

void VehicleController::ComputeSteerAngle() {
  float angle = maxSteerAngle * steerInput;
  // Zero up to 0.1 m/s and when reversing, one from 3 m/s, so the limit and the assist fade in as
  // the car starts moving.
  const float k = Mathf::Clamp01((m_speed - 0.1f) / 2.9f);
  if (steeringLimit) {
    const float den = m_speed * steeringLimitRatio * k;
    // 3 / den as the float division would give it, without the infinities: +0 is 90 degrees,
    // -0 (reversing) is none.
    const float q = den == 0.0f ? (std::signbit(den) ? 0.0f : 1.0f) : Mathf::Clamp01(3.0f / den);
    // With a ratio of 0.5, 12 m/s gives asin(3 / 6) = 30 degrees and 24 m/s about 14.5.
    float limit = Mathf::Asin(q) * Mathf::Rad2Deg;
    // The limit is not allowed below the slide angle, so the driver can still point the wheels
    // along the actual motion to catch a slide.
    limit = Mathf::Max(limit, Mathf::Abs(m_speedAngle));
    limit = Mathf::Min(limit, maxSteerAngle);
    angle = Mathf::Clamp(angle, -limit, limit);
  }
  // Turns the wheels towards the direction of travel. A slide of 10 degrees at ratio 0.5 adds 5;
  // the last factor is zero up to 2 degrees and full from 3, which keeps straight driving calm.
  if (steeringAssist)
    angle += k * m_speedAngle * steeringAssistRatio * Mathf::Clamp01(Mathf::Abs(m_speedAngle) - 2.0f);
  m_steerAngle = Mathf::Clamp(angle, -maxSteerAngle, maxSteerAngle);
}

void VehicleController::UpdateSteering(WheelData& wd) {
  float angle = 0.0f;
  // Steered rear wheels turn the opposite way, so both axles work for the same turn.
  if (wd.wheel->steer) angle = wd.positionRatio >= 0.5f ? m_steerAngle : -m_steerAngle;
  // Keeps the angle before correction; ApplyWheelForces compares its sign with the side slip.
  wd.steerAngle = angle;
  if (!disableSteerAngleCorrection) {
    // The collider turns about its own up; on a tilted body measure the turn in the body's plane.
    const Vector3 up = m_cachedTransform->up();
    const Vector3 turned = engine::Quaternion::AngleAxis(angle, wd.transform->up()) * wd.transform->forward();
    const Vector3 flat = Vector3::ProjectOnPlane(turned, up);
    // The angle comes without a sign, so the test against the body's right side restores it. When
    // the wheel's axes match the body's, the result equals the input angle.
    float corrected = Vector3::Angle(m_cachedTransform->forward(), flat);
    if (Vector3::Dot(flat, m_cachedTransform->right()) < 0.0f) corrected = -corrected;
    angle = corrected;
  }
  wd.collider->SetSteerAngle(angle);
}

// ---------------------------------------------------------------------------------------------

void VehicleController::SetBike() {
  isBike = !isBike;
  engine::Log::Info("vehicles", std::string("Is Bike? ") + (isBike ? "True" : "False"));
}

}  // namespace Tandrel
