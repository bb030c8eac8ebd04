// AICarHandler: the drive back to the lane slot: path building over the navigation mesh, path
// following, the obstacle probes, the inputs and the wheel colliders.
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/world/AICarHandler.h"
#include "game/world/RoadSideSearch.h"
#include "game/world/TrafficLaneManager.h"
#include "game/world/VehicleTrafficData.h"

using engine::Mathf;
using engine::NavMesh;
using engine::NavMeshHit;
using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr const char* kTag = "world";
constexpr float kMph = 2.23694f;  // mph per m/s
constexpr float kProbeRadius = 1;
// InputsTowards scales a straight-ahead hit by the same 15, so a change here shifts the distances
// at which the car slows and stops.
constexpr float kProbeLength = 15;
// Resampled path points lie this far apart along each leg.
constexpr float kResampleStep = 20;
// Directions probed round each path point's nearest edge, 30 degrees apart.
constexpr int kSideProbes = 12;
constexpr float kRejoinDelay = 2;
// Back on the lane, the next contact counts at once.
constexpr float kImpactInterval = 0.1f;

float ClampF(float v, float lo, float hi) { return Mathf::Clamp(v, lo, hi); }

Vector3 FlatNormalized(Vector3 v) { return Vector3(v.x, 0, v.z).normalized(); }

}  // namespace

// --- Path building ----------------------------------------------------------------------------
void AICarHandler::InitialRejoinPathDelay() {
  // A running chain swallows the call, so neither this nor GenerateRejoinPath can cut short a
  // delay already under way or start a second build.
  if (m_rejoinChain.IsRunning()) return;
  m_rejoinChain = StartRoutine(RejoinChain(true));
}

void AICarHandler::GenerateRejoinPath() {
  if (m_rejoinChain.IsRunning()) return;
  m_rejoinChain = StartRoutine(RejoinChain(false));
}

// GeneratePath hands back no result, so the loop reads m_pathBuilt after it. The slot position is
// read afresh on each pass, which is how the paths keep up with a slot that moves. The stop
// conditions are tested only between builds: a build in progress runs to its end even if the car
// has meanwhile got back on its lane.
engine::Routine AICarHandler::RejoinChain(bool withDelay) {
  if (withDelay) co_await engine::Wait::Seconds(kRejoinDelay);
  do {
    if (!m_vehicleData) co_return;
    co_await GeneratePath(m_vehicleData->LastTargetPosition);
    // A build that failed ends the chain; the manager puts the car back when it is far.
  } while (m_pathBuilt && m_vehicleData && !m_vehicleData->IsOnRoad && !IsDestroyed);
}

engine::Routine AICarHandler::GeneratePath(Vector3 Destination) {
  // Cleared first, so that each early co_return below counts as a failed build. PathData is not
  // touched until the end, so the car goes on following its earlier path during a build and after
  // a failed one.
  m_pathBuilt = false;
  const int anyLayer = engine::LayerMasks::kDefaultRaycastLayers;
  engine::RaycastHit ground;
  NavMeshHit start, end;
  // The ray starts 5 m up so that ground slightly above the car's own position is still found. The
  // mesh is then sampled round the point hit, not round the car.
  if (!engine::Physics::Raycast(transform()->position() + Vector3(0, 5, 0), Vector3::down, ground, 100, anyLayer) ||
      !NavMesh::SamplePosition(ground.point, start, 100, NavMesh::AllAreas))
    co_return;
  // The waits between steps spread the queries over frames. The car moves on meanwhile, so a
  // transform read after a wait gives a newer position than one read before it.
  co_await engine::Wait::NextFrame();
  if (!engine::Physics::Raycast(Destination + Vector3(0, 5, 0), Vector3::down, ground, 100, anyLayer) ||
      !NavMesh::SamplePosition(ground.point, end, 100, NavMesh::AllAreas))
    co_return;
  co_await engine::Wait::NextFrame();
  engine::NavMeshPath path;
  if (!NavMesh::CalculatePath(start.position, end.position, NavMesh::AllAreas, path)) co_return;
  co_await engine::Wait::NextFrame();

  // Points every 20 m along the path, on the road and on the mesh.
  std::vector<Vector3> points;
  const auto& corners = path.corners();
  for (std::size_t c = 0; c + 1 < corners.size(); ++c) {
    const Vector3 a = corners[c], b = corners[c + 1];
    // Rounding up makes 20 m the largest spacing: a 50 m leg gives n = 3, with points at 0, 16.7
    // and 33.3 m. The leg's end is left out because the next leg starts there. A leg of no length
    // gives n = 0, so the loop is skipped and nothing divides by zero.
    const int n = Mathf::CeilToInt(Vector3::Distance(a, b) / kResampleStep);
    float lastHeight = a.y;
    for (int i = 0; i < n; ++i) {
      Vector3 p = Vector3::Lerp(a, b, static_cast<float>(i) / static_cast<float>(n));
      // The road between two corners may rise above or dip below the straight line, so later
      // points start from the height last found on the mesh. A point that fails to land is dropped
      // and leaves that height as it was.
      if (i > 0) p.y = lastHeight;
      Vector3 snapped;
      if (DropOntoMesh(p, snapped)) {
        points.push_back(snapped);
        lastHeight = snapped.y;
      }
      co_await engine::Wait::NextFrame();
    }
  }

  // Each point moved off the middle of the road towards one side.
  std::vector<Vector3> waypoints;
  for (const Vector3& point : points) {
    Vector3 edge;
    if (!NearestMeshEdge(point, edge)) continue;
    // Both choices point roughly back the way the car comes: opposite to its nose for the first
    // waypoint, then from this edge to the waypoint before. Points are therefore handled in path
    // order, each search leaning on the last waypoint placed.
    const Vector3 reference = waypoints.empty() ? -transform()->forward() : waypoints.back() - edge;
    RoadSideSearch side(edge, reference, kSideProbes);
    for (int i = 0; i < side.ProbeCount(); ++i) {
      side.Probe(i);
      co_await engine::Wait::NextFrame();
    }
    // Every probe on the mesh: no side to keep away from here.
    if (!side.HasOffMeshProbe()) continue;
    // Up to four steps are tried and the first that finds something ends the search. If it found
    // something but placed nothing, the point yields no waypoint.
    for (int k = 0; k < 4; ++k) {
      Vector3 waypoint;
      bool placed = false;
      const bool found = side.Step(k, waypoint, placed);
      co_await engine::Wait::NextFrame();
      if (!found) continue;
      if (placed) waypoints.push_back(waypoint);
      break;
    }
  }

  if (engine::Physics::Raycast(Destination + Vector3(0, 3, 0), Vector3::down, ground, 50, anyLayer))
    waypoints.push_back(ground.point);
  else
    engine::Log::Warning(kTag, "Failed to raycast final point. Final point not added to path list!");

  // From here to the end there is no wait, so the new list, its index and its flags change
  // together and FollowPath never meets a half-replaced path.
  PathData.GeneratedPath = std::move(waypoints);
  // The car drove on while the path was built, one step a frame: waypoints now behind it are
  // passed, or it would turn back for them.
  PathData.CurPathId = FirstWaypointAhead(PathData.GeneratedPath);
  // No waypoint is no path.
  PathData.HasPathGenerated = !PathData.GeneratedPath.empty();
  // The stored corner path leads to a waypoint of the old list. Without it FollowPath must query
  // again from where the car is now.
  PathData.Path.reset();
  m_pathBuilt = PathData.HasPathGenerated;
}

// Height is ignored, and a waypoint counts as ahead when it lies less than 90 degrees off the
// nose. With three waypoints, the first behind and the second ahead, the result is 1. An empty
// list gives 0, so the caller must check for that itself.
int AICarHandler::FirstWaypointAhead(const std::vector<Vector3>& waypoints) const {
  const Vector3 position = transform()->position();
  const Vector3 forward = FlatNormalized(transform()->forward());
  // The size is made signed before the subtraction, so an empty list gives -1 and not a huge
  // unsigned number.
  const int last = static_cast<int>(waypoints.size()) - 1;
  for (int i = 0; i < last; ++i)
    if (Vector3::Dot(FlatNormalized(waypoints[static_cast<std::size_t>(i)] - position), forward) > 0) return i;
  return last < 0 ? 0 : last;
}

// --- Path following ---------------------------------------------------------------------------
void AICarHandler::ReturnToLane() {
  if (engine::Rigidbody* body = m_body.get()) {
    // A kinematic body no longer answers to forces or wheel torque, so physics stops driving the
    // car once it is back on its lane.
    body->SetIsKinematic(true);
    body->SetUseGravity(true);
  }
  // This also ends RejoinChain, which tests the flag after its current build.
  if (m_vehicleData) m_vehicleData->IsOnRoad = true;
  SetHazardsActive(false);
  SetWheelCollidersActive(false);
  PathData.HasPathGenerated = false;
  // Used up: the next drive back starts afresh.
  PathData.HasReachedDestination = false;
  TimeSinceLastImpact = kImpactInterval;
}

void AICarHandler::FollowPath() {
  AICarVehicleData& d = PathData;
  if (!d.HasPathGenerated) return;
  // The flag is set further down in an earlier call, so the return to the lane happens one call
  // after the slot is reached or a query fails.
  if (d.HasReachedDestination) {
    ReturnToLane();
    return;
  }
  const int waypoints = static_cast<int>(d.GeneratedPath.size());
  if (waypoints == 0) {
    d.HasPathGenerated = false;
    return;
  }
  engine::Rigidbody* body = m_body.get();
  const Vector3 position = body ? body->position() : transform()->position();
  // Caught up with its slot (as near as a corner counts as reached): the drive back is over, as
  // when a query fails. Otherwise a car faster than its slot would pass the path's last point,
  // which lags behind the slot, and turn back for it.
  if (m_vehicleData) {
    // Only the flat distance counts, so a height difference between the car and its slot cannot
    // keep the drive going.
    const Vector3 gap = m_vehicleData->LastTargetPosition - position;
    if (Vector3(gap.x, 0, gap.z).magnitude() <= d.DistanceToReachWaypoint) {
      d.HasReachedDestination = true;
      return;
    }
  }
  if (d.CurPathId < 0 || d.CurPathId >= waypoints) d.CurPathId = waypoints - 1;
  // The corner path is worked out once per waypoint and kept across calls; it is dropped when the
  // waypoint is passed or a new list arrives.
  if (!d.Path) {
    NavMeshHit from, to;
    engine::NavMeshPath path;
    if (!NavMesh::SamplePosition(position, from, 150, NavMesh::AllAreas) ||
        !NavMesh::SamplePosition(d.GeneratedPath[static_cast<std::size_t>(d.CurPathId)], to, 150, NavMesh::AllAreas) ||
        !NavMesh::CalculatePath(from.position, to.position, NavMesh::AllAreas, path)) {
      d.HasReachedDestination = true;
      return;
    }
    d.Path = std::move(path);
    // Corner 0 is the start of the path, where the car already is.
    d.CornerId = 1;
  }
  if (d.Path->status() != engine::NavMeshPathStatus::PathComplete) return;
  const auto& corners = d.Path->corners();
  const bool lastWaypoint = d.CurPathId >= waypoints - 1;
  if (d.CornerId < static_cast<int>(corners.size())) {
    const float distance = InputsTowards(corners[static_cast<std::size_t>(d.CornerId)], engine::Time::deltaTime());
    if (lastWaypoint || distance > d.DistanceToReachWaypoint) return;
    ++d.CornerId;
  }
  // Past the last corner the next waypoint takes over, and the next call builds its corner path
  // from the car's position then. A path with fewer than two corners comes straight here without
  // steering.
  if (!lastWaypoint && d.CornerId >= static_cast<int>(corners.size())) {
    d.Path.reset();
    ++d.CurPathId;
  }
}

float AICarHandler::InputsTowards(Vector3 target, float dt) {
  AICarInputs& in = Inputs;
  const Vector3 s = m_body ? m_body->position() : transform()->position();
  // Heading error: 0 straight ahead, negative with the target to the right.
  float e = Mathf::Atan2(s.z - target.z, s.x - target.x) * Mathf::Rad2Deg + transform()->localEulerAngles().y - 90;
  // With the car at the origin facing +z and a target at (10, 0, 10), Atan2 gives -135, less 90 is
  // -225, which wraps to 135 and ends as -45: 45 degrees to the right. A target dead ahead gives
  // 0.
  e = Mathf::DeltaAngle(0, e);
  e = e < 0 ? e + 180 : e - 180;

  in.RaycastSpeedAdjustment = 1;
  float steering = 0;
  bool tooClose = false;
  const int probes = static_cast<int>(RaycastHitDistance.size());
  for (int id = 0; id < probes; ++id) {
    const float distance = RaycastHitDistance[static_cast<std::size_t>(id)];
    if (distance < 0) continue;
    // Maps the probe to its side: -1 is the left end of the fan, 0 straight ahead, positive to the
    // right. With 80 and 20 degrees the four probes give -1, -0.5, 0 and 0.5.
    const float d = static_cast<float>(id) * AngleInc / VisionAngle * 2 - 1;
    if (std::fabs(d) < 1e-4f) {
      // A hit at 15 m gives 0.5 and one at 7.5 m gives 0. Nearer hits gain 0.25 but are held at 0,
      // so the value turns negative only below 3.75 m: at 3 m it is -0.05, which starts the
      // reverse timer.
      float adjust = ClampF(distance / 15 - 0.5f, -1, 1);
      if (adjust <= 0) {
        adjust += 0.25f;
        if (adjust >= 0) adjust = 0;
      }
      in.RaycastSpeedAdjustment = adjust;
      if (distance <= 10) tooClose = true;
      // An obstacle dead ahead pushes the car further to the side it already steers to, and left
      // when it steers to neither. The nearer it is, the harder the push: about 0.17 at 10 m.
      steering += (in.InputHorizontal > 0 ? 0.25f : -0.25f) * (1 - distance / 30);
    } else if (d > 0) {
      // Obstacles push the steering to the other side, and more strongly the closer they are to
      // the middle of the fan: 0.5 gives -0.6, while an obstacle at the left end, -1, gives only
      // 0.1 below. The distance plays no part here.
      steering += ClampF(d - 1.1f, -1, 0);
    } else {
      steering += ClampF(d + 1.1f, 0, 1);
    }
  }

  // The timer runs while something is close ahead or the car has throttle but stays under 5 mph.
  // After 2 s the car reverses, and keeps on for 5 s after the way is clear. The timer then drops
  // to -8, so reversing again at once would need 10 s of trouble; otherwise it drifts back to 0.
  if (in.RaycastSpeedAdjustment < 0 || tooClose || (in.InputAcceleration >= 0.1f && std::fabs(in.Speed) < 5)) {
    in.WantToReverseTimer += dt;
    if (in.WantToReverseTimer >= 2) {
      in.WantToReverse = true;
      in.WantToReverseTimer = 5;
    }
  } else if (in.WantToReverse) {
    in.WantToReverseTimer -= dt;
    if (in.WantToReverseTimer < 0) {
      in.WantToReverse = false;
      in.WantToReverseTimer = -8;
    }
  } else {
    in.WantToReverseTimer = Mathf::MoveTowards(in.WantToReverseTimer, 0, dt);
  }

  in.RaycastHorizontalAdjustment = ClampF(steering, -1, 1);
  in.InputHorizontal =
      ClampF((in.WantToReverse ? 0 : in.RaycastHorizontalAdjustment) - e / Config.MaxSteer, -1, 1);
  // Backing up turns the nose the opposite way for the same wheel angle, so the sign is flipped.
  // The probes look forward only, so their steering is left out above while reversing.
  if (in.WantToReverse) {
    in.InputHorizontal = -in.InputHorizontal;
    in.InputAcceleration = -0.2f;
  } else {
    // Going forward keeps at least a tenth of the throttle factor, so a near obstacle slows the
    // car to a crawl until the reverse timer takes over.
    in.RaycastSpeedAdjustment = ClampF(in.RaycastSpeedAdjustment, 0.1f, 1);
    const float top = in.Speed > Config.MaxSpeed ? 0.0f : 1.0f;
    // Throttle falls as steering and speed rise together. Straight ahead gives 1, full steering at
    // half of MaxSpeed gives 0, and full steering at MaxSpeed gives -1, which brakes. Above
    // MaxSpeed the result is never positive.
    in.InputAcceleration =
        in.RaycastSpeedAdjustment *
        ClampF(1 - std::fabs(in.InputHorizontal * in.Speed / Config.MaxSpeed * 2), -1, top);
  }
  return Vector3::Distance(s, target);
}

// One probe per call: a full sweep takes as many calls as there are probes, and InputsTowards
// works with the older distances in between. With 80 and 20 degrees the probes point to -40, -20,
// 0 and 20.
void AICarHandler::CastProbe() {
  const int n = Mathf::CeilToInt(VisionAngle / AngleInc);
  if (n < 1) return;
  // A change of the fan's angles changes the count, and old distances would then belong to other
  // directions, so all start again as no hit.
  if (static_cast<int>(RaycastHitDistance.size()) != n) RaycastHitDistance.assign(static_cast<std::size_t>(n), -1);
  if (CurRaycastId < 0 || CurRaycastId >= n) CurRaycastId = 0;
  TrafficLaneManager* manager = TrafficLaneManager::Instance.get();
  const float angle = AngleInc * static_cast<float>(CurRaycastId) - VisionAngle / 2;
  const Vector3 direction = Quaternion::AngleAxis(angle, Vector3::up) * transform()->forward();
  RaycastHitDistance[static_cast<std::size_t>(CurRaycastId)] =
      manager ? ProbeDistance(transform()->position(), kProbeRadius, direction, kProbeLength, manager->ObstacleLayer,
                              m_body.get())
              : -1.0f;
  CurRaycastId = (CurRaycastId + 1) % n;
}

// --- Vehicle ----------------------------------------------------------------------------------
void AICarHandler::SteerVisualWheel(engine::Transform& wheel, float capturedYaw, float dt) {
  // Yaw and spin taken apart, so a spinning wheel never flips through its Euler angles.
  const Quaternion q = wheel.localRotation();
  // Spin turns the wheel about its own right axis and leaves that axis in place, so its direction
  // shows the yaw alone.
  const Vector3 right = q * Vector3::right;
  const float yaw = Mathf::Atan2(-right.z, right.x) * Mathf::Rad2Deg;
  const Quaternion spinOnly = Quaternion::AngleAxis(-yaw, Vector3::up) * q;
  const Vector3 spunForward = spinOnly * Vector3::forward;
  const float pitch = Mathf::Atan2(-spunForward.y, spunForward.z) * Mathf::Rad2Deg;
  const float target = capturedYaw + Inputs.InputHorizontal * Config.MaxSteer;
  // Closes a share of the gap on each step, a tenth of it at a dt of 0.02 s.
  const float newYaw = Mathf::LerpAngle(yaw, target, 5 * dt);
  wheel.SetLocalRotation(Quaternion::AngleAxis(newYaw, Vector3::up) * Quaternion::AngleAxis(pitch, Vector3::right));
}

// Turns Inputs into the wanted motor and brake values, which TrafficAIFixedUpdate puts on the
// wheel colliders. InputsTowards reads the Speed smoothed here.
void AICarHandler::UpdateVehicle(float dt) {
  AICarInputs& in = Inputs;
  AICarVehicleConfig& c = Config;
  engine::Rigidbody* body = m_body.get();
  if (body && engine::HasFlag(body->constraints(), engine::RigidbodyConstraints::FreezeRotationZ)) {
    Vector3 e = transform()->localEulerAngles();
    e.z = 0;
    transform()->SetLocalEulerAngles(e);
  }
  const float forward = body ? Vector3::Dot(body->velocity(), transform()->forward()) * kMph : 0.0f;
  // Speed is in mph and moves by at most 50 mph per second, so a jolt does not throw the steering
  // and throttle about.
  in.Speed = Mathf::MoveTowards(in.Speed, forward, 50 * dt);

  const int visual = static_cast<int>(c.WheelTransforms.size());
  for (int i = 0; i < visual; ++i) {
    engine::Transform* wheel = c.WheelTransforms[static_cast<std::size_t>(i)].get();
    if (!wheel) continue;
    wheel->Rotate(Vector3::right, in.Speed * 70 * dt, engine::Space::Self);
    // The order of WheelTransforms matters: the first two steer when there are more than two,
    // otherwise only the first.
    const bool steered = i == 0 || (i == 1 && visual > 2);
    if (!steered) continue;
    const std::size_t captured = static_cast<std::size_t>(i);
    const float yaw = captured < c.FrontWheelsInitalRotations.size() ? c.FrontWheelsInitalRotations[captured].y : 0.0f;
    SteerVisualWheel(*wheel, yaw, dt);
  }

  // InputsTowards gives exactly -1 only when its throttle term is clamped there and no obstacle
  // ahead scales it down.
  in.IsHandbrakeActive = in.Speed > 30 && in.InputAcceleration == -1;
  in.InputBrake = in.IsHandbrakeActive ? 1.0f : 0.0f;
  const bool sameSign = (in.InputAcceleration > 0) == (in.WantedRPM > 0) || in.WantedRPM == 0;
  // Each call blends in a tenth of the target: from rest at full throttle it gives 0.1, 0.19, then
  // 0.271 of ForceAmount. No throttle, or throttle against the current sign, drops it to 0, so a
  // change of direction starts from rest. The blend goes by calls, not by time.
  in.WantedRPM = in.InputAcceleration != 0 && sameSign ? in.InputAcceleration * c.ForceAmount * 0.1f + in.WantedRPM * 0.9f : 0.0f;
  // Throttle against the direction of travel means braking until the car is down to 1 mph. The low
  // Slip divides the tyre stiffness in TrafficAIFixedUpdate, so 0.35 gives nearly three times the
  // grip.
  if ((in.Speed > 1 && in.InputAcceleration < 0) || (in.Speed < -1 && in.InputAcceleration > 0)) {
    in.InputBrake = 1;
    c.Slip = 0.35f;
  }
  in.RPMPercent = c.ForceAmount != 0 ? Mathf::Clamp01(in.WantedRPM / c.ForceAmount) : 0.0f;
  // Reversing counts as 0, since the clamp cuts off negative speeds.
  in.SpeedPercent = c.MaxSpeed != 0 ? Mathf::Clamp01(in.Speed / c.MaxSpeed) : 0.0f;
  if (body) body->SetDrag(c.Drag * c.RigidbodyDrag);
  c.Drag = Mathf::Lerp(c.Drag, 1, Mathf::Clamp01(dt));
  AntiRoll();
}

// Works as an anti-roll bar on each axle: the wheel whose suspension hangs further out is pulled
// down and the other pushed up, which levels the body.
void AICarHandler::AntiRoll() {
  engine::Rigidbody* body = m_body.get();
  AICarVehicleConfig& c = Config;
  if (!body || c.FrontWheels.size() < 2 || c.RearWheels.size() < 2) return;
  // A wheel off the ground keeps the last travel worked out in this step.
  float travel[2] = {0, 0};
  for (auto* pair : {&c.FrontWheels, &c.RearWheels}) {
    engine::WheelCollider* wheels[2] = {(*pair)[0].get(), (*pair)[1].get()};
    bool grounded[2] = {false, false};
    for (int k = 0; k < 2; ++k) {
      engine::WheelHit hit;
      if (!wheels[k] || !wheels[k]->GetGroundHit(hit)) continue;
      grounded[k] = true;
      const float local = wheels[k]->transform()->InverseTransformPoint(hit.point).y;
      const float distance = wheels[k]->suspensionDistance;
      // 0 is a fully pressed suspension and 1 a fully extended one. With a radius of 0.35, a
      // suspension of 0.2 and contact 0.45 below the wheel's origin, the travel is 0.5.
      travel[k] = distance > 0 ? (-local - wheels[k]->radius) / distance : 1.0f;
    }
    const float force = (travel[0] - travel[1]) * 100;
    if (grounded[0])
      body->AddForceAtPosition(wheels[0]->transform()->up() * -force, wheels[0]->transform()->position());
    if (grounded[1])
      body->AddForceAtPosition(wheels[1]->transform()->up() * force, wheels[1]->transform()->position());
  }
}

void AICarHandler::TrafficAIFixedUpdate() {
  TrafficLaneManager* manager = TrafficLaneManager::Instance.get();
  if (!manager || manager->TrafficActionWhenHit != TrafficLaneManager::ActionWhenHit::SmartAIDynamicallyRejoin) return;
  engine::Rigidbody* body = m_body.get();
  if (body) {
    // Taken before the wreck test, so the stored velocities stay current for a destroyed car too.
    LastVelocity = body->velocity();
    LastAngularVelocity = body->angularVelocity();
  }
  if (IsDestroyed) {
    BrakeAllWheels(Config.ForceAmount);
    return;
  }
  AICarInputs& in = Inputs;
  AICarVehicleConfig& c = Config;
  // The physics step's own time step.
  const float dt = engine::Time::deltaTime();
  const float limit = c.SpeedPercentLimitSteer;
  const float steerFactor =
      ClampF(limit < 1 ? (in.SpeedPercent - limit) / (1 - limit) - 1 : 0.0f, c.MaxSteerLimit, 1);
  auto setFriction = [&](engine::WheelCollider& w) {
    // A Slip of 0 would divide by zero. Values below 1 raise the grip and values above 1 lower it.
    const float slip = c.Slip != 0 ? c.Slip : 1e-3f;
    w.forwardFriction.stiffness = c.ForwardStiffness / slip;
    w.sidewaysFriction.stiffness = c.SidewaysStiffness / slip;
  };
  // The front wheels must come before the rear ones, because the rear loop changes WantedRPM.
  for (const auto& wheel : c.FrontWheels) {
    engine::WheelCollider* w = wheel.get();
    if (!w) continue;
    w->SetMotorTorque(in.WantedRPM * 0.5f);
    // The handbrake holds the rear wheels only, so the front ones keep rolling and can still
    // steer.
    w->SetBrakeTorque(in.IsHandbrakeActive ? 0.0f : in.InputBrake * c.ForceAmount);
    w->SetSteerAngle(Mathf::MoveTowards(w->steerAngle(), in.InputHorizontal * c.MaxSteer * steerFactor, 50 * dt));
    setFriction(*w);
  }
  for (const auto& wheel : c.RearWheels) {
    engine::WheelCollider* w = wheel.get();
    if (!w) continue;
    w->SetMotorTorque(in.WantedRPM);
    // Full braking clears the stored value, so UpdateVehicle has to build it up again from zero.
    in.WantedRPM *= 1 - in.InputBrake;
    w->SetBrakeTorque(in.InputBrake * c.ForceAmount);
    if (in.IsHandbrakeActive) c.Slip = Mathf::Lerp(c.Slip, 3, Mathf::Clamp01(0.9f * in.InputAcceleration));
    else c.Slip = Mathf::Lerp(c.Slip, 1, in.Speed > 1 ? 0.002f : 0.02f);
    setFriction(*w);
  }
}
