#pragma once
// AINavAgent: a car that drives itself along waypoints over the navigation mesh, either a path
// to a wanted location or a long random runaway route along the roads. It drives its own wheel
// colliders (their own tyre friction) or, with useTandrelControls, the vehicle controller on the
// same object. Nothing in the game creates one or asks it for a route: an agent placed in a
// scene stands still until scene data or an event calls a route operation.
//
// Per frame: the top-speed ramp, route following, the inputs and one obstacle probe. The wheels
// are driven in the physics step. Units: speeds in mph, angles in degrees.

#include <array>
#include <optional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/nav/NavMesh.h"

namespace engine {
class Collision;
class ParticleSystem;
class Renderer;
class Rigidbody;
class Transform;
class WheelCollider;
}  // namespace engine

namespace Tandrel {
class VehicleController;
}

class AINavAgent : public engine::Behaviour {
  ENGINE_COMPONENT(AINavAgent)

 public:
  AINavAgent() = default;

  // --- Scene data ---------------------------------------------------------------------------
  bool useTandrelControls = false;  ///< drive the vehicle controller instead of the own wheels
  engine::Ref<engine::Rigidbody> SelfRigidbody;
  engine::Vector3 WantedLocation;   ///< destination of a wanted-location path
  float Timer = 0;                  ///< not used
  float AngleInc = 5;               ///< degrees between probes and between route search directions
  int PointsToGenerate = 100;       ///< iterations of the runaway route search
  bool DrawDebugMarkers = false;
  std::vector<engine::Ref<engine::Transform>> WheelTransforms;  ///< visual wheels, at most 4
  std::vector<engine::Ref<engine::WheelCollider>> FrontWheels;  ///< steered and driven
  std::vector<engine::Ref<engine::WheelCollider>> RearWheels;   ///< driven
  engine::Vector3 CenterOfMass;     ///< m, added to the body's centre of mass when created
  float ForwardStiffness = 0.6f;    ///< tyre stiffness before division by Slip
  float SidewaysStuffness = 0.6f;
  float RigidbodyDrag = 0.05f;
  float defaultReverseTime = 2;     ///< s of reversing
  float defaultReverseCooldown = 8; ///< s before it may reverse again
  float MaxSteer = 20;              ///< degrees
  float LowMaxSpeed = 20;           ///< mph, top speed when created
  float HighMaxSpeed = 100;         ///< mph, top speed after the ramp
  float TimeToReachFullMaxSpeed = 10;  ///< s
  float SpeedPercentLimitSteer = 0.7f;
  float MaxSteerLimit = 0.9f;
  float DistanceToReachWaypoint = 15;  ///< m
  float Slip = 1;
  float Drag = 1;
  float ForceAmount = 5500;         ///< N m
  engine::Ref<engine::ParticleSystem> SmokeParticles;  ///< damage smoke
  float steeringMultiplier = 0.24f; ///< steering scale for the vehicle controller
  std::vector<engine::Ref<engine::Renderer>> VehicleParts;  ///< body parts sharing one colour
  int RayHitLayers = 0;             ///< obstacle layers; their contacts also cause damage
  float VisionAngle = 65;           ///< degrees, fan of the obstacle probes

  // --- State --------------------------------------------------------------------------------
  int CurPathId = 0;
  std::vector<engine::Vector3> GeneratedPaths;  ///< the waypoints
  float InputAcceleration = 0, InputBrake = 0, InputHorizontal = 0, InputVertical = 0, InputNitro = 0;
  float Speed = 0;  ///< mph, smoothed forward speed
  float WantedRPM = 0, RPMPercent = 0, SpeedPercent = 0;
  float RaycastHorizontalAdjustment = 0, RaycastSpeedAdjustment = 0;
  bool WantToReverse = false;
  float WantToReverseTimer = 0;
  std::optional<engine::NavMeshPath> Path;  ///< path to the current waypoint
  int CornerId = 0;
  engine::Vector3 LastVelocity, LastAngularVelocity;
  int TotalWorldCollisions = 0;     ///< contacts begun minus contacts ended
  bool IsWantedPathTypeAI = false;  ///< a wanted-location path (true) or a runaway route
  std::vector<float> RaycastHitDistance;
  int CurRaycastId = 0;
  std::array<engine::Vector3, 4> InitialWheelRotations{};
  bool IsHandbrakeActive = false;

  bool Crashed() const { return m_crashed; }
  void SetCrashed(bool value) { m_crashed = value; }
  /// A wheel touched the ground in the last physics step.
  bool Grounded() const { return m_grounded; }
  float DamageAmount() const { return m_damage; }
  void SetDamageAmount(float value) { m_damage = value; }
  bool HasReachedDestination() const { return m_reached; }
  /// mph, the current top speed.
  float MaxSpeed() const { return m_maxSpeed; }

  /// A path to WantedLocation; false when no waypoint could be made.
  bool GeneratedWantedLocationPath();
  /// A runaway route: up to five attempts.
  void DoNewRunawayPathGenerationAttempt();
  bool GenerateRunawayPath();
  void SetVehicleColour(engine::Color NewColour);
  void OnWeaponAttack(float Damage);
  void RestoreLastVelocities();
  void UpdateDestination();
  static float FixDegrees(float input);

  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionExit(const engine::Collision& collision) override;

 protected:
  void Awake() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  void RampTopSpeed(float dt);
  void FollowRoute(float dt);
  void Stop();
  float InputsTowards(engine::Vector3 target, float dt);
  void UpdateOwnWheels(float dt);
  void DriveWheels(float dt);
  void CastProbe();
  int ProbeCount() const;
  float ProbeAngle(int id) const;
  void AddDamage(float amount, float smokeShare);
  engine::Vector3 Position() const;

  // Runtime state
  bool m_crashed = false;
  bool m_grounded = false;
  float m_damage = 0;
  bool m_reached = false;
  float m_maxSpeed = 20;
  engine::Ref<Tandrel::VehicleController> m_controller;
};
