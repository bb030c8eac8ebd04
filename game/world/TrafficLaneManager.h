#pragma once
// TrafficLaneManager: the AI road traffic of the active map. Every car owns a slot on one lane of
// the map's network; the manager moves the slots along their lane curves, stops them behind
// other slots and in front of the player, hands them to a successor lane at the lane end and
// places each car kinematically on its slot (on the road found by downward rays, facing along
// the lane). A car's cost follows its detail level (0 near to 3 far) by its distance to the
// nearest monitored transform. It also spawns cars at free places, despawns them over several
// frames and owns five pooled collision sparks. A hit car leaves its lane and is driven by its
// AICarHandler; its slot stays here.
//
// Passes: the per-frame pass (Update) and the physics-step pass (FixedUpdate) each run the
// movement and the placement of the roads when the mode settings pick them; the physics-step
// pass always drives the cars that are off their lanes.

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "game/world/TrafficEnums.h"
#include "game/world/TrafficNetwork.h"
#include "game/world/VehicleTrafficData.h"

namespace engine {
class AudioClip;
class AudioSource;
class Material;
class SceneObject;
class Transform;
}  // namespace engine

class TrafficLaneManager : public engine::Behaviour {
  ENGINE_COMPONENT(TrafficLaneManager)

 public:
  using ActionWhenHit = TrafficHitAction;
  using ActionWhenFar = TrafficFarAction;
  using UpdateModes = TrafficUpdateMode;
  using BlockageType = TrafficBlockage;

  /// The first manager created.
  static engine::Ref<TrafficLaneManager> Instance;

  // --- Settings (scene data) ----------------------------------------------------------------
  ActionWhenHit TrafficActionWhenHit = ActionWhenHit::NothingIgnoreCollisions;
  ActionWhenFar TrafficActionWhenFar = ActionWhenFar::MoveInactiveUnderground;
  UpdateModes UpdateMovementOn = UpdateModes::Update;      ///< pass that places the cars
  UpdateModes UpdateCalculationsOn = UpdateModes::Update;  ///< pass that moves the slots
  float DistanceBetweenVehicles = 10;  ///< m of free space a slot needs ahead (measured length)
  float AveragePlayerMass = 1000;      ///< kg; spawned masses scale by it over 6000
  bool StopForOffRoadCars = true;      ///< slots of cars off their lanes still block
  bool ShortRoadOptimization = false;  ///< placement ends a lane at its first far slot
  bool OnlyRaycastWhenActivated = false;  ///< only forced ground rays
  bool NeverRaycast = false;
  std::vector<MapTrafficData> TrafficData;     ///< one network per map; index = map id
  std::vector<VehicleTrafficData> CarTemplates;  ///< only VehicleObj (the template) is used
  int RoadLayer = 0;      ///< layer mask hit by the ground rays
  int ObstacleLayer = 0;  ///< layer mask seen by the probes of cars off their lanes
  engine::Ref<engine::SceneObject> HitParticle;  ///< template of the collision spark
  engine::Ref<engine::AudioSource> HitSource;    ///< plays collision sounds
  std::shared_ptr<engine::AudioClip> BigHitSound;
  std::shared_ptr<engine::AudioClip> SmallHitSound;
  std::shared_ptr<engine::Material> BurntMaterial;  ///< body of a destroyed car
  engine::Ref<engine::SceneObject> SmokeParticlesTemplate;
  engine::Ref<engine::SceneObject> FireParticlesTemplate;
  engine::Ref<engine::SceneObject> ExplosionParticlesTemplate;
  engine::Vector3 DespawnCarPosition{0, -10000, 0};  ///< parking place of far cars
  float LaneWidth = 2;  ///< m, half width of the box in which the player blocks a car
  // Authored, not used by the traffic.
  int PlayerLayer = 0;
  int AILayer = 0;
  bool EditorDebugMode = false;
  int MapCount() const { return static_cast<int>(TrafficData.size()); }

  // --- Run-time state -----------------------------------------------------------------------
  /// Every spawned car; a slot's VehicleID indexes this list.
  std::vector<std::shared_ptr<VehicleTrafficData>> CarObjects;
  /// Spawned cars; the level entry spawns until it reaches its target.
  int TotalAIVehicles = 0;
  std::vector<SparkData> SparkPool;
  int SparkID = 0;
  int CachedGraphicsTier = 0;  ///< the engine's graphics tier when created; 0 the lowest
  int CachedActiveMap = -1;    ///< -1 until a map is chosen
  /// Positions around which the traffic is simulated (duplicates allowed).
  std::vector<engine::Ref<engine::Transform>> TrafficMonitoredTransforms;
  int CachedTrafficMonitoredTransformCount = 0;
  int CalcMode0Count = 0;
  int CalcMode1Count = 0;
  int CalcMode2Count = 0;
  int CalcMode3Count = 0;
  int RaycastsThisFrame = 0;
  int MaxRaycastsPerFrame = 0;

  TrafficLaneManager() = default;

  /// The active network; null until a map is chosen.
  MapTrafficData* ActiveMapTrafficData();

  // Virtual so tests can stand in for the traffic.
  /// Chooses network `MapID` and reopens its roads.
  virtual void SetActiveMap(int MapID);
  /// Starts the despawn sequence when cars exist and a map is active.
  virtual void DespawnAllTraffic();
  virtual void ClearMonitoredTransforms();
  /// Appends (duplicates allowed); null is ignored.
  virtual void AddMonitoredTransform(engine::Transform* InTransform);
  /// Removes every entry of the transform.
  virtual void RemoveMonitoredTransform(engine::Transform* InTransform);
  /// One spawn attempt (-1: a random road or lane).
  virtual void SpawnRandomTrafficVehicle(int ForceRoad, int ForceLane);

  void ResetAllClosedRoads();
  void CloseRoad(int RoadID);
  void CloseIntersection(int IntersectionID);
  /// Plays the next pooled spark at `InPos`.
  void ActivateSparkAt(engine::Vector3 InPos);
  std::vector<std::shared_ptr<VehicleTrafficData>>& GetCarData() { return CarObjects; }
  /// Lane LaneID of road RoadID of the active network; null when there is none.
  TrafficLaneData* GetLane(const JointLaneData& LaneData);

  /// What blocks a slot at MinProgress within DistanceBetweenVehicles times DistanceMultiplier.
  BlockageType IsVehicleInProgress(TrafficLaneData& SelectedLane, float MinProgress, int CalculationMode,
                                   float DistanceMultiplier);
  /// The first slot strictly between the bounds (see the .cpp).
  BlockageType GetTrafficBlockState(TrafficLaneData& SelectedLane, float MinProgress, float MaxProgress);
  bool CanJoinLane(TrafficLaneData& NewLane, AIVehicleLaneData& CurVehicleLaneData, float CarDistance,
                   bool IsRoadChange);
  /// Reclassifies a car by its distance from `Position`; returns the seconds to the next check.
  float UpdateAICalculationMode(AIVehicleLaneData& LaneData, TrafficLaneData& CurLane, engine::Vector3 Position);
  /// Sets a car's road height and heading at `WantedVehiclePosition` (see the .cpp).
  void AlignToRoad(VehicleTrafficData& CurCarData, TrafficLaneData& CurLane, AIVehicleLaneData& CurVehicleLaneData,
                   engine::Vector3 WantedVehiclePosition, float DeltaTime, bool ForceRaycast);

  static engine::Vector2 GetVector2NoY(engine::Vector3 Input) { return {Input.x, Input.z}; }
  static engine::Vector3 GetVector3CustomY(engine::Vector2 Input, float CustomY) { return {Input.x, CustomY, Input.y}; }

 protected:
  void Awake() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  bool CanRun() const;
  void MovementStep(int roadIndex, float deltaTime);
  void MoveSlot(int roadIndex, int laneIndex, int slotIndex, float deltaTime);
  /// True when the slot left the lane.
  bool ReachLaneEnd(int roadIndex, int laneIndex, int slotIndex);
  /// False when the physics-step version met a car without a rigid body (the pass ends).
  bool PlacementStep(int roadIndex, bool physicsStep);
  void FixedDriveStep(int roadIndex);
  bool IsPlayerInBox(TrafficLaneData& lane, float minProgress, float maxProgress) const;
  bool LaneHoldsSlot(const TrafficLaneData& lane) const;
  void HonkAtPlayer(AIVehicleLaneData& slot, VehicleTrafficData& car);
  void ApplyDetailLevel(VehicleTrafficData& car, TrafficLaneData& lane, AIVehicleLaneData& slot, int level,
                        engine::Vector3 position);
  void CountLevelChange(int from, int to);
  float NearestMonitoredSqr(engine::Vector3 position) const;
  VehicleTrafficData* CarOf(const AIVehicleLaneData& slot) const;
  engine::Routine DespawnSequence(std::vector<std::shared_ptr<VehicleTrafficData>> cars);
  /// Builds the record of a new car from its template's parts (missing parts skipped with a warning).
  std::shared_ptr<VehicleTrafficData> MakeCarRecord(engine::SceneObject* car);
};
