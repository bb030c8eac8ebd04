#pragma once
// VehicleController: turns a rigid body with wheel colliders into a drivable vehicle. The wheel
// colliders only do the suspension (their friction is switched off at enabling); the tyre
// forces, drive, brakes, steering, drag and downforce are computed here. Units: forces in N,
// slips and contact velocities in m/s, angles in degrees, wheel spin in rad/s.
//
// In the game the suspension-shaping component disables this controller at its first physics
// step and then calls PublicFixedUpdate every step and PublicUpdate every frame; contacts still
// arrive while disabled (the engine sends collision events to disabled behaviours too).

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicles/physics/CommonTools.h"
#include "game/vehicles/physics/GroundMaterialManager.h"

namespace engine {
class Collision;
class PhysicMaterial;
}  // namespace engine

class WingStateHandler;

namespace Tandrel {

class VehicleController : public engine::Behaviour {
  ENGINE_COMPONENT(VehicleController)

 public:
  enum class CenterOfMassMode { Transform = 0, Parametric = 1 };
  enum class BrakeMode { Slip = 0, Ratio = 1 };
  enum class UpdateRate { OnUpdate = 0, OnFixedUpdate = 1, Disabled = 2 };
  enum class PositionMode { Accurate = 0, Fast = 1 };

  /// The impact event; the raising controller is in `current` while it runs.
  using OnImpact = engine::Event<>;

  /// One configured wheel (scene data).
  struct Wheel {
    engine::Ref<engine::WheelCollider> wheelCollider;
    engine::Ref<engine::Transform> wheelTransform;    ///< the visual wheel
    engine::Ref<engine::Transform> caliperTransform;  ///< visual caliper, optional
    bool steer = false;
    bool drive = false;
    bool brake = true;
    bool handbrake = false;
    /// Local rotation of the visual wheel in flight (recorded by recordWheelFlyingPositions).
    engine::Quaternion flyingRotation = engine::Quaternion::identity;
  };

  /// Run-time record of one wheel, rebuilt at every enabling.
  struct WheelData {
    Wheel* wheel = nullptr;  ///< into `wheels`; valid until `wheels` changes (re-enable after)
    engine::WheelCollider* collider = nullptr;
    engine::Transform* transform = nullptr;  ///< the collider's transform
    engine::Vector3 origin;                  ///< world position of the collider centre
    float forceDistance = 0.0f;              ///< m
    float steerAngle = 0.0f;                 ///< degrees
    bool grounded = false;
    engine::WheelHit hit;
    const GroundMaterial* groundMaterial = nullptr;  ///< into the manager's table; null: none
    float suspensionCompression = 0.0f;              ///< 0 = fully extended
    float downforce = 0.0f;                          ///< N, contact force, never negative
    engine::Vector3 velocity;                        ///< contact velocity in the ground plane
    engine::Vector2 localVelocity;                   ///< x sideways, y forward (m/s)
    engine::Vector2 localRigForce;                   ///< N
    bool isBraking = false;
    float finalInput = 0.0f;
    engine::Vector2 tireSlip;       ///< m/s
    engine::Vector2 tireForce;      ///< N
    engine::Vector2 dragForce;      ///< N
    engine::Vector2 rawTireForce;   ///< N, the friction limits per axis
    float angularVelocity = 0.0f;   ///< rad/s
    float angularPosition = 0.0f;   ///< rad
    /// Cache key of the ground-material lookup; a fresh placeholder at creation.
    std::shared_ptr<engine::PhysicMaterial> lastPhysicMaterial;
    float positionRatio = 0.0f;  ///< 1 ahead of the middle point, 0 behind
    bool isWheelChildOfCaliper = false;
    float combinedTireSlip = 0.0f;
    float downforceRatio = 0.0f;
    /// Small random turn about x added to the flight pose, new at every pose.
    engine::Quaternion flightJitter = engine::Quaternion::identity;
  };

  /// Axle positions computed from the wheel colliders, in vehicle space (m).
  struct VehicleFrame {
    float baseHeight = 0.0f;
    float frontPosition = 0.0f;
    float rearPosition = 0.0f;
    float frontWidth = 0.0f;
    float rearWidth = 0.0f;
    float middlePoint = 0.0f;
  };

  /// The controller whose onImpact is being raised; null otherwise.
  static engine::Ref<VehicleController> current;
  static constexpr float RpmToW = 0.10471976f;
  static constexpr float WToRpm = 9.549296f;

  // --- Scene data -----------------------------------------------------------------------------
  /// Motorbike; only changes the wheel flight pose.
  bool isBike = false;
  std::vector<Wheel> wheels;
  CenterOfMassMode centerOfMassMode = CenterOfMassMode::Parametric;
  float centerOfMassPosition = 0.5f;      ///< 0 = rear axle, 1 = front axle
  float centerOfMassHeightOffset = 0.0f;  ///< m above the wheels' base height
  engine::Ref<engine::Transform> centerOfMassTransform;
  float maxSpeedForward = 27.78f;  ///< m/s
  float maxSpeedReverse = 12.0f;   ///< m/s
  float tireFriction = 1.0f;
  float rollingResistance = 0.05f;  ///< share of input lost
  float antiRoll = 0.2f;            ///< 0..1 of the force distance
  float maxSteerAngle = 35.0f;      ///< degrees
  float aeroDrag = 0.0f;            ///< force = coefficient x speed^2
  float aeroDownforce = 1.0f;
  // Front/rear shares, 1 = all front.
  float driveBalance = 0.5f;
  float brakeBalance = 0.5f;
  float tireFrictionBalance = 0.5f;
  float aeroBalance = 0.5f;
  float handlingBias = 0.5f;  ///< 0..1, shifts the sideways force point of steered wheels
  float maxDriveForce = 2000.0f;      ///< N
  float forceCurveShape = 0.5f;       ///< 0..1
  float maxDriveSlip = 4.0f;          ///< m/s
  float driveForceToMaxSlip = 1000.0f;  ///< N of excess drive force for the full slip
  float maxBrakeForce = 3000.0f;        ///< N
  float brakeForceToMaxSlip = 1000.0f;  ///< N
  BrakeMode brakeMode = BrakeMode::Slip;
  BrakeMode handbrakeMode = BrakeMode::Slip;
  float maxBrakeSlip = 2.0f;  ///< m/s
  float maxBrakeRatio = 0.5f;
  float maxHandbrakeSlip = 10.0f;  ///< m/s
  float maxHandbrakeRatio = 1.0f;
  bool tractionControl = false;
  float tractionControlRatio = 1.0f;
  bool brakeAssist = false;
  float brakeAssistRatio = 1.0f;
  bool steeringLimit = false;
  float steeringLimitRatio = 0.5f;
  bool steeringAssist = true;
  float steeringAssistRatio = 0.5f;
  // Driver inputs, written by the input component or another driver.
  float steerInput = 0.0f;      ///< -1..1 (not clamped)
  float throttleInput = 0.0f;   ///< -1..1, negative = reverse
  float brakeInput = 0.0f;      ///< 0..1
  float handbrakeInput = 0.0f;  ///< 0..1
  UpdateRate wheelUpdateRate = UpdateRate::OnUpdate;
  PositionMode wheelPositionMode = PositionMode::Accurate;
  float sleepVelocity = 0.2f;  ///< m/s
  float defaultGroundGrip = 1.0f;
  float defaultGroundDrag = 0.0f;
  /// Skips the per-step centre-of-mass and force-distance refresh.
  bool disallowRuntimeChanges = false;
  bool disableSteerAngleCorrection = false;
  /// Contacts, impacts and drag.
  bool processContacts = false;
  float impactThreeshold = 0.6f;     ///< m/s of normal speed
  float impactInterval = 0.2f;       ///< s
  float impactIntervalRandom = 0.4f;  ///< share of the interval
  float impactMinSpeed = 2.0f;        ///< m/s
  bool computeExtendedTireData = false;
  bool showCollisionGizmos = false;  ///< editor debug lines; nothing here draws them
  OnImpact onImpact;

  // --- Run-time state read by other components ------------------------------------------------
  /// Wheels touching ground in the last physics step.
  int groundedWheels = 0;

  VehicleController() = default;

  // --- Stepping -------------------------------------------------------------------------------
  /// One physics step: centre of mass, wheels, tyre forces, aerodynamics, impacts.
  void PublicFixedUpdate();
  /// The per-frame work: steering, wheel and caliper poses, drag decay.
  void PublicUpdate();
  /// The enabling step; run by whoever re-enables a vehicle whose controller stays disabled.
  void OnEnable() override;

  // --- Readers --------------------------------------------------------------------------------
  float speed() const { return m_speed; }            ///< m/s along forward, signed
  float speedAngle() const { return m_speedAngle; }  ///< degrees, signed by the sideways part
  float steerAngle() const { return m_steerAngle; }  ///< degrees
  const std::vector<WheelData>& wheelData() const { return m_wheelData; }
  std::vector<WheelData>& wheelData() { return m_wheelData; }
  const VehicleFrame& vehicleFrame() const { return m_vehicleFrame; }
  engine::Rigidbody* cachedRigidbody() const { return m_cachedRigidbody; }
  engine::Transform* cachedTransform() const { return m_cachedTransform; }
  /// The active wing set (WingStateHandler::Instance).
  WingStateHandler* wingHandler() const;
  /// The moving ground body whose velocity is subtracted; null on static ground.
  engine::Rigidbody* referenceBody() const { return m_referenceBody; }

  engine::Vector3 localImpactPosition() const { return m_sumImpactPosition; }
  engine::Vector3 localImpactVelocity() const { return m_sumImpactVelocity; }
  bool isHardImpact() const { return m_sumImpactHardness >= 0; }
  engine::Vector3 localDragPosition() const { return m_localDragPosition; }
  engine::Vector3 localDragVelocity() const { return m_localDragVelocity; }
  bool isHardDrag() const { return m_localDragHardness >= 0; }

  // --- Operations -----------------------------------------------------------------------------
  /// Toggles isBike and logs the new value.
  void SetBike();
  /// Upright with the same yaw, 1.6 m up, at rest.
  void ResetVehicle();
  /// The first hit between origin and end on layerMask, or end; ignores this vehicle.
  engine::Vector3 RaycastOthers(const engine::Vector3& origin, const engine::Vector3& end, int layerMask);
  /// Hit distance of a sphere cast, or maxDistance; ignores this vehicle.
  float SphereRaycastOthers(const engine::Vector3& origin, const engine::Vector3& direction, float radius,
                            float maxDistance, int layerMask);

  // Developer set-up tools (no game caller).
  void recordWheelFlyingPositions();
  void CopyWheelFlightPOsitionsToOtherVehicles();
  void AdjustWheelColliders();
  void FromTransformToParametricCoM();

 protected:
  void FixedUpdate() override;
  void Update() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionStay(const engine::Collision& collision) override;

 private:
  void ComputeVehicleFrame();
  void UpdateCenterOfMass();
  float ComputeForceDistance(const engine::WheelCollider& collider) const;
  void CollectOwnColliders();
  void UpdateSpeed();
  void ComputeSteerAngle();
  void UpdateSteering(WheelData& wd);
  void UpdateSuspension(WheelData& wd);
  void UpdateLocalFrame(WheelData& wd);
  void UpdateGroundMaterial(WheelData& wd);
  void UpdateTireForces(WheelData& wd);
  float ComputeDriveForce(float demand, float maxForce);
  void ApplyWheelForces(WheelData& wd);
  void UpdateWheelSleep(WheelData& wd);
  void UpdateExtendedTireData(WheelData& wd, float nominalLoad);
  void UpdateWheelPose(WheelData& wd, int index);
  void ApplyAerodynamics();
  void UpdateWheelsPerFrame();
  void DisableCollidersRaycast();
  void EnableCollidersRaycast();
  void ProcessContacts(const engine::Collision& collision, bool entering);
  void UpdateDragState(const engine::Vector3& position, const engine::Vector3& velocity, int hardness);
  void HandleImpacts();
  int GetHardness(const engine::Collider* other);
  /// Enabled on this object: a copy made by Instantiate still holds its original's wheels and
  /// body until its own enabling step runs.
  bool IsReady() const { return m_cachedRigidbody && m_cachedTransform == transform() && !m_wheelData.empty(); }
  /// Adds a force to a body, dropping any that is not finite.
  static void AddForceAtPoint(engine::Rigidbody& body, const engine::Vector3& force, const engine::Vector3& point);

  // Runtime state
  engine::Transform* m_cachedTransform = nullptr;
  engine::Rigidbody* m_cachedRigidbody = nullptr;
  engine::Ref<GroundMaterialManager> m_groundMaterialManager;
  engine::Ref<engine::Rigidbody> m_referenceBody;
  engine::Ref<engine::Rigidbody> m_referenceCandidate;
  int m_referenceCandidateCount = 0;
  std::vector<WheelData> m_wheelData;
  float m_speed = 0.0f;
  float m_speedAngle = 0.0f;
  float m_steerAngle = 0.0f;
  bool m_usesHandbrake = false;
  CommonTools::BiasLerpContext m_biasContext;
  VehicleFrame m_vehicleFrame;
  // Own solid colliders and their layers while raycasts are off.
  std::vector<engine::Ref<engine::Collider>> m_colliders;
  std::vector<int> m_colliderLayers;

  // Impact accumulator (vehicle space).
  int m_sumImpactCount = 0;
  engine::Vector3 m_sumImpactPosition;
  engine::Vector3 m_sumImpactVelocity;
  int m_sumImpactHardness = 0;
  float m_lastImpactTime = 0.0f;
  float m_lastStrongImpactTime = 0.0f;
  // Drag state (vehicle space).
  engine::Vector3 m_localDragPosition;
  engine::Vector3 m_localDragVelocity;
  int m_localDragHardness = 0;
  // Ground-material cache of the contacts.
  std::shared_ptr<engine::PhysicMaterial> m_lastImpactedMaterial;
  const GroundMaterial* m_impactedGroundMaterial = nullptr;
};

}  // namespace Tandrel
