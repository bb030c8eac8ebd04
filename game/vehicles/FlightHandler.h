#pragma once
// FlightHandler: the flight model of a vehicle with wing sets, on a child object of the vehicle.
// While the selected set is deployed (and the garage is closed) it acts on the vehicle's rigid
// body in every physics step, on top of the wheeled-vehicle physics: lift from speed, an upward
// acceleration, forward force and eased thrust, an air brake, pitch and roll aims, air yaw and
// damping. There is no landing code: the wheels take over on touching down. It also picks and
// shows the vehicle's wing set and resets the vehicle's motion when the vehicle starts.

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
class Material;
class Rigidbody;
class SceneObject;
class Transform;
}  // namespace engine
namespace Tandrel {
class VehicleAudio;
class VehicleController;
class VehicleDamage;
}  // namespace Tandrel
class WaterCollisionHandler;
class WingStateHandler;

class FlightHandler : public engine::Behaviour {
  ENGINE_COMPONENT(FlightHandler)

 public:
  /// The flight model created or enabled last: the active vehicle's.
  static engine::Ref<FlightHandler> Instance;
  /// Index of the chosen wing set, shared by every vehicle (the garage steps it).
  static inline int selectedWing = 0;
  /// Largest pitch the engine value allows for, degrees.
  static constexpr float pitchMaxAngle = 30;

  // --- References (found at creation among the parents) ---------------------------------------
  engine::Ref<Tandrel::VehicleController> myCar;
  engine::Ref<Tandrel::VehicleDamage> SelfVehicleDamage;
  engine::Ref<WaterCollisionHandler> SelfWaterCollisionHandler;
  engine::Ref<Tandrel::VehicleAudio> SelfVehicleAudio;
  engine::Ref<engine::Rigidbody> SelfRigidbody;

  // --- Scene references -----------------------------------------------------------------------
  std::vector<engine::Ref<WingStateHandler>> availableWings;  ///< in garage order
  engine::Ref<engine::AudioSource> WindSource;
  engine::Ref<engine::AudioSource> NitroLoop;
  std::shared_ptr<engine::Material> targetMaterial1, targetMaterial2, replaceWith1, replaceWith2;
  engine::Ref<WingStateHandler> myWings;  ///< the selected set

  // --- Flags ----------------------------------------------------------------------------------
  /// Wings out and no wheel on the ground, outside the garage (raised in each physics step).
  bool IsFlying = false;
  bool isMenuVehicle = false;  ///< a display vehicle of the menu
  bool isAIController = false;  // not read
  bool lastHandbrake = false;

  // --- Inputs, refreshed every frame ----------------------------------------------------------
  float input_player_x = 0;        ///< steering, -1..1
  float input_player_y = 0;        ///< throttle, -1..1
  float input_acceleration = 1;
  float input_handbrake = 0;       ///< 0..1

  // --- Measured every frame -------------------------------------------------------------------
  float timeOffGround = 0;     ///< s since no wheel touched ground
  float PlaneSpeed = 0;        ///< m/s along the body's forward axis
  float FixedAltitude = 0;     ///< m
  float PrevFixedAltitude = 0; ///< m
  float FallingSpeed = 0;      ///< m dropped since the previous frame, never negative

  // --- Flight state ---------------------------------------------------------------------------
  float currentPitchPercent = 0;  ///< lift factor, 0..1
  float engineTargetValue = 0;
  float engineTargetPercent = 0;
  float pitchTargetAngle = 0, currentPitchAngle = 0;  ///< degrees
  float rollTargetAngle = 0, currentRollAngle = 0;    ///< degrees
  float handbrakeValue = 0, handbrakeTarg = 0;        ///< air brake, 0..1
  float thrustValue = 0, thrustTarg = 0;              ///< m/s^2 before the step time

  // --- Tuning ---------------------------------------------------------------------------------
  float liftThreshStart = 0.08f;  ///< lift starts at this speed sum (of m/s / 100 on the ground)
  float liftThreshEnd = 0.18f;    ///< full lift from here
  float antigravMultiplier = 6.4f;
  float forwardFlyForce = 1000;        ///< m/s^2 per unit of engine, times the step time
  float linearDampingValue = 0.04f;    ///< share of velocity removed per step at full lift
  float rotationalDampingValue = 0.07f;  ///< share of spin removed per step at full lift
  float externalPitchSpeed = 0.28f;
  float externalRollSpeed = 0.18f;
  float externalYawSpeed = -0.044f;
  float rollMaxAngle = 12;  ///< degrees
  float thrustTime = 0.88f;  ///< per second
  float thrustMax = 7842;
  float xxHandbrakeSpeed = 1;  ///< per second
  // Kept for scene data; they take no part in flight.
  float PlaneForce = 4500, DampenAmount = 0.96f, AntiGravAdjustment = 5, uprightSpeed = 6;
  float maxForwardReferenceSpeed = 6;
  bool DoFullRotations = true;
  float UpLiftValue = 0, EngineTarget = 0, EnginePercent = 0, PlaneRollValue = 0, antigravTarg = 0;
  float currentForwardSpeed = 0, PlayerRollInput = 0, PlayerPitchInput = 0, PitchAdjustment = 0;
  float OutputAngularVelocity = 0, input_horz = 0, input_vert = 0;

  FlightHandler() = default;

  /// Picks `myWings` from `selectedWing`, unfolds it in the garage, and shows only that set.
  void UpdateWings();
  /// At rest, wings folded, jet off. Runs when the flight model starts (every spawn).
  void ResetVehicle();
  /// One physics step of flight; nothing in the garage.
  void processFlight();
  /// A smoke puff at each wheel.
  void PuffTheWheels();
  /// Upright on the current heading, at rest.
  void FlipVehicle();
  void replaceMaterials();
  void swapMaterials();

  /// Body velocity along this object's forward and up axes, m/s.
  float getForwardSpeed();
  float getVerticalSpeed();
  /// The speed sum that lift reads (see FlightHandler.cpp).
  float twoSpeedClamped();
  /// Degrees in (-180, 180]; negative pitch is nose-up.
  float getPitchDegrees();
  float getRollDegrees();
  /// The lift factor for the current speeds, 0..1.
  float LiftFactor();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  engine::Rigidbody* Body();
  bool Airborne() const;
  void UpdateInputs();
  void UpdateMeasures();
  void UpdateWind();

  // Runtime state
  engine::Transform* thisTransform = nullptr;
};

inline engine::Ref<FlightHandler> FlightHandler::Instance;
