// TrafficLaneManager: the two passes, the movement of the slots along their lanes, the blockage
// and joining rules, the detail levels and the placement of the cars on the road.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/world/AICarHandler.h"
#include "game/world/LaneBezierHandler.h"
#include "game/world/TrafficLaneManager.h"

using engine::Mathf;
using engine::Vector3;
using Blockage = TrafficLaneManager::BlockageType;

namespace {

// Lane lengths are always measured at this accuracy.
constexpr int kLengthAccuracy = 10;
// Measured metres a slot covers per second at full speed.
constexpr float kLaneSpeed = 15;
// Joins look from just before the lane's start, so a slot that joined at progress 0 counts.
constexpr float kJustJoined = 1e-4f;
// Ground rays start this far above the wanted position and reach this far down.
constexpr float kRayHeight = 10;
// Measured from the raised start, so the ray ends 20 m below the wanted position.
constexpr float kRayLength = 30;

// Zero when the lane has no curve. Callers divide by the length, so they must test that it is
// greater than 0 first.
float LaneLength(TrafficLaneData& lane) {
  LaneBezierHandler* curve = lane.Bezier.get();
  return curve ? curve->GetLength(kLengthAccuracy, false) : 0.0f;
}

/// Unit (x, z) direction from `from` to `to`; zero when shorter than 1e-5.
Vector3 FlatDirection(Vector3 from, Vector3 to) {
  Vector3 d(to.x - from.x, 0, to.z - from.z);
  return d.normalized();
}

// Heading without its slope, so the side tests work on the ground plan alone.
Vector3 Flat(Vector3 v) { return Vector3(v.x, 0, v.z).normalized(); }

}  // namespace

// --- Passes -----------------------------------------------------------------------------------
bool TrafficLaneManager::CanRun() const {
  // When this holds, ActiveMapTrafficData is not null; both passes and their steps use its result
  // without a test.
  return TotalAIVehicles >= 1 && CachedTrafficMonitoredTransformCount >= 1 && CachedActiveMap >= 0 &&
         CachedActiveMap < static_cast<int>(TrafficData.size());
}

void TrafficLaneManager::Update() {
  if (!CanRun()) return;
  // Physics steps do not reset this, so alignment done there draws on the count and budget of the
  // latest Update. Both are therefore set before the return for the other modes.
  RaycastsThisFrame = 0;
  const float f = CachedGraphicsTier == 0 ? 1.75f : 2.0f;
  // In floating point: an integer division would drop up to four cars from the budget.
  const float placed = static_cast<float>(CalcMode0Count + CalcMode1Count + CalcMode2Count);
  // With 23 cars at levels 0 to 2 and factor 2 this is 4.6 * 2 = 9.2, so 10 rays; on the lowest
  // tier 8.05 gives 9.
  MaxRaycastsPerFrame = static_cast<int>(std::ceil(placed / 5.0f * f));
  if (UpdateCalculationsOn != UpdateModes::Update && UpdateMovementOn != UpdateModes::Update) return;
  MapTrafficData* map = ActiveMapTrafficData();
  const int roads = std::min(map->RoadCount, static_cast<int>(map->RoadData.size()));
  const float dt = engine::Time::deltaTime();
  for (int r = 0; r < roads; ++r) {
    if (UpdateCalculationsOn == UpdateModes::Update) MovementStep(r, dt);
    if (UpdateMovementOn == UpdateModes::Update) PlacementStep(r, false);
  }
}

void TrafficLaneManager::FixedUpdate() {
  if (!CanRun()) return;
  MapTrafficData* map = ActiveMapTrafficData();
  const int roads = std::min(map->RoadCount, static_cast<int>(map->RoadData.size()));
  // Inside the physics step deltaTime is the step time.
  const float dt = engine::Time::deltaTime();
  for (int r = 0; r < roads; ++r) {
    if (UpdateCalculationsOn == UpdateModes::FixedUpdate) MovementStep(r, dt);
    // The cars off their lanes drive in every physics step, whichever pass moves the slots.
    FixedDriveStep(r);
    if (UpdateMovementOn == UpdateModes::FixedUpdate && !PlacementStep(r, true)) return;
  }
}

void TrafficLaneManager::FixedDriveStep(int roadIndex) {
  TrafficRoadData& road = ActiveMapTrafficData()->RoadData[static_cast<std::size_t>(roadIndex)];
  for (TrafficLaneData& lane : road.Lanes) {
    for (std::size_t i = 0; i < lane.ActiveAIVehicles.size(); ++i) {
      const AIVehicleLaneData& slot = lane.ActiveAIVehicles[i];
      // At level 3 the body is kinematic and either parked or frozen, so there is nothing to
      // drive.
      if (slot.CalculationMode > 2) continue;
      VehicleTrafficData* car = CarOf(slot);
      if (!car || car->IsOnRoad) continue;
      if (AICarHandler* handler = car->CarHandler.get()) handler->TrafficAIFixedUpdate();
    }
  }
}

bool TrafficLaneManager::PlacementStep(int roadIndex, bool physicsStep) {
  TrafficRoadData& road = ActiveMapTrafficData()->RoadData[static_cast<std::size_t>(roadIndex)];
  for (TrafficLaneData& lane : road.Lanes) {
    for (const AIVehicleLaneData& slot : lane.ActiveAIVehicles) {
      // With the option set, the first far slot in list order ends the lane, whatever the level of
      // those after it.
      if (slot.CalculationMode == 3) {
        if (ShortRoadOptimization) break;
        continue;
      }
      VehicleTrafficData* car = CarOf(slot);
      if (!car) continue;
      if (physicsStep) {
        // Tested before the body, so a destroyed car without one does not end the pass for the
        // others.
        if (AICarHandler* handler = car->CarHandler.get(); handler && handler->IsDestroyed) continue;
        if (!car->VehicleRigidbody) return false;
      }
      engine::SceneObject* obj = car->VehicleObj.get();
      // Off its lane a car has its own position, and writing the slot's would pull it back.
      if (!car->IsOnRoad || !obj) continue;
      Vector3 target = car->LastTargetPosition;
      // The offset goes onto the copy only; LastTargetPosition itself stays on the lane.
      if (car->IsChangingLane) target += car->LaneChangePositionOffset;
      obj->transform()->SetPosition(target);
    }
  }
  return true;
}

// --- Movement ---------------------------------------------------------------------------------
void TrafficLaneManager::MovementStep(int roadIndex, float deltaTime) {
  TrafficRoadData& road = ActiveMapTrafficData()->RoadData[static_cast<std::size_t>(roadIndex)];
  const int lanes = std::min(road.LaneCount, static_cast<int>(road.Lanes.size()));
  for (int l = 0; l < lanes; ++l) {
    // Backwards, so that a slot leaving the lane does not move the ones still to visit.
    for (int i = static_cast<int>(road.Lanes[static_cast<std::size_t>(l)].ActiveAIVehicles.size()) - 1; i >= 0; --i) {
      // The size is read again because a call may have shortened the list. If the lane leads into
      // itself, the slot returns at the back, past `i`, and is not moved twice.
      if (i < static_cast<int>(road.Lanes[static_cast<std::size_t>(l)].ActiveAIVehicles.size()))
        MoveSlot(roadIndex, l, i, deltaTime);
    }
  }
}

// The order matters: the level is settled first, then the blockage check sets the speed, then the
// car is aligned, and only then does the slot advance. The car is thus shown where its slot stood
// at the start of the step.
void TrafficLaneManager::MoveSlot(int roadIndex, int laneIndex, int slotIndex, float dt) {
  TrafficLaneData& lane =
      ActiveMapTrafficData()->RoadData[static_cast<std::size_t>(roadIndex)].Lanes[static_cast<std::size_t>(laneIndex)];
  AIVehicleLaneData& s = lane.ActiveAIVehicles[static_cast<std::size_t>(slotIndex)];
  VehicleTrafficData* car = CarOf(s);
  LaneBezierHandler* curve = lane.Bezier.get();
  const float length = LaneLength(lane);
  if (!car || !curve || !(length > 0)) return;
  AICarHandler* handler = car->CarHandler.get();

  if (s.CalculationMode <= 2 && handler) handler->TrafficAIUpdate();

  if (!car->IsOnRoad) {
    if (s.TimeUntilNextDistanceCheck > 0) {
      s.TimeUntilNextDistanceCheck -= dt;
    } else {
      engine::SceneObject* obj = car->VehicleObj.get();
      const float interval =
          UpdateAICalculationMode(s, lane, obj ? obj->transform()->position() : car->LastTargetPosition);
      if (s.CalculationMode <= 2) {
        s.TimeUntilNextDistanceCheck = interval;
      } else if (s.CalculationMode == 3) {
        // Too far away to be seen driving back, the car is simply returned to its slot and taken
        // out of physics. The distance timer stays run out, so the next check measures from the
        // slot's place on the lane and not from where the car stood.
        car->IsOnRoad = true;
        car->IsAllowedOffRoadMovement = false;
        if (handler) handler->ResetVehicle();
        if (engine::Rigidbody* body = car->VehicleRigidbody.get()) {
          body->SetIsKinematic(true);
          body->SetUseGravity(false);
        }
      }
    }
    // Only a car that drives back after its slot lets the slot run on.
    if (TrafficActionWhenHit != ActionWhenHit::SmartAIDynamicallyRejoin) return;
  }

  car->Speed = s.VehicleSpeed;
  // Taken before the level can change below. A slot that has just come near is placed by
  // ApplyDetailLevel in this step and aligned here from the next one on.
  const bool onCurve = s.CalculationMode <= 2;
  // Filled only when something below reads it: the alignment at levels 0 to 2, or a distance check
  // that is due. Other far slots are spared the curve evaluation.
  Vector3 point;
  if (onCurve || (car->IsOnRoad && s.TimeUntilNextDistanceCheck <= 0))
    point = curve->GetPosition(s.VehicleProgress, onCurve);

  if (car->IsOnRoad && s.TimeUntilNextDistanceCheck <= 0)
    s.TimeUntilNextDistanceCheck = UpdateAICalculationMode(s, lane, point);

  // The timer is set only for a slot waiting at a lane end. Otherwise it runs on below 0, and the
  // lane ahead is looked at in every step.
  if (s.TimeUntilNextProgressCheck <= 0) {
    const Blockage b = IsVehicleInProgress(lane, s.VehicleProgress, s.CalculationMode, 1);
    if (b == Blockage::None && s.VehicleProgress < 1) {
      // Speed is a share of full speed and grows by 1 per second. It may pass 1 by less than one
      // step: 0.99 with a step of 0.02 s gives 1.01.
      if (s.VehicleSpeed < 1) s.VehicleSpeed += dt;
    } else {
      if (s.CalculationMode <= 1 && b == Blockage::Player && s.TimeUntilHornCanBeUsedAgain <= 0) HonkAtPlayer(s, *car);
      // The wait spares only this look ahead; the join is still tried in every step. A slot
      // arriving with speed left does not wait, so it can enter the next lane without stopping.
      if (s.VehicleProgress >= 1 && s.VehicleSpeed <= 0) {
        static constexpr float kWaitAtEnd[4] = {0.1f, 0.25f, 0.5f, 1.5f};
        if (s.CalculationMode >= 0 && s.CalculationMode <= 3) s.TimeUntilNextProgressCheck = kWaitAtEnd[s.CalculationMode];
      } else if (s.VehicleProgress < 1) {
        // Blocked short of the end, the slot stops at once, with no braking phase.
        s.VehicleSpeed = 0;
      }
    }
    // Slots behind read this through GetTrafficBlockState, which is how a player's blockage
    // travels back along a queue.
    s.LastBlockageReason = b;
  }

  // A standing car keeps its last target and costs no ray.
  if (onCurve && s.VehicleSpeed > 0) AlignToRoad(*car, lane, s, point, dt, false);

  // On a 100 m lane at full speed, a step of 0.02 s adds 1 / 100 * 0.02 * 15 = 0.003, which is 0.3
  // m. What would go past the end is dropped.
  s.VehicleProgress = std::min(1.0f, s.VehicleProgress + s.VehicleSpeed / length * dt * kLaneSpeed);
  if (s.VehicleProgress >= 1) {
    s.VehicleProgress = 1;
    // After true the slot is gone from this list, and `s` names another slot or none, so nothing
    // below may run.
    if (ReachLaneEnd(roadIndex, laneIndex, slotIndex)) return;
  }
  AIVehicleLaneData& still = lane.ActiveAIVehicles[static_cast<std::size_t>(slotIndex)];
  still.TimeUntilNextProgressCheck -= dt;
  still.TimeUntilNextDistanceCheck -= dt;
  still.TimeUntilHornCanBeUsedAgain -= dt;
}

bool TrafficLaneManager::ReachLaneEnd(int roadIndex, int laneIndex, int slotIndex) {
  TrafficLaneData& lane =
      ActiveMapTrafficData()->RoadData[static_cast<std::size_t>(roadIndex)].Lanes[static_cast<std::size_t>(laneIndex)];
  AIVehicleLaneData& s = lane.ActiveAIVehicles[static_cast<std::size_t>(slotIndex)];
  const int joints = std::min(lane.JointLaneCount, static_cast<int>(lane.JointLanes.size()));
  if (joints < 1) {
    // A dead end: the car stays here for good.
    s.VehicleSpeed = 0;
    // Renewed in every step the car stands here, so the look ahead no longer runs for it. Its slot
    // stays on the lane and blocks those behind.
    s.TimeUntilNextProgressCheck = 10;
    return false;
  }
  // The successor is drawn only afterwards, so every one of them must be open. A single closed
  // road, blocked lane or invalid joint holds the car, even if the others are free.
  for (int k = 0; k < joints; ++k) {
    TrafficLaneData* next = GetLane(lane.JointLanes[static_cast<std::size_t>(k)]);
    const float nextLength = next ? LaneLength(*next) : 0.0f;
    if (!next || !(nextLength > 0) || !CanJoinLane(*next, s, DistanceBetweenVehicles / nextLength, true)) {
      s.VehicleSpeed = 0;
      // Far slots look ahead less often while they wait; levels 0 and 1 keep the timer they have.
      if (s.CalculationMode == 3) s.TimeUntilNextProgressCheck = 1;
      else if (s.CalculationMode == 2) s.TimeUntilNextProgressCheck = 0.5f;
      return false;
    }
  }
  TrafficLaneData* target = GetLane(lane.JointLanes[static_cast<std::size_t>(engine::Random::Range(0, joints))]);
  // Copied before the erase, which makes `s` invalid. Only the index, speed and level go along;
  // progress starts at 0 and the car's record is not touched.
  const AIVehicleLaneData moved(s.VehicleID, 0, s.VehicleSpeed, s.CalculationMode);
  // Off the old lane first: the new lane may be this one.
  lane.ActiveAIVehicles.erase(lane.ActiveAIVehicles.begin() + slotIndex);
  --lane.TotalActiveAIVehicles;
  target->ActiveAIVehicles.push_back(moved);
  ++target->TotalActiveAIVehicles;
  return true;
}

void TrafficLaneManager::HonkAtPlayer(AIVehicleLaneData& slot, VehicleTrafficData& car) {
  // Set even when there is no horn, so a silent car does not come back here in every step.
  slot.TimeUntilHornCanBeUsedAgain = engine::Random::Range(1.0f, 5.0f);
  const float pitch = engine::Random::Range(0.9f, 1.1f);
  if (engine::AudioSource* horn = car.HornAudio.get()) {
    horn->pitch = pitch;
    horn->Play();
  }
}

// --- Blockage and joining ---------------------------------------------------------------------
Blockage TrafficLaneManager::IsVehicleInProgress(TrafficLaneData& SelectedLane, float MinProgress, int CalculationMode,
                                                 float DistanceMultiplier) {
  const float length = LaneLength(SelectedLane);
  if (!(length > 0)) return Blockage::None;
  // With 10 m between vehicles, a 100 m lane and multiplier 1, a slot at 0.5 looks as far as 0.6.
  const float maxProgress = MinProgress + DistanceBetweenVehicles / length * DistanceMultiplier;
  const Blockage own = GetTrafficBlockState(SelectedLane, MinProgress, maxProgress);
  if (own != Blockage::None) return own;
  // Levels 2 and 3 look no farther than their own lane, so neither successor lanes nor the player
  // stop them here.
  if (CalculationMode >= 2 || TrafficMonitoredTransforms.empty()) return Blockage::None;

  // The same for every monitored transform, so asked once.
  const int joints = std::min(SelectedLane.JointLaneCount, static_cast<int>(SelectedLane.JointLanes.size()));
  if (maxProgress >= 1 && joints > 0) {
    for (int k = 0; k < joints; ++k) {
      TrafficLaneData* next = GetLane(SelectedLane.JointLanes[static_cast<std::size_t>(k)]);
      const float nextLength = next ? LaneLength(*next) : 0.0f;
      if (!next || !(nextLength > 0)) continue;
      // The first 10 m of the successor are checked in full, not just what is left of the distance
      // beyond this lane. The bound of -1 lets a slot at progress 0 count.
      const Blockage b = GetTrafficBlockState(*next, -1, DistanceBetweenVehicles / nextLength);
      if (b != Blockage::None) return b;
    }
  }
  if (CalculationMode == 0 && IsPlayerInBox(SelectedLane, MinProgress, maxProgress)) return Blockage::Player;
  return Blockage::None;
}

Blockage TrafficLaneManager::GetTrafficBlockState(TrafficLaneData& SelectedLane, float MinProgress, float MaxProgress) {
  for (const AIVehicleLaneData& slot : SelectedLane.ActiveAIVehicles) {
    // Strictly greater, so a slot asking from its own progress is not blocked by itself. The first
    // match in list order decides, which need not be the nearest.
    if (!(slot.VehicleProgress > MinProgress && slot.VehicleProgress < MaxProgress)) continue;
    if (!StopForOffRoadCars) {
      const VehicleTrafficData* car = CarOf(slot);
      if (!car || !car->IsOnRoad) continue;
    }
    // A slot held up by the player reports Player and not AI, so cars farther back in the queue
    // may honk too.
    return slot.LastBlockageReason == Blockage::Player ? Blockage::Player : Blockage::AI;
  }
  return Blockage::None;
}

bool TrafficLaneManager::IsPlayerInBox(TrafficLaneData& lane, float minProgress, float maxProgress) const {
  LaneBezierHandler* curve = lane.Bezier.get();
  if (!curve) return false;
  const Vector3 a = curve->GetPosition(minProgress, true);
  const Vector3 b = curve->GetPosition(maxProgress, true);
  const engine::Quaternion qa = curve->GetDirection(minProgress);
  const engine::Quaternion qb = curve->GetDirection(maxProgress);
  const Vector3 headA = Flat(qa * Vector3::forward), headB = Flat(qb * Vector3::forward);
  const Vector3 rightA = Flat(qa * Vector3::right), rightB = Flat(qb * Vector3::right);
  // True between the two edges, LaneWidth to the left and right of `p`. With 2 m, a target 1.5 m
  // to the right lies right of the left edge and left of the right one; at 3 m the second test
  // fails.
  auto within = [&](Vector3 p, Vector3 right, Vector3 target) {
    return Vector3::Dot(right, FlatDirection(p - right * LaneWidth, target)) >= 0 &&
           Vector3::Dot(right, FlatDirection(p + right * LaneWidth, target)) <= 0;
  };
  for (const auto& monitored : TrafficMonitoredTransforms) {
    const engine::Transform* t = monitored.get();
    if (!t) continue;
    const Vector3 target = t->position();
    const bool ahead = Vector3::Dot(headA, FlatDirection(a, target)) >= 0;
    const bool behind = Vector3::Dot(headB, FlatDirection(b, target)) <= 0;
    // The target must lie past the near end and short of the far one. Matching the strip at either
    // end is enough, because on a bend the two strips point different ways.
    if (ahead && behind && (within(a, rightA, target) || within(b, rightB, target))) return true;
  }
  return false;
}

// Slots of cars off their lanes count here too, whatever StopForOffRoadCars says.
bool TrafficLaneManager::LaneHoldsSlot(const TrafficLaneData& lane) const { return !lane.ActiveAIVehicles.empty(); }

bool TrafficLaneManager::CanJoinLane(TrafficLaneData& NewLane, AIVehicleLaneData& /*CurVehicleLaneData*/,
                                     float /*CarDistance*/, bool /*IsRoadChange*/) {
  MapTrafficData* map = ActiveMapTrafficData();
  if (!map || NewLane.RoadID < 0 || NewLane.RoadID >= static_cast<int>(map->RoadData.size())) return false;
  TrafficRoadData& road = map->RoadData[static_cast<std::size_t>(NewLane.RoadID)];
  if (road.RoadClosed) return false;
  // Level 0 asks for the full test, so a player standing at the start of the road keeps cars out
  // as well.
  if (road.IntersectionID < 0) return IsVehicleInProgress(NewLane, -kJustJoined, 0, 1) == Blockage::None;

  // An intersection piece's start must be free too, or two cars would take one place.
  const float length = LaneLength(NewLane);
  if (!(length > 0)) return false;
  // The lower bound lies just under 0 because the comparison is strict; from 0 itself, a slot that
  // has just joined would be missed.
  if (GetTrafficBlockState(NewLane, -kJustJoined, -kJustJoined + DistanceBetweenVehicles / length) != Blockage::None)
    return false;
  // Such a lane enters only when the other lanes of this road are empty, apart from those marked
  // as not to be waited for.
  if (NewLane.WaitForClearIntersection) {
    for (const TrafficLaneData& other : road.Lanes)
      if (&other != &NewLane && !other.DontWaitForThisLane && LaneHoldsSlot(other)) return false;
    return true;
  }
  if (NewLane.DontWaitForThisLane) return true;
  // The reverse rule: other lanes keep out while a waiting lane is occupied, so the two do not
  // cross at the same time.
  for (const TrafficLaneData& other : road.Lanes)
    if (other.WaitForClearIntersection && LaneHoldsSlot(other)) return false;
  return true;
}

// --- Detail levels ----------------------------------------------------------------------------
float TrafficLaneManager::NearestMonitoredSqr(Vector3 position) const {
  // With no living transform the distance stays at its maximum, which puts the car at level 3.
  float best = std::numeric_limits<float>::max();
  for (const auto& monitored : TrafficMonitoredTransforms)
    if (const engine::Transform* t = monitored.get()) best = std::min(best, (t->position() - position).sqrMagnitude());
  return best;
}

void TrafficLaneManager::CountLevelChange(int from, int to) {
  int* counters[4] = {&CalcMode0Count, &CalcMode1Count, &CalcMode2Count, &CalcMode3Count};
  // A new slot comes from level 4, which has no counter, so it is only added. The first three
  // counters feed the ray budget.
  if (from >= 0 && from <= 3) --*counters[from];
  if (to >= 0 && to <= 3) ++*counters[to];
}

float TrafficLaneManager::UpdateAICalculationMode(AIVehicleLaneData& LaneData, TrafficLaneData& CurLane,
                                                  Vector3 Position) {
  const float d2 = NearestMonitoredSqr(Position);
  // The limits are squared metres: about 32, 141 and 200 m. On the lowest tier they shrink to
  // about 18, 82 and 115 m.
  const float k = CachedGraphicsTier == 0 ? 0.333f : 1.0f;
  const int level = d2 >= 40000 * k ? 3 : d2 >= 20000 * k ? 2 : d2 >= 1000 * k ? 1 : 0;
  VehicleTrafficData* car = CarOf(LaneData);
  const bool onRoad = !car || car->IsOnRoad;
  if (level != LaneData.CalculationMode) {
    CountLevelChange(LaneData.CalculationMode, level);
    LaneData.CalculationMode = level;
    if (car) ApplyDetailLevel(*car, CurLane, LaneData, level, Position);
  } else if (level == 2 && onRoad && car) {
    // A step of 1 s makes the smoothing factor 1, so height and heading reach their goal at once.
    AlignToRoad(*car, CurLane, LaneData, Position, 1, false);
  }
  // The interval bounds how far a slot can get between checks. At 15 m per second that is 7.5 m at
  // level 3 but 75 m at level 0, so a car may stay at the costly level for a while after the
  // player has gone.
  switch (level) {
    case 3: return 0.5f;
    case 2: return onRoad ? 0.2f : 3.0f;
    case 1: return onRoad ? 0.05f : 3.0f;
    default: return 5.0f;
  }
}

void TrafficLaneManager::ApplyDetailLevel(VehicleTrafficData& car, TrafficLaneData& lane, AIVehicleLaneData& slot,
                                          int level, Vector3 position) {
  engine::SceneObject* obj = car.VehicleObj.get();
  if (!obj) return;
  // Added before `body` is read, so a new body gets this level's settings too.
  if (level == 2 && TrafficActionWhenFar == ActionWhenFar::DisableGameObject && !car.VehicleRigidbody)
    car.VehicleRigidbody = obj->AddComponent<engine::Rigidbody>();
  engine::Rigidbody* body = car.VehicleRigidbody.get();
  AICarHandler* handler = car.CarHandler.get();
  auto setWheels = [&](bool on) {
    if (handler) handler->SetWheelCollidersActive(on);
  };
  auto rails = [&](bool collisions, engine::RigidbodyInterpolation interpolation) {
    if (body) {
      body->SetInterpolation(interpolation);
      body->SetIsKinematic(true);
      body->SetUseGravity(false);
      body->SetDetectCollisions(collisions);
    }
    setWheels(false);
  };
  auto physical = [&]() {
    if (body) {
      body->SetIsKinematic(false);
      body->SetUseGravity(true);
      body->SetDetectCollisions(true);
    }
    setWheels(true);
  };
  // The forced ray and the step of 1 s put the car on the ground without easing. The position is
  // written here as well, so the car does not wait for the next placement step.
  auto placeNow = [&]() {
    AlignToRoad(car, lane, slot, position, 1, true);
    obj->transform()->SetPosition(car.LastTargetPosition);
  };

  if (level == 3) {
    rails(false, engine::RigidbodyInterpolation::None);
    if (TrafficActionWhenFar == ActionWhenFar::MoveInactiveUnderground) {
      obj->transform()->SetPosition(DespawnCarPosition);
      // The body is moved along with the transform so that both agree on the parking place.
      if (body) body->SetPosition(DespawnCarPosition);
    }
    return;
  }
  // A car off its lane stays a physics car at levels 0 to 2; level 3 above is what takes it out of
  // physics.
  if (!car.IsOnRoad) {
    if (level == 0 && body) body->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
    physical();
    return;
  }
  // The jump comes before interpolation is switched on, and in the other branch after it is
  // switched off. Otherwise the body could be drawn sliding in from its parking place.
  if (level == 0) {
    placeNow();
    rails(true, engine::RigidbodyInterpolation::Interpolate);
  } else {
    rails(level == 1, engine::RigidbodyInterpolation::None);
    placeNow();
  }
}

// --- Placement on the road --------------------------------------------------------------------
void TrafficLaneManager::AlignToRoad(VehicleTrafficData& CurCarData, TrafficLaneData& CurLane,
                                     AIVehicleLaneData& CurVehicleLaneData, Vector3 WantedVehiclePosition,
                                     float DeltaTime, bool ForceRaycast) {
  engine::SceneObject* obj = CurCarData.VehicleObj.get();
  if (!obj) return;
  engine::Transform* t = obj->transform();
  const int level = CurVehicleLaneData.CalculationMode;
  // Share of the remaining gap closed in this call: 0.2 for a step of 0.02 s, and all of it from
  // 0.1 s up.
  const float k = Mathf::Clamp01(DeltaTime * 10);
  const float yawBefore = t->eulerAngles().y;
  // Shortest signed turn towards the lane's direction: from 350 to 10 degrees it is +20, and with
  // a share of 0.2 the new yaw is 354.
  float turn = 0;
  if (level <= 2)
    if (LaneBezierHandler* curve = CurLane.Bezier.get())
      turn = Mathf::DeltaAngle(yawBefore, curve->GetDirection(CurVehicleLaneData.VehicleProgress).eulerAngles().y);

  float y = WantedVehiclePosition.y;
  bool cast = false;
  if (!NeverRaycast) {
    CurCarData.LastYBezierPos = WantedVehiclePosition.y;
    // Grows by the step time with each call that hits no ground. At an even step, level 0 thus
    // casts at most in every second call and level 2 in every fourth.
    const float since = CurCarData.TimeSinceLastValidRaycast;
    // A forced ray ignores the budget but still counts. Otherwise level 0 may use twice the
    // budget, so with 5 rays it casts while fewer than 10 are spent. A car left without a hit for
    // more than 5 or 6 steps casts in any case, so none is starved.
    if (ForceRaycast) cast = true;
    else if (OnlyRaycastWhenActivated || since < static_cast<float>(level + 1) * DeltaTime) cast = false;
    else
      cast = RaycastsThisFrame < MaxRaycastsPerFrame || (level == 0 && RaycastsThisFrame < 2 * MaxRaycastsPerFrame) ||
             since > (RaycastsThisFrame == 0 ? 5.0f : 6.0f) * DeltaTime;
  }
  bool hit = false;
  Vector3 up = CurCarData.RaycastUpVector;
  if (cast) {
    ++RaycastsThisFrame;
    engine::RaycastHit ground;
    if (engine::Physics::Raycast(WantedVehiclePosition + Vector3(0, kRayHeight, 0), Vector3::down, ground, kRayLength,
                                 RoadLayer)) {
      hit = true;
      up = ground.normal;
      // Eased towards the ground to hide bumps between hits: from 2 m to ground at 3 m with share
      // 0.2 gives 2.2 m.
      y = ForceRaycast ? ground.point.y : CurCarData.LastYPoint + (ground.point.y - CurCarData.LastYPoint) * k;
      CurCarData.TimeSinceLastValidRaycast = 0;
      CurCarData.RaycastUpVector = ground.normal;
      CurCarData.LastYPoint = y;
      CurCarData.RaycastYPoint = ground.point.y;
    }
  }
  if (!hit) {
    CurCarData.TimeSinceLastValidRaycast += DeltaTime;
    up = CurCarData.RaycastUpVector;
    // Without a hit the height goes on easing towards the last ground found, from 2.2 m to 2.36 m
    // in the same example.
    CurCarData.LastYPoint += (CurCarData.RaycastYPoint - CurCarData.LastYPoint) * k;
    y = CurCarData.LastYPoint;
  }

  // Off its lane a car keeps the rotation it has; only its target position is still updated.
  if (CurCarData.IsOnRoad) {
    if (ForceRaycast && NeverRaycast) up = Vector3::up;
    if (up.sqrMagnitude() < 1e-10f) up = Vector3::up;
    // Up along the road's normal, then turned about it to the new yaw.
    const float yaw = (yawBefore + k * turn) * Mathf::Deg2Rad;
    Vector3 forward = Vector3::ProjectOnPlane(Vector3(Mathf::Sin(yaw), 0, Mathf::Cos(yaw)), up);
    // Happens when the heading runs along the normal and nothing is left after the projection; a
    // rotation needs some forward vector.
    if (forward.sqrMagnitude() < 1e-10f) forward = t->forward();
    t->SetRotation(engine::Quaternion::LookRotation(forward, up.normalized()));
  }
  if (level == 0) {
    // One turn per second at full speed, 7.2 degrees in a step of 0.02 s. It is for show only and
    // does not follow the wheel size.
    const float spin = DeltaTime * 360 * CurVehicleLaneData.VehicleSpeed;
    for (const auto& wheel : CurCarData.Wheels)
      if (engine::Transform* w = wheel.get()) w->Rotate(Vector3::right, spin, engine::Space::Self);
  }
  // The height comes from the ground, the rest from the caller. The car itself is not moved here:
  // PlacementStep or ApplyDetailLevel copies this target to the transform.
  CurCarData.LastTargetPosition = Vector3(WantedVehiclePosition.x, y, WantedVehiclePosition.z);
}
