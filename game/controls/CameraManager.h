#pragma once
// CameraManager: the scene's one main camera. A fixed menu view, the five driving angles around
// the active vehicle (four from one follow rig, one from the vehicle's first-person point) and the
// on-foot view; manual orbit, zoom and height that hold for a while and ease back; the underwater
// overlay, the wing handler's field of view, garage and teleport placement, the saved angle and
// the angle-use report.
//
// WaterDetectionHandler shares the file: it is the camera's own water trigger.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "game/framework/MonoBase.h"

namespace engine {
class Camera;
class Rigidbody;
class SceneObject;
}  // namespace engine

class VehicleHandler;

/// Sits on the main camera's object: whether the camera is inside a trigger tagged "Water".
class WaterDetectionHandler : public engine::Behaviour {
  ENGINE_COMPONENT(WaterDetectionHandler)

 public:
  bool IsInWater = false;

  WaterDetectionHandler() = default;

  void ResetState() { IsInWater = false; }

 protected:
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;
};

class CameraManager : public MonoBase {
  ENGINE_COMPONENT(CameraManager)

 public:
  enum class CameraMode { Menu = 0, Cutscene = 1, IngameDriving = 2, IngameWalking = 3 };

  /// The garage view's settings.
  struct GarageCameraSettings {
    float garageCameraDistance = 6;     // m
    float garageCameraHeight = 1.45f;   // m
  };

  static constexpr int kAngleCount = 5;
  static constexpr float kMenuFOV = 60;  // degrees

  /// The first instance.
  static engine::Ref<CameraManager> Instance;
  /// A transform the camera must look at (a job site); set and cleared by the job manager.
  static engine::Ref<engine::Transform> overrideObject;

  // Scene data
  /// Run the camera in the physics step; set by the quality switch.
  bool UseFixedUpdate = false;
  /// Taken from the object tagged "MainCamera" when the scene leaves it unset.
  engine::Ref<engine::Camera> MainCamera;
  engine::Ref<engine::SceneObject> UnderwaterUIOverlay;
  float WaitTimeForAutoControl = 5;  // s of hold after the last manual input

  // Runtime state
  /// Driving angle 0 to 4; saved under "CameraAngle".
  int CameraAngle = 0;
  CameraMode CurrentCameraMode = CameraMode::Menu;
  bool UnderwaterEffectActive = false;
  float ActiveFOVFull = kMenuFOV;  // degrees
  bool IsHalfFOVMode = false;
  /// What the driving views follow: the active vehicle's body.
  engine::Ref<engine::Rigidbody> ActiveFollowTarget;
  float ManualZoomChange = 0;    // m
  float ManualHeightChange = 0;  // m
  float ManualAngleChange = 0;   // degrees, (-180, 180]
  float ManualControlTimer = 0;  // s of hold left
  engine::Vector3 initialMenuPosition;
  engine::Vector3 initialMenuEulerAng;
  /// Bearing of the camera from straight behind the target, degrees in (-180, 180].
  float cachedCamToCar = 0;
  float LastFPDistance = 0;  // m
  float decelerateLerp = 1;
  bool IngameTeleportNextFrame = false;
  /// Horizontal unit vector from the target to the camera.
  engine::Vector3 lastPosDelta;
  float garageCameraAngle = 0;  // degrees
  bool HasCameraAngleBeenChangedThisSession = false;
  float TimeSinceLastCameraAnalyticsLog = 0;  // s
  engine::Vector3 VelocityOverride;
  bool UseVelocityOverride = false;
  bool VeloFromTireSkid = false;

  /// Read in place of the garage's own settings until its record carries them.
  GarageCameraSettings garageCameraDefaults;

  CameraManager() = default;

  WaterDetectionHandler* MainCameraWaterDetectionHandler() const { return m_water.get(); }

  // Virtual so tests can record the calls.
  /// Near plane 0.1, full field of view at 60, the menu music resumed (Menu) or paused (in game).
  virtual void SetCameraMode(CameraMode RequestedMode);
  /// Applies the stored angle (the argument is not used); shows its name when the player chose it.
  virtual void SetCameraAngle(int AngleID, bool IsUserSet);
  /// Places the driving camera at once, without easing (the argument is not used).
  virtual void SetInitialCamera(engine::Transform* VehicleTransform);
  virtual void ReturnToInitialMenuPosition();
  /// The next angle, as the player's choice.
  virtual void NextCameraAngle();
  /// Moves the camera by a world offset.
  virtual void SeamlessTeleport(const engine::Vector3& Movement);

  /// Asks for a full field of view in degrees.
  void SetCameraFOV(float Amount);
  void MoveAngleDelta(float Delta);
  void MoveZoomDelta(float Delta);
  void MoveHeightDelta(float Delta);
  /// Ends the hold and the orbit; with UserControlled also clears zoom and height.
  void ResetManualCameraMovement(bool UserControlled);
  /// Clears the manual offsets, sets the garage orbit to 229 degrees and places the camera.
  void GarageTeleport();
  void EnableOverrideVelocity(const engine::Vector3& WantedVelocity, bool TireSkid);
  /// A tyre-skid request leaves an override that another source set.
  void DisableOverrideVelocity(bool TireSkid);
  void SetFollowTarget(engine::Rigidbody* Target);

  /// The angle in force: 0 in the garage and while an override object is set.
  int EffectiveCameraAngle() const;
  /// The text shown when the player picks `angle`.
  static const char* AngleName(int angle);
  /// Whether the main update runs in the physics step rather than per frame.
  bool RunsInFixedStep() const;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

  // Facts owned by other managers; virtual so a scene or test can supply them.
  /// The garage is shown (GarageManager::inGarage).
  virtual bool InGarage() const;
  /// The flight model reports flight.
  virtual bool IsFlying() const { return false; }
  /// The garage manager's camera settings, the defaults without one.
  virtual GarageCameraSettings ReadGarageSettings() const;

 private:
  void ApplyMode(CameraMode RequestedMode);
  void ApplyFOV();
  void MainUpdate(float dt);
  void ReportAngleUse(float dt);
  void UpdateUnderwater();
  void FollowRig(float dt, bool easing);
  void CopyFirstPersonPoint();
  /// The active vehicle when the driving views can run, else null.
  VehicleHandler* DrivingVehicle() const;
  /// The active vehicle's signed speed in mph (the vehicle manager's).
  float ActiveVehicleMph() const;
  engine::Transform* CameraTransform() const;
  engine::Routine ClearTeleportOverride();

  engine::Ref<WaterDetectionHandler> m_water;
};

inline engine::Ref<CameraManager> CameraManager::Instance;
inline engine::Ref<engine::Transform> CameraManager::overrideObject;
