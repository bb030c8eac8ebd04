/*
 * Places and aims the main camera according to the camera mode, the driving angle and whether the
 * garage or an override object is in force. Either Update or FixedUpdate runs MainUpdate, as
 * RunsInFixedStep decides; it serves an override object first, then a pending teleport, then the
 * normal path, which ends in FollowRig for the external driving views. The first-person view is
 * copied from the vehicle in Update instead. Input methods write the manual offsets and restart
 * their hold timer, and FollowRig applies and fades them. SetCameraMode resets the lens, so
 * SetCameraAngle must follow it to put a driving angle's lens in force.
 */
#include "game/controls/CameraManager.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/controls/InputManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/save/GameStore.h"
#include "game/framework/feedback/IngameMessageManager.h"
#include "game/framework/feedback/SoundManager.h"
#include "game/framework/platform/FirebaseAnalyticsManager.h"
#include "game/jobs/GarageManager.h"
#include "game/vehicles/PlayerHandler.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"

using engine::Mathf;
using engine::Transform;
using engine::Vector3;

namespace {

constexpr const char* kTag = "CameraManager";
constexpr const char* kAngleKey = "CameraAngle";

// Wraps degrees to (-180, 180].
float WrapAngle(float degrees) {
  // fmod keeps the sign of its input, so w lies strictly between -360 and 360 and one correction
  // is enough: 270 becomes -90, and -180 becomes 180.
  float w = std::fmod(degrees, 360.0f);
  if (w <= -180) w += 360;
  if (w > 180) w -= 360;
  return w;
}

// Degrees clockwise from world forward, seen from above.
float Heading(const Vector3& v) { return std::atan2(v.x, v.z) * Mathf::Rad2Deg; }

// Inverse of Heading for a horizontal unit vector: 0 gives +z and 90 gives +x.
Vector3 FromHeading(float degrees) {
  float r = degrees * Mathf::Deg2Rad;
  return {std::sin(r), 0, std::cos(r)};
}

struct AngleRow {
  const char* name;
  float nearPlane;
  bool halfFOV;
  float presetDistance;  // m, where the Full View rule eases from
};

// The index is the saved CameraAngle, and the code below tests 1, 2, 3 and 4 by number. Reordering
// rows would change what a saved angle means and detach names and lens settings from their
// placement rules.
constexpr AngleRow kAngles[CameraManager::kAngleCount] = {
    {"Full View Camera", 0.1f, false, 9.0f},
    {"1st Person Camera", 0.01f, true, 9.5f},
    {"Side View Camera", 0.1f, false, 9.5f},
    {"Far View Camera", 0.1f, false, 9.0f},
    {"Cinematic Chase Camera", 0.1f, false, 0.0f},
};

}  // namespace

// --- WaterDetectionHandler ------------------------------------------------------------------

void WaterDetectionHandler::OnTriggerEnter(engine::Collider* other) {
  if (other && other->CompareTag("Water")) IsInWater = true;
}

void WaterDetectionHandler::OnTriggerExit(engine::Collider* other) {
  if (other && other->CompareTag("Water")) IsInWater = false;
}

// --- Lifecycle --------------------------------------------------------------------------------

void CameraManager::Awake() {
  if (!Instance) Instance = this;
  if (!MainCamera) {
    if (engine::SceneObject* tagged = scene().FindWithTag("MainCamera")) {
      MainCamera = tagged->GetComponent<engine::Camera>();
    }
  }
  if (!MainCamera) engine::Log::Warning(kTag, "no main camera");
  // Stays null when the camera's object has no such component; UpdateUnderwater then treats the
  // camera as dry.
  if (MainCamera) m_water = MainCamera->GetComponent<WaterDetectionHandler>();
  // Not through the virtual: a subclass is not ready to be called while it is created.
  ApplyMode(CameraMode::Menu);
  // Records the pose the scene gave the camera before any driving view moves it;
  // ReturnToInitialMenuPosition restores it.
  if (Transform* cam = CameraTransform()) {
    initialMenuPosition = cam->position();
    initialMenuEulerAng = cam->eulerAngles();
  }
}

void CameraManager::Start() {
  if (SoundManager* sound = soundMan()) sound->PlaySound(SoundManager::SoundList::MenuMusic, 1, 1, true);
  engine::KeyValueStore& store = GameStore::Get();
  // Without a saved value the scene's CameraAngle stands. The range is checked in SetCameraAngle,
  // not here.
  if (store.HasKey(kAngleKey)) CameraAngle = store.GetInt(kAngleKey, 0);
}

bool CameraManager::InGarage() const { return GarageManager::inGarage; }

CameraManager::GarageCameraSettings CameraManager::ReadGarageSettings() const {
  GarageManager* garage = GarageManager::Instance.get();
  if (!garage) return garageCameraDefaults;
  return {garage->garageCameraDistance, garage->garageCameraHeight};
}

// An override object or the garage forces the physics step whatever the quality setting says.
bool CameraManager::RunsInFixedStep() const { return overrideObject || InGarage() || UseFixedUpdate; }

void CameraManager::Update() {
  if (!RunsInFixedStep()) MainUpdate(engine::Time::deltaTime());
  // Runs per frame even when MainUpdate runs in the physics step, so the view stays on the
  // vehicle's point in each frame. The effective angle is 0 in the garage and under an override,
  // which keeps this copy from competing with them.
  if (CurrentCameraMode == CameraMode::IngameDriving && EffectiveCameraAngle() == 1) CopyFirstPersonPoint();
}

void CameraManager::FixedUpdate() {
  if (RunsInFixedStep()) MainUpdate(engine::Time::deltaTime());
}

// --- Modes, angles and field of view ------------------------------------------------------------

void CameraManager::ApplyMode(CameraMode RequestedMode) {
  // Also drops the near plane and halved field of view of a driving angle, so entering
  // IngameDriving needs a later SetCameraAngle to bring them back.
  CurrentCameraMode = RequestedMode;
  if (engine::Camera* camera = MainCamera.get()) camera->nearClipPlane = 0.1f;
  IsHalfFOVMode = false;
  ActiveFOVFull = kMenuFOV;
  ApplyFOV();
}

void CameraManager::SetCameraMode(CameraMode RequestedMode) {
  ApplyMode(RequestedMode);
  SoundManager* sound = soundMan();
  if (!sound) return;
  // Cutscene matches neither branch and leaves the music as it was.
  if (RequestedMode == CameraMode::Menu) {
    sound->UnPauseSound(SoundManager::SoundList::MenuMusic);
  } else if (RequestedMode == CameraMode::IngameDriving || RequestedMode == CameraMode::IngameWalking) {
    sound->PauseSound(SoundManager::SoundList::MenuMusic);
  }
}

// The stored CameraAngle is untouched, so the player's choice returns once the garage or override
// ends.
int CameraManager::EffectiveCameraAngle() const {
  if (overrideObject || InGarage()) return 0;
  return CameraAngle;
}

const char* CameraManager::AngleName(int angle) {
  if (angle < 0 || angle >= kAngleCount) return "";
  return kAngles[angle].name;
}

void CameraManager::SetCameraAngle(int /*AngleID*/, bool IsUserSet) {
  // Must come before the table lookup. It also makes the cycle wrap: NextCameraAngle steps from 4
  // to 5, and this turns it into 0.
  if (CameraAngle < 0 || CameraAngle >= kAngleCount) CameraAngle = 0;
  // In other modes the angle is only saved; the lens, the distance and the message wait for a call
  // made while driving.
  if (CurrentCameraMode == CameraMode::IngameDriving) {
    const AngleRow& row = kAngles[CameraAngle];
    if (engine::Camera* camera = MainCamera.get()) camera->nearClipPlane = row.nearPlane;
    IsHalfFOVMode = row.halfFOV;
    ApplyFOV();
    LastFPDistance = row.presetDistance;
    if (IsUserSet) {
      if (IngameMessageManager* messages = messageMan()) messages->ShowMessage(row.name, 1, 0.2f, true, true);
    }
  }
  GameStore::Get().SetInt(kAngleKey, CameraAngle);
}

void CameraManager::NextCameraAngle() {
  // Restarts the report's 60 seconds so they count time on the new angle only.
  TimeSinceLastCameraAnalyticsLog = 0;
  HasCameraAngleBeenChangedThisSession = true;
  CameraAngle += 1;
  SetCameraAngle(CameraAngle, true);
}

void CameraManager::SetCameraFOV(float Amount) {
  ActiveFOVFull = Amount;
  ApplyFOV();
}

void CameraManager::ApplyFOV() {
  engine::Camera* camera = MainCamera.get();
  if (!camera) return;
  // Half mode halves only the part beyond 60 degrees: a request for 90 gives 75, and 60 stays 60.
  // ActiveFOVFull keeps the full request, so switching angle can recompute from it.
  float extra = ActiveFOVFull - kMenuFOV;
  camera->fieldOfView = kMenuFOV + (IsHalfFOVMode ? extra / 2 : extra);
}

// --- Placement ----------------------------------------------------------------------------------

Transform* CameraManager::CameraTransform() const {
  engine::Camera* camera = MainCamera.get();
  return camera ? camera->transform() : nullptr;
}

// A non-null result also guarantees that ActiveFollowTarget is set, which FollowRig relies on when
// it uses the body without a check of its own.
VehicleHandler* CameraManager::DrivingVehicle() const {
  VehicleManager* vehicles = VehicleManager::Instance.get();
  if (!vehicles || !vehicles->activeVehicle || !ActiveFollowTarget) return nullptr;
  return vehicles->activeVehicle.get();
}

void CameraManager::SetInitialCamera(Transform* /*VehicleTransform*/) {
  if (CurrentCameraMode != CameraMode::IngameDriving || !DrivingVehicle()) return;
  if (EffectiveCameraAngle() == 1) CopyFirstPersonPoint();
  else FollowRig(engine::Time::deltaTime(), false);
}

void CameraManager::ReturnToInitialMenuPosition() {
  Transform* cam = CameraTransform();
  if (!cam) return;
  cam->SetPosition(initialMenuPosition);
  cam->SetEulerAngles(initialMenuEulerAng);
}

// When the target moves by the same offset, its distance and bearing to the camera are unchanged,
// so the follow rig sees no jump.
void CameraManager::SeamlessTeleport(const Vector3& Movement) {
  if (Transform* cam = CameraTransform()) cam->SetPosition(cam->position() + Movement);
}

void CameraManager::GarageTeleport() {
  ManualZoomChange = 0;
  ManualHeightChange = 0;
  ManualAngleChange = 0;
  // The camera's heading is yaw + 180 + 229, which is 49 degrees clockwise from the vehicle's
  // nose: ahead and to its right. InGarage must already be true, because FollowRig sets this angle
  // to 0 outside the garage.
  garageCameraAngle = 229;
  if (DrivingVehicle()) FollowRig(engine::Time::deltaTime(), false);
}

void CameraManager::EnableOverrideVelocity(const Vector3& WantedVelocity, bool TireSkid) {
  VelocityOverride = WantedVelocity;
  VeloFromTireSkid = TireSkid;
  UseVelocityOverride = true;
}

void CameraManager::DisableOverrideVelocity(bool TireSkid) {
  if (TireSkid && UseVelocityOverride && !VeloFromTireSkid) return;
  UseVelocityOverride = false;
}

void CameraManager::SetFollowTarget(engine::Rigidbody* Target) { ActiveFollowTarget = Target; }

// Lets the teleport's override last a frame plus 0.1 s. Passing false skips the tyre-skid test,
// which would otherwise refuse to end an override that a skid did not set.
engine::Routine CameraManager::ClearTeleportOverride() {
  co_await engine::Wait::NextFrame();
  co_await engine::Wait::Seconds(0.1f);
  DisableOverrideVelocity(false);
}

// --- Manual input -------------------------------------------------------------------------------

void CameraManager::MoveAngleDelta(float Delta) {
  float previous = ManualAngleChange;
  ManualAngleChange = WrapAngle(ManualAngleChange + Delta * -2850 * engine::Time::deltaTime());
  // The first move starts the orbit from where the camera trails, not from straight behind.
  if (previous == 0 && ManualAngleChange != 0 && !InGarage()) {
    // cachedCamToCar runs opposite to the orbit angle, hence the subtraction. With yaw 0 and the
    // camera at heading 90 it is 90; a first move of 5 gives 5 - 90 = -85, and FollowRig places
    // the camera at 0 + 180 - 85 = 95, just 5 degrees from where it was.
    ManualAngleChange = WrapAngle(ManualAngleChange - cachedCamToCar);
  }
  ManualControlTimer = WaitTimeForAutoControl;
}

void CameraManager::MoveZoomDelta(float Delta) {
  // The garage sets its own distance, so zoom input there is discarded and does not restart the
  // hold.
  if (InGarage()) {
    ManualZoomChange = 0;
    return;
  }
  ManualZoomChange = Mathf::Clamp(ManualZoomChange + Delta * 170 * engine::Time::deltaTime(), -2.0f, 20.0f);
  ManualControlTimer = WaitTimeForAutoControl;
}

void CameraManager::MoveHeightDelta(float Delta) {
  ManualHeightChange = Mathf::Clamp(ManualHeightChange + Delta * -180 * engine::Time::deltaTime(), -1.0f, 3.0f);
  ManualControlTimer = WaitTimeForAutoControl;
}

// With UserControlled false, zoom and height are kept, but the zeroed timer lets FollowRig start
// fading them on its next run.
void CameraManager::ResetManualCameraMovement(bool UserControlled) {
  ManualControlTimer = 0;
  ManualAngleChange = 0;
  if (UserControlled) {
    ManualZoomChange = 0;
    ManualHeightChange = 0;
  }
}

// --- Main update --------------------------------------------------------------------------------

void CameraManager::MainUpdate(float dt) {
  Transform* cam = CameraTransform();
  // Only the aim changes here; position, timers, reports and a pending teleport all wait until the
  // override is cleared.
  if (Transform* target = overrideObject.get()) {
    if (cam) cam->LookAt(target->position());
    return;
  }

  const bool inGarage = InGarage();
  if (!inGarage && IngameTeleportNextFrame) {
    // Cleared before the nested MainUpdate below, which would otherwise recurse without end. The
    // nested call does this step's whole normal update, so the outer one returns straight after
    // it. While the garage is shown the request stays pending.
    IngameTeleportNextFrame = false;
    garageCameraAngle = 0;
    ManualControlTimer = 0;
    ManualZoomChange = ManualHeightChange = ManualAngleChange = 0;
    VehicleManager* vehicles = VehicleManager::Instance.get();
    if (vehicles && vehicles->activeVehicle) {
      EnableOverrideVelocity(vehicles->activeVehicle->transform()->forward(), false);
      StartRoutine(ClearTeleportOverride());
    }
    MainUpdate(dt);
    return;
  }

  ReportAngleUse(dt);
  // Comes before UpdateUnderwater so that the overlay goes off in the same step, even if no
  // trigger exit was received.
  if (inGarage && m_water) m_water->ResetState();
  UpdateUnderwater();
  // In the physics step the step length stands for the frame; the frame's real time would be
  // taken once per step.
  if (ManualControlTimer > 0) {
    ManualControlTimer -= engine::Time::inFixedTimeStep() ? dt : engine::Time::unscaledDeltaTime();
  }

  switch (CurrentCameraMode) {
    case CameraMode::IngameWalking: {
      GameManager* game = gm();
      PlayerHandler* player = game ? game->Player.get() : nullptr;
      Transform* point = player ? player->CameraTransform.get() : nullptr;
      if (cam && point) {
        cam->SetPosition(point->position());
        cam->SetRotation(point->rotation());
      }
      break;
    }
    case CameraMode::IngameDriving: {
      int angle = EffectiveCameraAngle();
      // Angle 1 is placed by Update, so the rig must not move the camera as well.
      if (angle == 1 || !DrivingVehicle()) break;
      FollowRig(dt, angle != 4);
      break;
    }
    case CameraMode::Menu:
    case CameraMode::Cutscene:
      break;
  }
}

// Paused time is not counted. The event carries the stored CameraAngle, not the effective one.
void CameraManager::ReportAngleUse(float dt) {
  GameManager* game = gm();
  if (game && game->IsPaused) return;
  TimeSinceLastCameraAnalyticsLog += dt;
  if (TimeSinceLastCameraAnalyticsLog < 60) return;
  TimeSinceLastCameraAnalyticsLog = 0;
  FirebaseAnalyticsManager::LogEvent("Camera Stats",
                                     HasCameraAngleBeenChangedThisSession ? "Time in mode (Changed this session)"
                                                                          : "Time in mode (Unchanged this session)",
                                     "Camera angle " + std::to_string(CameraAngle));
}

void CameraManager::UpdateUnderwater() {
  bool underwater = m_water && m_water->IsInWater;
  // Acts on changes only, so the overlay is switched once on entering and once on leaving the
  // water.
  if (underwater == UnderwaterEffectActive) return;
  UnderwaterEffectActive = underwater;
  if (UnderwaterUIOverlay) UnderwaterUIOverlay->SetActive(underwater);
}

void CameraManager::CopyFirstPersonPoint() {
  VehicleHandler* vehicle = DrivingVehicle();
  Transform* cam = CameraTransform();
  if (!vehicle || !cam) return;
  Transform* point = vehicle->data.Camera1stPersonTransform.get();
  if (!point) return;
  cam->SetPosition(point->position());
  cam->SetRotation(point->rotation());
}

float CameraManager::ActiveVehicleMph() const {
  const VehicleManager* vehicles = VehicleManager::Instance.get();
  return vehicles ? vehicles->GetSpeed() : 0.0f;
}

// Works out a direction from the target, a distance and a height, then puts the camera there and
// aims it. With no orbit the direction is the camera's present bearing, so a moving vehicle tows
// the camera round behind it. With an orbit the direction is fixed to the vehicle's yaw.
void CameraManager::FollowRig(float dt, bool easing) {
  Transform* cam = CameraTransform();
  VehicleHandler* vehicle = DrivingVehicle();
  if (!cam || !vehicle) return;
  engine::Rigidbody* body = ActiveFollowTarget.get();
  Transform* target = body->transform();
  const bool inGarage = InGarage();
  const int angle = EffectiveCameraAngle();
  const Vector3 T = body->position();
  const Vector3 C = cam->position();
  const float mph = ActiveVehicleMph();
  const VehicleData& vehicleSettings = vehicle->data;

  // Bearing from the target to the camera, and its angle from straight behind.
  Vector3 flat(C.x - T.x, 0, C.z - T.z);
  // A camera straight above or below the target has no bearing; the zero vector stands for that,
  // and the height term alone then sets the direction.
  lastPosDelta = flat.sqrMagnitude() > 0 ? flat.normalized() : Vector3::zero;
  const float yaw = target->eulerAngles().y;
  const float bearing = lastPosDelta.sqrMagnitude() > 0 ? Heading(lastPosDelta) : 0;
  cachedCamToCar = WrapAngle(yaw + 180 - bearing);

  // The hold counts down once, by real time in the main update, so it lasts its full length.
  if (ManualControlTimer <= 0) {
    // Removes about three times dt of each offset per step: at 0.02 s, 6 percent goes and 94
    // percent stays.
    float keep = 1 - 3 * dt;
    ManualHeightChange *= keep;
    ManualAngleChange *= keep;
    ManualZoomChange *= keep;
    // The fade alone would never reach 0, and any remaining orbit keeps the camera locked to the
    // yaw. Snapping below 1 degree hands it back to trailing.
    if (Mathf::Abs(ManualAngleChange) < 1) ManualAngleChange = 0;
  }

  // A slow turn of the garage view, 2.6 degrees per second, or about 138 s for a full circle.
  if (inGarage) garageCameraAngle -= 2.6f * dt;
  else garageCameraAngle = 0;

  const float orbit = garageCameraAngle + ManualAngleChange;
  Vector3 direction = orbit != 0 ? FromHeading(yaw + 180 + orbit) : lastPosDelta;
  // Replaces any orbit: the side view stands to the right and half as far back, whatever the
  // manual angle.
  if (angle == 2) direction = target->right() * 2 - target->forward();

  GarageCameraSettings garage;
  if (inGarage) garage = ReadGarageSettings();
  float base = inGarage ? garage.garageCameraDistance : vehicleSettings.defaultCameraDistance;
  if (angle == 3) base = 15;

  if (easing) {
    float wanted = InputManager::Instance && InputManager::Instance->GetAcceleration(InputManager::MovementType::Both) < 0
                       ? 2.0f
                       : 1.0f;
    // Closes a share dt of the gap, so negative acceleration input draws the camera back
    // gradually: from 1 towards 2 at 0.02 s, the first step gives 1.02.
    decelerateLerp += Mathf::Clamp01(dt) * (wanted - decelerateLerp);
  } else {
    decelerateLerp = 1;
  }

  // Speed adds 0.2 percent per mph in either direction, up to double at 500 mph. The far view's
  // base of 15 at 100 mph with no other change gives 15 * 1.2 = 18 m.
  float distance = ManualZoomChange + base * decelerateLerp * (1 + Mathf::Min(Mathf::Abs(mph) * 0.002f, 1.0f));
  // Only angle 0, which includes the garage, eases its distance, starting from LastFPDistance.
  // SetCameraAngle loads the preset there so the approach begins at a known distance.
  if (angle == 0 && easing) distance = LastFPDistance + Mathf::Clamp01(dt) * (distance - LastFPDistance);
  LastFPDistance = distance;

  float height = inGarage ? garage.garageCameraHeight : vehicleSettings.defaultCameraHeight;
  if (!inGarage && angle == 2) height *= 1.5f;
  if (!inGarage && angle == 3) height *= 2;
  height += Mathf::Clamp(mph * vehicleSettings.heightForSpeedMultiplier, 0.0f, vehicleSettings.heightForSpeedMultiplierMax);
  if (ManualControlTimer > 0) {
    // Tighter than the -1 to 3 that MoveHeightDelta allows, and written back so the stored offset
    // cannot build up beyond the garage's range.
    if (inGarage) ManualHeightChange = Mathf::Clamp(ManualHeightChange, -0.7f, 1.6f);
    height += ManualHeightChange;
  }

  const Vector3 lookAt = inGarage ? T : T + Vector3(0, 1, 0);
  if (angle == 4) {
    float reach = IsFlying() ? 150.0f : 50.0f;
    // Within reach the camera stands still and only turns to watch the vehicle pass. Beyond it,
    // the code below moves the camera back to the follow distance along its current bearing, and
    // the wait starts again.
    if (Vector3::Distance(C, T) < reach) {
      cam->LookAt(lookAt);
      return;
    }
  }

  // Height acts as a slope, not as metres: with a level unit direction, height 3 adds 0.42 upward,
  // which normalises to about 0.39, so at 9 m the camera sits about 3.5 m above the body.
  // Normalising keeps the total distance exact whatever the height.
  Vector3 u = Vector3(direction.x, direction.y + 0.14f * height, direction.z).normalized();
  cam->SetPosition(T + u * distance);
  cam->LookAt(lookAt);
}
