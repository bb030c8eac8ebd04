/*
 * Keeps the traffic's lists in step: the active network, the monitored transforms with their
 * count, the spark pool, and the cars with their lane slots. A map must be chosen before anything
 * can spawn, because lanes are looked up in the active network. Spawning appends a record to
 * CarObjects and puts a slot holding its index on a lane; CarOf later leads from the slot back to
 * the record. Records are therefore not taken out one by one: despawning gives up the whole list
 * and empties the lanes, then destroys the objects over several frames.
 */
#include "game/world/TrafficLaneManager.h"

#include <algorithm>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderWorld.h"
#include "game/world/AICarHandler.h"
#include "game/world/LaneBezierHandler.h"
#include "game/world/VehicleRefData.h"

using engine::Vector3;

namespace {
constexpr const char* kTag = "world";
constexpr int kSparkCount = 5;
// Spawned masses are authored for a 6 t reference and scaled to the player's.
constexpr float kReferenceMass = 6000;
// Monitored transforms closer than this to a spawn place keep the car from appearing there.
constexpr float kSpawnClearance = 100;
// The despawn sequence waits a frame after every this many cars.
constexpr int kDespawnBatch = 20;
}  // namespace

engine::Ref<TrafficLaneManager> TrafficLaneManager::Instance;

void TrafficLaneManager::Awake() {
  // A later manager leaves the first one in place but still builds its own spark pool below.
  if (!Instance) Instance = this;
  CachedGraphicsTier = engine::QualitySettings::graphicsTier();
  SparkPool.clear();
  if (engine::SceneObject* spark = HitParticle.get()) {
    for (int i = 0; i < kSparkCount; ++i)
      SparkPool.emplace_back(scene().Instantiate(spark, Vector3::zero, engine::Quaternion::identity));
  } else {
    engine::Log::Warning(kTag, name() + ": no HitParticle, collisions make no sparks");
  }
}

// The pointer leads into TrafficData, so it holds only until that vector changes. Null means that
// there is no network to work on, and callers have to test for it.
MapTrafficData* TrafficLaneManager::ActiveMapTrafficData() {
  if (CachedActiveMap < 0 || CachedActiveMap >= static_cast<int>(TrafficData.size())) return nullptr;
  return &TrafficData[static_cast<std::size_t>(CachedActiveMap)];
}

// Cars and slots are not touched here. DespawnAllTraffic empties only the lanes of the network
// active at the time, so it has to run before the switch; after an unknown id it does nothing.
void TrafficLaneManager::SetActiveMap(int MapID) {
  if (MapID < 0 || MapID >= static_cast<int>(TrafficData.size())) {
    engine::Log::Warning(kTag, "no road network for map " + std::to_string(MapID) + "; no traffic there");
    CachedActiveMap = -1;
    return;
  }
  CachedActiveMap = MapID;
  ResetAllClosedRoads();
}

void TrafficLaneManager::ResetAllClosedRoads() {
  if (MapTrafficData* map = ActiveMapTrafficData())
    for (TrafficRoadData& road : map->RoadData) road.RoadClosed = false;
}

// CanJoinLane turns newcomers away from a closed road, while slots already on it drive on. An id
// outside the network is ignored.
void TrafficLaneManager::CloseRoad(int RoadID) {
  MapTrafficData* map = ActiveMapTrafficData();
  if (map && RoadID >= 0 && RoadID < static_cast<int>(map->RoadData.size())) map->RoadData[RoadID].RoadClosed = true;
}

// Several roads may share one intersection id, and all of them close. Ordinary roads carry a
// negative id, so a negative argument would close those with the same value.
void TrafficLaneManager::CloseIntersection(int IntersectionID) {
  if (MapTrafficData* map = ActiveMapTrafficData())
    for (TrafficRoadData& road : map->RoadData)
      if (road.IntersectionID == IntersectionID) road.RoadClosed = true;
}

// --- Monitored transforms ---------------------------------------------------------------------
void TrafficLaneManager::ClearMonitoredTransforms() {
  TrafficMonitoredTransforms.clear();
  CachedTrafficMonitoredTransformCount = 0;
}

// The count is kept by hand beside the list and CanRun reads it, so entries must come and go
// through these methods.
void TrafficLaneManager::AddMonitoredTransform(engine::Transform* InTransform) {
  if (!InTransform) return;
  TrafficMonitoredTransforms.emplace_back(InTransform);
  ++CachedTrafficMonitoredTransformCount;
}

void TrafficLaneManager::RemoveMonitoredTransform(engine::Transform* InTransform) {
  // From the back, since an erase shifts only the entries behind it, which are already checked. A
  // null argument takes out the entries whose reference is empty.
  for (std::size_t i = TrafficMonitoredTransforms.size(); i-- > 0;) {
    if (TrafficMonitoredTransforms[i].get() != InTransform) continue;
    TrafficMonitoredTransforms.erase(TrafficMonitoredTransforms.begin() + static_cast<std::ptrdiff_t>(i));
    --CachedTrafficMonitoredTransformCount;
  }
}

// --- Sparks -----------------------------------------------------------------------------------
void TrafficLaneManager::ActivateSparkAt(Vector3 InPos) {
  if (SparkPool.empty()) return;
  // SparkID is public, so it is brought into range before it serves as an index.
  if (SparkID < 0 || SparkID >= static_cast<int>(SparkPool.size())) SparkID = 0;
  SparkData& spark = SparkPool[static_cast<std::size_t>(SparkID)];
  if (engine::SceneObject* obj = spark.Obj.get()) obj->transform()->SetPosition(InPos);
  if (engine::ParticleSystem* particle = spark.Particle.get()) particle->Play(true);
  // After 4 comes 0: a sixth spark takes the first one's object again, even if that one is still
  // playing.
  SparkID = SparkID >= kSparkCount - 1 ? 0 : SparkID + 1;
}

// Joints are authored indices and may lead nowhere. On null, ReachLaneEnd holds the car back,
// while the look ahead in IsVehicleInProgress skips the entry.
TrafficLaneData* TrafficLaneManager::GetLane(const JointLaneData& LaneData) {
  MapTrafficData* map = ActiveMapTrafficData();
  if (!map || LaneData.RoadID < 0 || LaneData.RoadID >= static_cast<int>(map->RoadData.size())) return nullptr;
  TrafficRoadData& road = map->RoadData[static_cast<std::size_t>(LaneData.RoadID)];
  if (LaneData.LaneID < 0 || LaneData.LaneID >= static_cast<int>(road.Lanes.size())) return nullptr;
  return &road.Lanes[static_cast<std::size_t>(LaneData.LaneID)];
}

VehicleTrafficData* TrafficLaneManager::CarOf(const AIVehicleLaneData& slot) const {
  if (slot.VehicleID < 0 || slot.VehicleID >= static_cast<int>(CarObjects.size())) return nullptr;
  return CarObjects[static_cast<std::size_t>(slot.VehicleID)].get();
}

// --- Spawning ---------------------------------------------------------------------------------
void TrafficLaneManager::SpawnRandomTrafficVehicle(int ForceRoad, int ForceLane) {
  // Each return before the slot is added leaves the lists and counts as they were, so a failed
  // attempt can simply be repeated. The caller can tell success by TotalAIVehicles.
  MapTrafficData* map = ActiveMapTrafficData();
  if (!map || map->RoadCount < 1) return;
  const int roadCount = std::min(map->RoadCount, static_cast<int>(map->RoadData.size()));
  const int roadIndex = ForceRoad < 0 ? engine::Random::Range(0, roadCount) : ForceRoad;
  if (roadIndex < 0 || roadIndex >= static_cast<int>(map->RoadData.size())) return;
  TrafficRoadData& road = map->RoadData[static_cast<std::size_t>(roadIndex)];
  // Roads with an id from 0 up belong to an intersection; cars reach them by driving on from
  // another lane.
  if (road.IntersectionID >= 0) return;
  const int laneCount = std::min(road.LaneCount, static_cast<int>(road.Lanes.size()));
  if (laneCount < 1) return;
  const int laneIndex = ForceLane < 0 ? engine::Random::Range(0, laneCount) : ForceLane;
  if (laneIndex < 0 || laneIndex >= static_cast<int>(road.Lanes.size())) return;
  TrafficLaneData& lane = road.Lanes[static_cast<std::size_t>(laneIndex)];
  LaneBezierHandler* curve = lane.Bezier.get();
  if (!curve) {
    engine::Log::Warning(kTag, "road " + std::to_string(roadIndex) + " lane " + std::to_string(laneIndex) +
                                   " has no curve; no car spawned");
    return;
  }
  const float progress = engine::Random::Range(0.0f, 1.0f);
  const float length = curve->GetLength(10, false);
  if (!(length > 0)) return;

  // The free stretch reaches one vehicle distance to both sides. With 10 m on a 100 m lane and
  // progress 0.5 it starts at 0.4 and, doubled, ends at 0.6. Level 0 asks for the full test, with
  // successor lanes and monitored transforms.
  if (IsVehicleInProgress(lane, progress - DistanceBetweenVehicles / length, 0, 2) != BlockageType::None) return;
  // Measured from where the car would appear, not from the lane's start.
  const Vector3 spawnPoint = curve->GetPosition(progress, true);
  for (const auto& monitored : TrafficMonitoredTransforms)
    if (engine::Transform* t = monitored.get(); t && Vector3::Distance(t->position(), spawnPoint) < kSpawnClearance)
      return;

  if (CarTemplates.empty()) {
    engine::Log::Warning(kTag, name() + ": no car templates; no car spawned");
    return;
  }
  const VehicleTrafficData& chosen = CarTemplates[static_cast<std::size_t>(
      engine::Random::Range(0, static_cast<int>(CarTemplates.size())))];
  engine::SceneObject* templateObj = chosen.VehicleObj.get();
  if (!templateObj) {
    engine::Log::Warning(kTag, name() + ": a car template is missing; no car spawned");
    return;
  }

  // The index the record will get in CarObjects; nothing may be added to that list before the
  // push_back below.
  const int id = static_cast<int>(CarObjects.size());
  // Full speed, and level 4, which is none of the real levels 0 to 3. The classification at the
  // end thus sees a change, sets the car up for its level and takes nothing off the level
  // counters.
  lane.ActiveAIVehicles.emplace_back(id, progress, 1.0f, 4);
  ++lane.TotalActiveAIVehicles;
  ++TotalAIVehicles;

  engine::SceneObject* car = scene().Instantiate(templateObj, curve->GetPoint(0), curve->CachedDir[0]);
  std::shared_ptr<VehicleTrafficData> record = MakeCarRecord(car);
  // Must come before the classification, which finds the car through this list.
  CarObjects.push_back(record);
  if (engine::Rigidbody* body = record->VehicleRigidbody.get()) {
    body->SetDetectCollisions(false);
    // A template of 1500 kg with an average player of 1000 kg ends at 1500 * 1000 / 6000 = 250 kg.
    body->SetMass(body->mass() * AveragePlayerMass / kReferenceMass);
  }
  // Set up before the classification, which already calls the handler to switch its wheel
  // colliders.
  if (AICarHandler* handler = record->CarHandler.get()) {
    VehicleRefData* parts = car->GetComponent<VehicleRefData>();
    handler->Setup(record->VehicleRigidbody.get(), record, parts ? parts->HazardLightsOff.get() : nullptr,
                   parts ? parts->HazardLightsOn.get() : nullptr);
  }
  // The interval is not kept: the first movement step classifies the slot again.
  UpdateAICalculationMode(lane.ActiveAIVehicles.back(), lane, curve->GetPoint(0));
}

// A car without parts still gets a record, so the index in its slot stays right and the slot can
// move along the lane.
std::shared_ptr<VehicleTrafficData> TrafficLaneManager::MakeCarRecord(engine::SceneObject* car) {
  VehicleRefData* parts = car->GetComponent<VehicleRefData>();
  if (!parts) {
    engine::Log::Warning(kTag, car->name() + ": no VehicleRefData; the car has no parts to drive");
    return std::make_shared<VehicleTrafficData>(car, std::vector<engine::Ref<engine::Transform>>{}, nullptr, nullptr,
                                                nullptr);
  }
  if (!parts->HornAudio) engine::Log::Warning(kTag, car->name() + ": no horn; it stays silent");
  if (!parts->Rigidbody) engine::Log::Warning(kTag, car->name() + ": no rigid body; its mass is not scaled");
  if (!parts->CarHandlerScript) engine::Log::Warning(kTag, car->name() + ": no car handler; hits are ignored");
  if (!parts->HazardLightsOff || !parts->HazardLightsOn)
    engine::Log::Warning(kTag, car->name() + ": hazard lights missing; they do not show");
  return std::make_shared<VehicleTrafficData>(car, parts->Wheels, parts->HornAudio.get(), parts->Rigidbody.get(),
                                              parts->CarHandlerScript.get());
}

// --- Despawning -------------------------------------------------------------------------------
void TrafficLaneManager::DespawnAllTraffic() {
  if (TotalAIVehicles < 1 || !ActiveMapTrafficData()) return;
  // The sequence takes over the records. Cars spawned while it waits land in a fresh list, with
  // indices from 0 again, and are not destroyed by it.
  StartRoutine(DespawnSequence(std::move(CarObjects)));
  CarObjects.clear();
}

engine::Routine TrafficLaneManager::DespawnSequence(std::vector<std::shared_ptr<VehicleTrafficData>> cars) {
  // Zero stops both passes at CanRun. The lanes are emptied before the first object is destroyed,
  // so none of their slots leads to a dead car.
  TotalAIVehicles = 0;
  CalcMode0Count = CalcMode1Count = CalcMode2Count = CalcMode3Count = 0;
  if (MapTrafficData* map = ActiveMapTrafficData()) {
    for (TrafficRoadData& road : map->RoadData) {
      for (TrafficLaneData& lane : road.Lanes) {
        lane.ActiveAIVehicles.clear();
        lane.TotalActiveAIVehicles = 0;
        lane.TotalInactiveAIVehicles = 0;
      }
    }
  }
  for (std::size_t i = 0; i < cars.size(); ++i) {
    if (engine::SceneObject* obj = cars[i] ? cars[i]->VehicleObj.get() : nullptr) scene().Destroy(obj);
    // The index starts at 0, so the first pause follows the first car: 45 cars pause after the
    // 1st, 21st and 41st.
    if (i % kDespawnBatch == 0) co_await engine::Wait::NextFrame();
  }
}
