/*
 * Drives a car along waypoints by turning mesh corners and obstacle readings into throttle, brake
 * and steering inputs. A route operation fills GeneratedPaths and resets CurPathId; FollowRoute
 * then computes a mesh path to one waypoint at a time, and InputsTowards steers at its corners.
 * Update works in a fixed order: inputs first, then the motor torque and visual wheels derived
 * from them, then one probe whose reading serves later frames. FixedUpdate passes the stored
 * torque, brake and steering to the wheel colliders, while in controller mode Update hands the
 * inputs to the vehicle controller instead.
 */
#include "game/world/AINavAgent.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/jobs/ControllerStopTimer.h"
#include "game/vehicles/physics/VehicleController.h"
#include "game/world/RoadSideSearch.h"

using engine::Mathf;
using engine::NavMesh;
using engine::NavMeshHit;
using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr const char* kTag = "world";
constexpr float kMph = 2.23694f;  // mph per m/s
constexpr float kProbeRadius = 1;
constexpr float kProbeLength = 15;
constexpr float kResampleStep = 20;
constexpr int kSideProbes = 36;     // every 10 degrees
// Reference amount for the smoke thresholds: a share of 0.8 means smoke above 800 damage. Water
// adds ten times this amount at once.
constexpr float kCrashDamage = 1000;
constexpr float kWaterDamage = 10000;
constexpr int kRunawayAttempts = 5;

float ClampF(float v, float lo, float hi) { return Mathf::Clamp(v, lo, hi); }
Vector3 FlatNormalized(Vector3 v) { return Vector3(v.x, 0, v.z).normalized(); }

/// Ground below `from` (a ray from 5 m above it, `reach` m down), snapped to the mesh within `within`.
bool GroundOnMesh(Vector3 from, float reach, float within, Vector3& out) {
  // The ray starts 5 m up, so a reach of 100 ends 95 m below `from`. The hit has to come first
  // because its point is what gets snapped; `out` stays untouched on failure.
  engine::RaycastHit ground;
  NavMeshHit onMesh;
  if (!engine::Physics::Raycast(from + Vector3(0, 5, 0), Vector3::down, ground, reach,
                                engine::LayerMasks::kDefaultRaycastLayers) ||
      !NavMesh::SamplePosition(ground.point, onMesh, within, NavMesh::AllAreas))
    return false;
  out = onMesh.position;
  return true;
}

}  // namespace

void AINavAgent::Awake() {
  if (!SelfRigidbody) SelfRigidbody = GetComponent<engine::Rigidbody>();
  // The offset is added to the body's current centre of mass, so running this twice would shift it
  // twice.
  if (engine::Rigidbody* body = SelfRigidbody.get()) body->SetCenterOfMass(body->centerOfMass() + CenterOfMass);
  // Bounded by both sizes: InitialWheelRotations holds four entries, and further wheels are
  // ignored.
  for (std::size_t i = 0; i < WheelTransforms.size() && i < InitialWheelRotations.size(); ++i)
    if (engine::Transform* wheel = WheelTransforms[i].get()) InitialWheelRotations[i] = wheel->localEulerAngles();
  m_maxSpeed = LowMaxSpeed;
  if (useTandrelControls) {
    m_controller = GetComponent<Tandrel::VehicleController>();
    if (!m_controller) engine::Log::Warning(kTag, name() + ": no vehicle controller to drive; it stands still");
  }
}

Vector3 AINavAgent::Position() const {
  const engine::Rigidbody* body = SelfRigidbody.get();
  return body ? body->position() : transform()->position();
}

// --- Per frame --------------------------------------------------------------------------------
void AINavAgent::Update() {
  const float dt = engine::Time::deltaTime();
  RampTopSpeed(dt);
  // Cleared before FollowRoute because Stop, and later UpdateOwnWheels, raise the brake again for
  // the current frame. Clearing it afterwards would cancel a stop.
  InputBrake = 0;
  FollowRoute(dt);
  const engine::Rigidbody* body = SelfRigidbody.get();
  const float forward = body ? Vector3::Dot(body->velocity(), transform()->forward()) * kMph : 0.0f;
  // Speed follows the real value by at most 50 mph per second, so a sudden halt from 60 mph takes
  // 1.2 s to show. FollowRoute has already run and used the previous frame's Speed.
  Speed = Mathf::MoveTowards(Speed, forward, 50 * dt);
  if (!useTandrelControls) UpdateOwnWheels(dt);
  CastProbe();
  if (Tandrel::VehicleController* controller = m_controller.get(); useTandrelControls && controller) {
    // Stopping (0 - 1) and reversing (-1 - 0) both reach the controller as -1.
    controller->throttleInput = InputAcceleration - InputBrake;
    controller->steerInput = InputHorizontal * steeringMultiplier;
  }
}

void AINavAgent::RampTopSpeed(float dt) {
  // A zero or negative time skips the ramp and keeps the division below away from zero.
  if (!(TimeToReachFullMaxSpeed > 0)) {
    m_maxSpeed = HighMaxSpeed;
    return;
  }
  // Each step covers the share dt / TimeToReachFullMaxSpeed of the remaining gap, so the ramp
  // flattens out. From 20 to 100 mph with 10 s, a 0.1 s step first adds 0.8 mph, then 0.792; after
  // 10 s the top speed is near 71 mph.
  const float step = (HighMaxSpeed - m_maxSpeed) * dt / TimeToReachFullMaxSpeed;
  const float next = m_maxSpeed + step;
  // It reaches the top exactly once a step would pass it.
  m_maxSpeed = (step >= 0 ? next >= HighMaxSpeed : next <= HighMaxSpeed) ? HighMaxSpeed : next;
}

// Brakes instead of coasting. With InputAcceleration at 0, UpdateOwnWheels also drops the stored
// motor torque to 0 in the same frame.
void AINavAgent::Stop() {
  InputNitro = 0;
  InputAcceleration = 0;
  InputBrake = 1;
  InputHorizontal = 0;
  InputVertical = 0;
}

// Works as a small state machine: with a Path it steers at the current corner, without one it
// computes a Path to waypoint CurPathId, and an index outside the list ends the route. A finished
// wanted-location route stops the car; a finished runaway route starts over.
void AINavAgent::FollowRoute(float dt) {
  if (m_crashed || (IsWantedPathTypeAI && (m_reached || ControllerStopTimer::DoStopController()))) {
    Stop();
    return;
  }
  if (!IsWantedPathTypeAI && m_reached) {
    // The runaway route loops from its second waypoint. With no waypoints, the index check below
    // simply sets m_reached again.
    CurPathId = 1;
    m_reached = false;
  }
  const int waypoints = static_cast<int>(GeneratedPaths.size());
  if (Path) {
    if (Path->status() == engine::NavMeshPathStatus::PathInvalid) {
      // A path that leads nowhere is no guide: drop it and stand until the next one.
      Path.reset();
      InputAcceleration = InputHorizontal = InputVertical = InputNitro = 0;
      return;
    }
    const auto& corners = Path->corners();
    if (Path->status() == engine::NavMeshPathStatus::PathPartial || corners.empty()) {
      // A partial path is dropped without touching the inputs, so the car keeps the last ones for
      // this frame and queries again on the next.
      Path.reset();
      return;
    }
    // An index outside the list falls back to the last corner. This also covers a path with a
    // single corner, since CornerId starts at 1.
    if (CornerId < 0 || CornerId >= static_cast<int>(corners.size())) CornerId = static_cast<int>(corners.size()) - 1;
    if (InputsTowards(corners[static_cast<std::size_t>(CornerId)], dt) <= DistanceToReachWaypoint) {
      ++CornerId;
      if (CornerId >= static_cast<int>(corners.size())) {
        // The last corner completes the waypoint. `corners` refers into Path, so it must not be
        // used after the reset.
        ++CurPathId;
        Path.reset();
      }
    }
    return;
  }
  // The last waypoint of a wanted-location route is approached in a straight line, without a mesh
  // query, because it is normally the raw ground hit under WantedLocation and may lie off the
  // mesh. Passing it moves CurPathId past the end, which the next call turns into m_reached.
  if (IsWantedPathTypeAI && waypoints > 0 && CurPathId == waypoints - 1) {
    if (InputsTowards(GeneratedPaths[static_cast<std::size_t>(CurPathId)], dt) <= DistanceToReachWaypoint) ++CurPathId;
    return;
  }
  if (CurPathId < 0 || CurPathId >= waypoints) {
    m_reached = true;
    return;
  }
  NavMeshHit from, to;
  engine::NavMeshPath path;
  if (!NavMesh::SamplePosition(Position(), from, 50, NavMesh::AllAreas) ||
      !NavMesh::SamplePosition(GeneratedPaths[static_cast<std::size_t>(CurPathId)], to, 50, NavMesh::AllAreas) ||
      !NavMesh::CalculatePath(from.position, to.position, NavMesh::AllAreas, path)) {
    // A failed query counts as arrival: a wanted-location route ends here, while a runaway route
    // restarts at waypoint 1 on the next call.
    m_reached = true;
    return;
  }
  Path = std::move(path);
  // Corner 0 is the start of the path, where the car already is.
  CornerId = 1;
}

// Sets steering and throttle for one target and returns the distance to it, which FollowRoute
// compares with DistanceToReachWaypoint. It combines the heading error with the stored probe
// readings and decides whether to back out of a blockage.
float AINavAgent::InputsTowards(Vector3 target, float dt) {
  const Vector3 s = Position();
  // After the folding below, e is the heading error in degrees, negative when the target is to the
  // right. At yaw 0, a target straight ahead gives -90 - 90 = -180 and folds to 0; one directly to
  // the right gives 180 - 90 = 90 and folds to -90.
  float e = Mathf::Atan2(s.z - target.z, s.x - target.x) * Mathf::Rad2Deg + transform()->localEulerAngles().y - 90;
  e = Mathf::DeltaAngle(0, e);
  e = e < 0 ? e + 180 : e - 180;

  RaycastSpeedAdjustment = 1;
  float steering = 0;
  bool tooClose = false;
  const int probes = static_cast<int>(RaycastHitDistance.size());
  for (int id = 0; id < probes; ++id) {
    const float distance = RaycastHitDistance[static_cast<std::size_t>(id)];
    // Negative distances mark probes without a usable reading.
    if (distance < 0) continue;
    const float d = ProbeAngle(id) / (VisionAngle * 0.5f);
    if (std::fabs(d) < 1e-4f) {
      // The centre probe sets the speed factor: 15 m gives 0.5 and 7.5 m gives 0. The extra 0.25
      // keeps it at 0 down to 3.75 m, and below that it turns negative, so 3 m gives -0.05 and
      // counts as blocked.
      float adjust = ClampF(distance / 15 - 0.5f, -1, 1);
      if (adjust <= 0) {
        adjust += 0.25f;
        if (adjust >= 0) adjust = 0;
      }
      RaycastSpeedAdjustment = adjust;
      if (distance <= 10) tooClose = true;
      // An obstacle dead ahead has no side, so the push continues the way the car already steers,
      // and grows as the distance shrinks.
      steering += (InputHorizontal > 0 ? 0.25f : -0.25f) * (1 - distance / 30);
    } else if (d > 0) {
      // Steers away from the obstacle's side, harder the closer the probe is to the centre. With a
      // 65 degree fan, a hit at 5 degrees adds about -0.95 and one at 30 degrees about -0.18; hits
      // on the left mirror this.
      steering += ClampF(d - 1.1f, -1, 0);
    } else {
      steering += ClampF(d + 1.1f, 0, 1);
    }
  }

  // Blocked means an obstacle close ahead, or throttle applied with hardly any speed. Two seconds
  // of it start the reversing, and the timer then holds the reversing time, which runs down only
  // while the way is clear.
  if (RaycastSpeedAdjustment < 0 || tooClose || (InputAcceleration >= 0.1f && std::fabs(Speed) < 5)) {
    WantToReverseTimer += dt;
    if (WantToReverseTimer >= 2) {
      WantToReverse = true;
      WantToReverseTimer = defaultReverseTime;
    }
  } else if (WantToReverse) {
    WantToReverseTimer -= dt;
    if (WantToReverseTimer < 0) {
      WantToReverse = false;
      // The negative start is the cooldown: at -8 a new blockage needs 10 s to reach 2. The branch
      // below brings the timer back to 0 while nothing blocks.
      WantToReverseTimer = -defaultReverseCooldown;
    }
  } else {
    WantToReverseTimer = Mathf::MoveTowards(WantToReverseTimer, 0, dt);
  }

  RaycastHorizontalAdjustment = ClampF(steering, -1, 1);
  // An error of 45 degrees alone gives full steering. While reversing, the probe correction is
  // left out and the sign flipped below, since steering acts the other way round when driving
  // backwards.
  InputHorizontal = ClampF((WantToReverse ? 0 : RaycastHorizontalAdjustment) - e / 45, -1, 1);
  if (WantToReverse) {
    InputHorizontal = -InputHorizontal;
    InputAcceleration = -1;
  } else {
    // The floor of 0.1 keeps the car creeping towards an obstacle until the timer above makes it
    // reverse.
    RaycastSpeedAdjustment = ClampF(RaycastSpeedAdjustment, 0.1f, 1);
    const float top = Speed > m_maxSpeed ? 0.0f : 1.0f;
    // Slows the car for bends: full steering at half the top speed gives a share of 1 and no
    // throttle, and at three quarters 1 - 1.5 = -0.5. Above the top speed the throttle is capped
    // at 0.
    const float share = m_maxSpeed != 0 ? InputHorizontal * Speed / m_maxSpeed * 2 : 0.0f;
    InputAcceleration = RaycastSpeedAdjustment * ClampF(1 - std::fabs(share), -1, top);
  }
  return Vector3::Distance(s, target);
}

// --- Obstacle probes --------------------------------------------------------------------------
int AINavAgent::ProbeCount() const { return AngleInc > 0 ? Mathf::CeilToInt(VisionAngle / AngleInc) : 0; }

float AINavAgent::ProbeAngle(int id) const {
  // Centred on straight ahead: an odd count has a probe at 0 degrees (13 probes: -30 to 30).
  return AngleInc * static_cast<float>(id - ProbeCount() / 2);
}

// Casts one probe per frame, so 13 probes refresh in 13 frames and InputsTowards works with
// readings up to that old. A changed probe count discards them all, because each index then stands
// for another angle.
void AINavAgent::CastProbe() {
  const int n = ProbeCount();
  if (n < 1) return;
  if (static_cast<int>(RaycastHitDistance.size()) != n) RaycastHitDistance.assign(static_cast<std::size_t>(n), -1);
  if (CurRaycastId < 0 || CurRaycastId >= n) CurRaycastId = 0;
  const Vector3 direction = Quaternion::AngleAxis(ProbeAngle(CurRaycastId), Vector3::up) * transform()->forward();
  RaycastHitDistance[static_cast<std::size_t>(CurRaycastId)] =
      ProbeDistance(transform()->position(), kProbeRadius, direction, kProbeLength, RayHitLayers, SelfRigidbody.get());
  CurRaycastId = (CurRaycastId + 1) % n;
}

// --- Own wheels -------------------------------------------------------------------------------
void AINavAgent::UpdateOwnWheels(float dt) {
  const int visual = static_cast<int>(std::min<std::size_t>(WheelTransforms.size(), 4));
  float frontPitch = 0;
  for (int i = 0; i < visual; ++i) {
    engine::Transform* wheel = WheelTransforms[static_cast<std::size_t>(i)].get();
    if (!wheel) continue;
    wheel->Rotate(Vector3::right, Speed * 70 * dt, engine::Space::Self);
    // The second wheel steers only when there are four; with three or fewer, just the first one
    // does.
    const bool steered = i == 0 || (i == 1 && visual > 3);
    if (!steered) continue;
    // Yaw and spin taken apart, so a spinning wheel never flips through its Euler angles; the
    // second front wheel takes the first one's spin.
    const Quaternion q = wheel->localRotation();
    const Vector3 right = q * Vector3::right;
    // Spin about the wheel's own right axis leaves that axis in place, so its direction gives the
    // yaw alone. Undoing the yaw then leaves the spin in the forward axis.
    const float yaw = Mathf::Atan2(-right.z, right.x) * Mathf::Rad2Deg;
    const Vector3 spun = (Quaternion::AngleAxis(-yaw, Vector3::up) * q) * Vector3::forward;
    if (i == 0) frontPitch = Mathf::Atan2(-spun.y, spun.z) * Mathf::Rad2Deg;
    const float target = InitialWheelRotations[static_cast<std::size_t>(i)].y + InputHorizontal * MaxSteer;
    wheel->SetLocalRotation(Quaternion::AngleAxis(Mathf::LerpAngle(yaw, target, 5 * dt), Vector3::up) *
                            Quaternion::AngleAxis(frontPitch, Vector3::right));
  }

  // The exact comparison works because -1 is assigned while reversing, and full steering at top
  // speed also gives 1 - 2 = -1.
  if (Speed > 30 && InputAcceleration == -1) {
    IsHandbrakeActive = true;
    InputBrake = 1;
  } else {
    IsHandbrakeActive = false;
  }
  const bool sameSign = (InputAcceleration > 0) == (WantedRPM > 0) || WantedRPM == 0;
  // Moves a tenth of the way to the requested torque per frame: full throttle with 5500 gives 550,
  // then 1045. A change of direction or no throttle drops the torque to 0 first, so old torque
  // never works against the new direction.
  WantedRPM = InputAcceleration != 0 && sameSign ? InputAcceleration * ForceAmount * 0.1f + WantedRPM * 0.9f : 0.0f;
  // Throttle against the direction of travel acts as a brake. The low Slip raises the tyre
  // stiffness, 0.6 / 0.35 being about 1.7, and DriveWheels relaxes it back towards 1.
  if ((Speed > 1 && InputAcceleration < 0) || (Speed < -1 && InputAcceleration > 0)) {
    InputBrake = 1;
    Slip = 0.35f;
  }
  RPMPercent = ForceAmount != 0 ? Mathf::Clamp01(WantedRPM / ForceAmount) : 0.0f;
  SpeedPercent = m_maxSpeed != 0 ? Mathf::Clamp01(Speed / m_maxSpeed) : 0.0f;
  if (engine::Rigidbody* body = SelfRigidbody.get()) body->SetDrag(Drag * RigidbodyDrag);
  Drag = Mathf::Lerp(Drag, 1, Mathf::Clamp01(dt));

  // Springs strong enough to carry their share of the body.
  const float g = engine::Physics::gravity().magnitude();
  for (auto* wheels : {&FrontWheels, &RearWheels}) {
    for (const auto& wheel : *wheels) {
      engine::WheelCollider* w = wheel.get();
      if (!w || !w->enabled() || !(w->suspensionDistance > 0)) continue;
      // This stiffness carries the wheel's load over the full suspension travel: 300 kg at 9.81
      // over 0.3 m needs 9810 N/m. The spring is only ever raised to it, and the target position
      // uses the stiffness from before the raise.
      const float carried = g * w->sprungMass() / w->suspensionDistance;
      const float old = w->suspensionSpring.spring;
      w->suspensionSpring.spring = std::max(old, carried);
      if (old > 0) w->suspensionSpring.targetPosition = Mathf::Clamp01(carried / old);
    }
  }
}

// Uses what Update left in WantedRPM, InputBrake, InputHorizontal and Slip, and records whether a
// wheel touches the ground. Front wheels get half the motor torque of the rear.
void AINavAgent::DriveWheels(float dt) {
  const float limit = SpeedPercentLimitSteer;
  const float steerFactor = ClampF(limit < 1 ? (SpeedPercent - limit) / (1 - limit) - 1 : 0.0f, MaxSteerLimit, 1);
  auto setFriction = [&](engine::WheelCollider& w) {
    // A Slip of 0 is replaced by a small value, since both stiffnesses are divided by it.
    const float slip = Slip != 0 ? Slip : 1e-3f;
    w.forwardFriction.stiffness = ForwardStiffness / slip;
    w.sidewaysFriction.stiffness = SidewaysStuffness / slip;
  };
  bool grounded = false;
  for (const auto& wheel : FrontWheels) {
    engine::WheelCollider* w = wheel.get();
    if (!w) continue;
    w->SetMotorTorque(WantedRPM * 0.5f);
    // With the handbrake on, the rear wheels alone brake.
    w->SetBrakeTorque(IsHandbrakeActive ? 0.0f : InputBrake * ForceAmount);
    w->SetSteerAngle(Mathf::MoveTowards(w->steerAngle(), InputHorizontal * MaxSteer * steerFactor, 50 * dt));
    setFriction(*w);
    grounded = grounded || w->isGrounded();
  }
  for (const auto& wheel : RearWheels) {
    engine::WheelCollider* w = wheel.get();
    if (!w) continue;
    w->SetMotorTorque(WantedRPM);
    // A full brake empties the stored torque, so the motor builds up from 0 once it is released.
    WantedRPM *= 1 - InputBrake;
    w->SetBrakeTorque(InputBrake * ForceAmount);
    if (IsHandbrakeActive) Slip = Mathf::Lerp(Slip, 3, Mathf::Clamp01(0.9f * InputAcceleration));
    else Slip = Mathf::Lerp(Slip, 1, Speed > 1 ? 0.002f : 0.02f);
    setFriction(*w);
    grounded = grounded || w->isGrounded();
  }
  m_grounded = grounded;
}

// --- Physics step -----------------------------------------------------------------------------
void AINavAgent::FixedUpdate() {
  engine::Rigidbody* body = SelfRigidbody.get();
  if (!useTandrelControls) {
    // A body with frozen roll is also set upright here, which clears roll it already has.
    if (body && engine::HasFlag(body->constraints(), engine::RigidbodyConstraints::FreezeRotationZ)) {
      const Vector3 e = body->rotation().eulerAngles();
      body->SetRotation(Quaternion::Euler(e.x, e.y, 0));
    }
    // The wheels take their torques in the step that uses them.
    DriveWheels(engine::Time::deltaTime());
  }
  if (body) {
    LastVelocity = body->velocity();
    LastAngularVelocity = body->angularVelocity();
  }
}

// --- Damage -----------------------------------------------------------------------------------
void AINavAgent::AddDamage(float amount, float smokeShare) {
  m_damage += amount;
  if (m_damage / kCrashDamage > smokeShare)
    if (engine::ParticleSystem* smoke = SmokeParticles.get()) {
      smoke->emission.enabled = true;
      if (!smoke->isPlaying()) smoke->Play();
    }
}

void AINavAgent::OnCollisionEnter(const engine::Collision& collision) {
  // Counted before the early return so that each begun contact matches the decrement in
  // OnCollisionExit.
  ++TotalWorldCollisions;
  engine::SceneObject* other = collision.sceneObject;
  if (!other) return;
  if (other->CompareTag("Water")) m_damage += kWaterDamage;
  // RayHitLayers is a bit mask. The clamp makes a light touch cost 30 and the hardest hit 75, so
  // smoke starts at the eleventh hardest hit (825 > 800).
  if (RayHitLayers & (1 << other->layer())) AddDamage(ClampF(collision.relativeVelocity.magnitude(), 30, 75), 0.8f);
}

void AINavAgent::OnCollisionExit(const engine::Collision& /*collision*/) { --TotalWorldCollisions; }

// A Damage of 10 adds 750, which already passes the smoke threshold of 700.
void AINavAgent::OnWeaponAttack(float Damage) { AddDamage(Damage * 75, 0.7f); }

// --- Routes -----------------------------------------------------------------------------------
bool AINavAgent::GeneratedWantedLocationPath() {
  IsWantedPathTypeAI = true;
  GeneratedPaths.clear();
  CurPathId = 0;
  Path.reset();
  m_reached = false;
  Vector3 start, end;
  engine::NavMeshPath path;
  if (!GroundOnMesh(Position(), 100, 100, start) || !GroundOnMesh(WantedLocation, 100, 100, end) ||
      !NavMesh::CalculatePath(start, end, NavMesh::AllAreas, path))
    return false;
  const auto& corners = path.corners();
  engine::Log::Info(kTag, "Path has " + std::to_string(corners.size()) + " corners.. calculating values..");

  std::vector<Vector3> points;
  for (std::size_t c = 0; c + 1 < corners.size(); ++c) {
    const Vector3 a = corners[c], b = corners[c + 1];
    // A 60 m segment gives points at 0, 20 and 40 m; its end belongs to the next segment. Segments
    // well under 10 m give none.
    const int n = Mathf::RoundToInt(Vector3::Distance(a, b) / kResampleStep);
    float lastHeight = a.y;
    for (int i = 0; i < n; ++i) {
      Vector3 p = Vector3::Lerp(a, b, static_cast<float>(i) / static_cast<float>(n));
      // Later points start from the last snapped height instead of the straight line, so they
      // follow the ground between two corners.
      if (i > 0) p.y = lastHeight;
      Vector3 snapped;
      if (DropOntoMesh(p, snapped)) {
        points.push_back(snapped);
        lastHeight = snapped.y;
      }
    }
  }
  for (const Vector3& point : points) {
    Vector3 edge;
    if (!NearestMeshEdge(point, edge)) continue;
    // The reference direction points backwards along the route: to the previous waypoint, or
    // behind the car for the first one.
    RoadSideSearch side(edge, GeneratedPaths.empty() ? -transform()->forward() : GeneratedPaths.back() - edge,
                        kSideProbes);
    for (int i = 0; i < side.ProbeCount(); ++i) side.Probe(i);
    if (!side.HasOffMeshProbe()) continue;
    for (int k = 0; k < 4; ++k) {
      Vector3 waypoint;
      bool placed = false;
      // A true result ends the tries even when no waypoint was placed.
      if (!side.Step(k, waypoint, placed)) continue;
      if (placed) GeneratedPaths.push_back(waypoint);
      break;
    }
  }
  engine::RaycastHit ground;
  if (engine::Physics::Raycast(WantedLocation + Vector3(0, 3, 0), Vector3::down, ground, 50,
                               engine::LayerMasks::kDefaultRaycastLayers))
    GeneratedPaths.push_back(ground.point);
  else
    engine::Log::Warning(kTag, "Failed to raycast final point. Final point not added to path list!");
  return !GeneratedPaths.empty();
}

void AINavAgent::DoNewRunawayPathGenerationAttempt() {
  IsWantedPathTypeAI = false;
  // Each attempt clears the previous one and draws new random turns. If all fail, the last short
  // route stays in place and is still driven.
  for (int attempt = 0; attempt < kRunawayAttempts; ++attempt)
    if (GenerateRunawayPath()) return;
  engine::Log::Error(kTag, name() + ": no valid runaway path was generated in " + std::to_string(kRunawayAttempts) +
                               " attempts!");
}

// Grows the route one waypoint at a time: look 10 m ahead, find the nearest road edge, find the
// opposite edge, and place the waypoint between them. An iteration that finds nothing leaves
// position and heading alone, and the next tries with new random sides.
bool AINavAgent::GenerateRunawayPath() {
  GeneratedPaths.clear();
  CurPathId = 0;
  Path.reset();
  m_reached = false;
  Vector3 current = Position();
  Vector3 heading = FlatNormalized(transform()->forward());
  const int n = AngleInc > 0 ? Mathf::RoundToInt(65 / AngleInc) : 0;
  for (int iteration = 0; iteration < PointsToGenerate; ++iteration) {
    const bool widestFirst = engine::Random::Range(0, 10) == 0;
    for (int step = 0; step <= n; ++step) {
      // Straight ahead is normally tried first and wider angles after it, up to 65 degrees.
      // Roughly one iteration in ten starts at the widest angle, which lets the route take
      // turnings.
      const int k = widestFirst ? n - step : step;
      const float sign = engine::Random::value() > 0.5f ? 1.0f : -1.0f;
      const Vector3 direction = Quaternion::AngleAxis(sign * static_cast<float>(k) * AngleInc, Vector3::up) * heading;
      Vector3 ahead;
      if (!GroundOnMesh(current + direction * 10, 50, 1, ahead)) continue;
      NavMeshHit edgeHit;
      if (!NavMesh::FindClosestEdge(ahead, edgeHit, NavMesh::AllAreas)) continue;
      const Vector3 e = edgeHit.position;
      const Vector3 across = FlatNormalized(ahead - e);
      bool found = false;
      Vector3 opposite;
      // Across the road from the edge; the other way once when nothing lies that way.
      for (float way : {1.0f, -1.0f}) {
        for (float distance : {5.0f, 10.0f, 15.0f, 20.0f}) {
          NavMeshHit stepHit, stepEdge;
          if (!NavMesh::SamplePosition(e + across * (way * distance), stepHit, 5, NavMesh::AllAreas) ||
              !NavMesh::FindClosestEdge(stepHit.position, stepEdge, NavMesh::AllAreas) ||
              Vector3::Distance(stepEdge.position, e) < 5)
            continue;
          opposite = stepEdge.position;
          found = true;
          break;
        }
        if (found) break;
      }
      if (!found) continue;
      NavMeshHit waypoint;
      // At 0.35 of the width the waypoint stays nearer to edge e: 4.2 m from it on a 12 m road.
      if (!NavMesh::SamplePosition(Vector3::Lerp(e, opposite, 0.35f), waypoint, 15, NavMesh::AllAreas)) continue;
      GeneratedPaths.push_back(waypoint.position);
      const Vector3 turned = FlatNormalized(waypoint.position - current);
      // The old heading is kept when the waypoint has no horizontal offset, as a zero heading
      // would give no search direction.
      if (turned.sqrMagnitude() > 0) heading = turned;
      current = waypoint.position;
      break;
    }
  }
  const int count = static_cast<int>(GeneratedPaths.size());
  engine::Log::Info(kTag, "Finished generating paths! " + std::to_string(count) + " paths!");
  // With 100 iterations, at least 90 waypoints are required.
  if (count >= Mathf::RoundToInt(0.9f * static_cast<float>(PointsToGenerate))) return true;
  engine::Log::Warning(kTag, "Failed to generate a path long enough..");
  return false;
}

// --- Other operations -------------------------------------------------------------------------
void AINavAgent::SetVehicleColour(engine::Color NewColour) {
  engine::Renderer* first = VehicleParts.empty() ? nullptr : VehicleParts[0].get();
  if (!first) {
    engine::Log::Warning(kTag, "Could not set vehicle colour because no parts were assigned!");
    return;
  }
  const engine::MaterialPtr material = first->material();
  if (!material) return;
  material->color = NewColour;
  // All parts take the first part's material, which replaces their own and keeps them in one
  // colour.
  for (const auto& part : VehicleParts)
    if (engine::Renderer* r = part.get()) r->SetSharedMaterial(material);
}

// Puts back the velocities recorded in the last FixedUpdate, undoing changes made to the body
// since.
void AINavAgent::RestoreLastVelocities() {
  if (engine::Rigidbody* body = SelfRigidbody.get()) {
    body->SetVelocity(LastVelocity);
    body->SetAngularVelocity(LastAngularVelocity);
  }
}

// Skips the current waypoint. Dropping Path makes FollowRoute plan afresh from where the car is.
void AINavAgent::UpdateDestination() {
  Path.reset();
  ++CurPathId;
}

// Turns the angle by 180 degrees and folds it into -180 up to but not including 180: 90 becomes
// -90, 270 becomes 90 and 180 becomes 0.
float AINavAgent::FixDegrees(float input) {
  float angle = Mathf::Repeat(input, 360);
  if (angle > 180) angle -= 360;
  return angle < 0 ? angle + 180 : angle - 180;
}
