#pragma once
// The traffic's small enumerations. TrafficLaneManager nests them under its own names
// (TrafficLaneManager::ActionWhenHit...); they live here so that the records and the car handler
// can hold them without the manager's header.

/// What a traffic car does when it is hit.
enum class TrafficHitAction {
  NothingIgnoreCollisions = 0,   ///< it stays on its lane
  StopBecomePhysical = 1,        ///< it becomes a physics car with hazard lights and stays put
  SmartAIDynamicallyRejoin = 2,  ///< it becomes a physics car that drives back after its slot
};

/// What happens to a car in the farthest detail level.
enum class TrafficFarAction {
  MoveInactiveUnderground = 0,  ///< parked at the manager's DespawnCarPosition
  DisableGameObject = 1,        ///< left where it is, frozen
};

/// The pass a piece of traffic work runs in.
enum class TrafficUpdateMode {
  Update = 0,       ///< the per-frame pass
  FixedUpdate = 1,  ///< the physics-step pass
};

/// Why a lane slot stopped.
enum class TrafficBlockage { Player = 0, AI = 1, PlayerSiren = 2, None = 3 };
