#pragma once
// VehicleHandler: the hub of a player vehicle beside its physics controller. It carries the
// vehicle's VehicleData, finds the vehicle's components when created, leans a motorbike into its
// turns and picks its rider's animation, protects a trailer hitch from traffic knocks for a few
// steps, and repairs, resets and flips the vehicle.

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "game/framework/MonoBase.h"
#include "game/vehicles/VehicleData.h"

namespace engine {
class Animator;
class Collision;
class ConfigurableJoint;
class Rigidbody;
class SceneObject;
}  // namespace engine
namespace Tandrel {
class VehicleAudio;
class VehicleController;
class VehicleDamage;
class VehicleTireEffects;
}  // namespace Tandrel
class FlightHandler;
class WaterCollisionHandler;

class VehicleHandler : public MonoBase {
  ENGINE_COMPONENT(VehicleHandler)

 public:
  /// Break force of a protected hitch once the protection ends, by roster id; other ids get
  /// the force the joint had before the protection began.
  static constexpr float kHitchBreakForceSmall = 500000.0f;  // N, ids 0 to 2
  static constexpr float kHitchBreakForceLarge = 750000.0f;  // N, id 3

  VehicleData data;

  // Found when created.
  engine::Ref<engine::Rigidbody> myBody;
  engine::Ref<Tandrel::VehicleController> carControl;
  engine::Ref<Tandrel::VehicleDamage> SelfVehicleDamage;
  engine::Ref<WaterCollisionHandler> SelfWaterCollisionHandler;
  engine::Ref<Tandrel::VehicleAudio> vehicleAudio;
  engine::Ref<Tandrel::VehicleTireEffects> SelfVehicleTireEffects;
  engine::Ref<FlightHandler> myFlight;             // among the children
  engine::Ref<engine::ConfigurableJoint> SelfJoint;  // the trailer hitch on this vehicle
  engine::Vector3 SpawnPosition;
  engine::Quaternion SpawnRotation = engine::Quaternion::identity;

  // Trailer-hitch protection.
  bool IsTrailerUnbreakable = false;
  int FixedUpdatesUntilBreakable = 0;

  // Motorbike lean and rider (scene data unless noted).
  std::vector<engine::Ref<engine::SceneObject>> generalPurposeNitro;  // shown only with the wings out
  engine::Ref<engine::Animator> myAnim;                               // the rider
  std::string currentAnim;                                            // last state started
  /// Its local position is the bike's centre of mass.
  engine::Ref<engine::SceneObject> centreOfMassObject;
  float currentRollAngle = 0;  // degrees
  float rollTargetAngle = 0;   // degrees
  float rollMaxAngle1 = 12;    // degrees, the largest lean
  float input_player_x = 0;    // last steering input
  float rollSpeed = 0.18f;     // lean gain
  float lerpDampingX = 0.95f;  // per-step factor on the local angular velocity about x
  float lerpDampingZ = 0.2f;   // per-step factor on the local angular velocity about z
  float fakeBikeAngle = -1.2f; // visual lean per degree of body roll
  engine::Ref<engine::SceneObject> fakeBike;  // the visual body that leans
  engine::Ref<engine::SceneObject> realBike;  // the physical body whose renderers can be toggled
  bool toggleState = true;

  VehicleHandler() = default;

  bool isBike() const { return data.isBike; }
  /// The controller's signed speed along the vehicle's forward axis (m/s); 0 without one.
  float GetSpeed() const;
  /// The controller's maxSpeedForward (m/s); 0 without one.
  float GetMaxSpeed();
  void RepairVehicle();
  /// Keeps the hitch from breaking for `steps` physics steps (traffic knocks).
  void MarkUnbreakableTrailer(int steps);
  /// At rest back at the spawn pose, repaired.
  void ResetVehicle();
  /// At rest, upright with the current heading.
  void FlipVehicle();
  /// Switches the physical body's renderers on or off.
  void ToggleReal();

 protected:
  void Awake() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionStay(const engine::Collision& collision) override;

 private:
  void FindComponents();
  void BikeLean();
  void UpdateHitchProtection();
  void RiderAnimation();
  bool WingsDeployed() const;
  void OnTrafficContact(const engine::Collision& collision);

  // Runtime state
  float m_hitchBreakForce = 0;  // N, the joint's own before the protection began
};
