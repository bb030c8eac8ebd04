#pragma once
// AICarHandler: on every traffic car. While the car rides its lane (TrafficLaneManager) it only
// keeps the damage state and the hazard lights. A hit plays sparks and a sound, damages the car,
// takes it off its lane as the manager's TrafficActionWhenHit says and reports player hits to the
// vehicle manager. Under SmartAIDynamicallyRejoin the car then drives itself on its wheel
// colliders (their own tyre friction): it builds paths over the navigation mesh towards its lane
// slot, which keeps moving, again and again, steers and throttles along them around obstacles
// seen by sphere probes, and goes back on its lane when a navigation query fails (or the manager
// finds it far away). Damage shows as smoke, fire and at last an explosion with burnt paint.
//
// The manager calls TrafficAIUpdate in its movement pass and TrafficAIFixedUpdate in the physics
// step; Time::deltaTime() is the pass's own time step in both.

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector3.h"
#include "game/world/AICarRecords.h"

namespace engine {
class AudioSource;
class Collision;
class Material;
class Renderer;
class Rigidbody;
class SceneObject;
class Transform;
}  // namespace engine

struct VehicleTrafficData;

class AICarHandler : public engine::Behaviour {
  ENGINE_COMPONENT(AICarHandler)

 public:
  AICarHandler() = default;

  // --- Scene data ---------------------------------------------------------------------------
  engine::Ref<engine::AudioSource> BurningAudioSource;  ///< fire sound
  engine::Ref<engine::Renderer> VehicleBodyRenderer;    ///< the body, for the burnt look
  AICarVehicleData PathData;
  AICarVehicleConfig Config;
  AICarInputs Inputs;
  float VisionAngle = 80;  ///< degrees, fan of the obstacle probes
  float AngleInc = 20;     ///< degrees between probes

  // --- State --------------------------------------------------------------------------------
  bool IsHazardsActive = false;
  engine::Ref<engine::Transform> HazardsActiveTransform;   ///< the lit hazard-light object
  engine::Ref<engine::Transform> HazardsDisabledTrasform;  ///< the unlit one
  bool HazardsCurrentlyActive = false;  ///< the lit object shows in the blink cycle
  engine::Vector3 HazardsActivePos;     ///< local position where a light object shows
  engine::Vector3 HazardsDisabledPos{0, -10000, 0};  ///< local position where one is hidden
  float TimeSinceHazardsChanged = 0;    ///< s
  engine::Vector3 LastVelocity, LastAngularVelocity;  ///< of the last physics step
  float TimeSinceLastImpact = 0;        ///< s since the last handled contact
  std::vector<float> RaycastHitDistance;  ///< m per probe, -1 for none
  int CurRaycastId = 0;
  bool CacheIsWheelColliderActive = true;
  float VehicleHealth = 1;  ///< 1 intact; no floor
  bool IsDestroyed = false;
  engine::Ref<engine::SceneObject> SmokeParticles, FireParticles, Explosion;  ///< made on demand
  bool hazardsHidden = false;

  engine::Rigidbody* SelfRigidbody() const;
  const std::shared_ptr<VehicleTrafficData>& SelfVehicleData() const { return m_vehicleData; }
  const std::vector<std::shared_ptr<engine::Material>>& VehicleBodyMaterials() const { return m_bodyMaterials; }

  /// Called by the spawner with the car's body, record and hazard-light objects.
  void Setup(engine::Rigidbody* NewRigidbody, std::shared_ptr<VehicleTrafficData> NewVehicleData,
             engine::Transform* NewHazardsOffTransform, engine::Transform* NewHazardsOnTransform);
  void SetHazardsActive(bool WantActive);
  void HideHazards();
  void UnHideHazards();
  /// Repairs the car: paint, health, hazards off, effects gone.
  void ResetVehicle();
  void UpdateVehicleStatus();
  void OnVehicleDestroyed();
  void DamageVehicle(float DamageAmount);
  void OnWeaponAttack(float Damage);
  void TrafficAIUpdate();
  void TrafficAIFixedUpdate();
  void DetachVehicleFromRails();
  /// The contact handling without a contact.
  void DebugBringOffRoad();
  /// Waits 2 s, then builds paths back to the slot (at most one such chain per car).
  void InitialRejoinPathDelay();
  /// Builds paths back to the slot, again and again while the car is off its lane.
  void GenerateRejoinPath();
  /// One path build towards `Destination`, one step per frame.
  engine::Routine GeneratePath(engine::Vector3 Destination);
  void RestorePlayerVelocity();
  void RestoreAIVelocity();
  void SetWheelCollidersActive(bool WantActive);
  /// Wraps to -180..180, then adds 180 to a negative angle or takes 180 from the rest.
  static float FixDegrees(float Input);

  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  void HandleContact(const engine::Collision* collision);
  void BlinkHazards(float dt);
  void FollowPath();
  void UpdateVehicle(float dt);
  void AntiRoll();
  void CastProbe();
  /// Inputs towards `target`; returns the distance to it.
  float InputsTowards(engine::Vector3 target, float dt);
  void SteerVisualWheel(engine::Transform& wheel, float capturedYaw, float dt);
  void BrakeAllWheels(float torque);
  void ReturnToLane();
  /// The first waypoint that is not behind the car (the last one whatever).
  int FirstWaypointAhead(const std::vector<engine::Vector3>& waypoints) const;
  engine::SceneObject* MakeEffect(engine::SceneObject* effectTemplate, engine::Vector3 localPosition,
                                  engine::Vector3 localEuler, bool asChild);
  engine::Routine RejoinChain(bool withDelay);

  // Runtime state
  engine::Ref<engine::Rigidbody> m_body;
  std::shared_ptr<VehicleTrafficData> m_vehicleData;
  std::vector<std::shared_ptr<engine::Material>> m_bodyMaterials;
  engine::RoutineHandle m_rejoinChain;
  bool m_pathBuilt = false;  // the last GeneratePath reached its end
};
