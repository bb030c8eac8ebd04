// GameManager: pause and mute, the back key, vehicle and walking mode, control settings,
// per-frame work and the quit statistics.
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/formats/NumberFormat.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UITweener.h"
#include "engine/ui/UIWidget.h"
#include "game/ads/AdMob_Manager.h"
#include "game/controls/CameraManager.h"
#include "game/controls/InputManager.h"
#include "game/controls/Joystick_NGUI.h"
#include "game/framework/GameManager.h"
#include "game/framework/feedback/IngameMessageManager.h"
#include "game/framework/save/SaveDataManager.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/framework/feedback/SoundManager.h"
#include "game/framework/platform/FirebaseAnalyticsManager.h"
#include "game/framework/platform/JarLoader.h"
#include "game/promo/IAS_Manager.h"
#include "game/promo/RatingHandler.h"
#include "game/vehicles/FlightMonitor.h"
#include "game/vehicles/PlayerHandler.h"
#include "game/vehicles/TrailerController.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"
#include "game/world/TrafficLaneManager.h"

namespace {
constexpr const char* kTag = "framework";
using Screen = ScreenManager::ScreenType;

// A missing label costs only a warning; the mode change goes on.
void SetLabelText(engine::UILabel* label, const std::string& text) {
  if (label) label->SetText(text);
  else engine::Log::Warning(kTag, "handed mode label is missing");
}
}  // namespace

void GameManager::SetWasPausedBeforeBackscreen(bool value) {
  m_wasPausedBeforeBackscreen = value;
  engine::Log::Info(kTag, std::string("WasPaused? ") + (value ? "True" : "False"));
}

// --- Pause and mute -------------------------------------------------------------------------
void GameManager::SetPausedState(bool inState) {
  // Repeated calls must stop here. A second pause would overwrite the remembered time scale with 0
  // and the remembered mute state with true, and resuming could no longer restore the real ones.
  if (IsPaused == inState) return;
  if (inState) {
    IsPaused = true;
    // Both values are remembered before the two calls below change them.
    MutedStateBeforePause = IsMuted;
    TimescaleBeforePause = engine::Time::timeScale();
    SetMutedState(true);
    engine::Time::SetTimeScale(0);
  } else {
    IsPaused = false;
    // A player who had muted the game before pausing stays muted.
    SetMutedState(MutedStateBeforePause);
    // A pause taken inside a flight tutorial's freeze must not resume into the freeze.
    float scale = TimescaleBeforePause < kFrozenTimeScale ? 1.0f : TimescaleBeforePause;
    // A remembered scale of 0.5 is restored as 0.5, while 0 or 1e-9 is below kFrozenTimeScale and
    // resumes at 1.
    engine::Time::SetTimeScale(scale);
    // Update adds scaled time, which stands still at scale 0, so after this the field counts game
    // time since the resume.
    TimeSincePaused = 0;
  }
}

void GameManager::SetMutedState(bool MutedState) {
  if (IsMuted == MutedState) return;
  // Updated even when there is no mixer, so the flag still follows the request and pausing can
  // remember it.
  IsMuted = MutedState;
  if (MainAudioMixer) MainAudioMixer->SetFloat("MasterVolume", MutedState ? -80.0f : 0.0f);
  else engine::Log::Warning(kTag, "no master mixer to mute");
}

// --- Back key -------------------------------------------------------------------------------
void GameManager::SetBackscreenState(bool inState) {
  // Opening twice would record the pause made by the first opening as the earlier state, and
  // closing would then leave the game paused.
  if (isBackscreenOpen == inState) return;
  ScreenManager* screens = screenMan();
  if (inState) {
    isBackscreenOpen = true;
    // Must come before the pause below, which changes IsPaused.
    SetWasPausedBeforeBackscreen(IsPaused);
    SetPausedState(true);
    if (screens) screens->SetScreen(Screen::Backscreen, false);
  } else {
    isBackscreenOpen = false;
    // Returns to the state before opening. From running play this resumes the game; opened over a
    // paused game it passes true, which SetPausedState ignores because the game is already paused.
    SetPausedState(wasPausedBeforeBackscreen());
    IAS_Manager::RefreshBanners(IASAdSize::Square, false);
    if (screens) screens->HideScreen(Screen::Backscreen);
  }
}

// --- Vehicle and walking mode ---------------------------------------------------------------
void GameManager::SetVehicleMode(bool WantVehicleMode) {
  VehicleManager* vehicles = vehMan();
  VehicleHandler* active = vehicles ? vehicles->activeVehicle.get() : nullptr;
  engine::Transform* exit = active ? active->data.ExitTransform.get() : nullptr;
  // Only getting out can be refused, and the test comes before any state changes, so a blocked
  // door leaves mode, UI and camera as they were. Without an exit point or a player there is no
  // position to test and the switch goes ahead.
  if (!WantVehicleMode && exit && Player && !Player->CanSpawnAtPosition(exit->position())) {
    if (IngameMessageManager* messages = imm())
      messages->ShowMessage("Driver door blocked! Cannot get out of vehicle here.", 5, 1);
    return;
  }
  if (!exit) engine::Log::Warning(kTag, "the active vehicle has no exit point; the player is not placed");
  // The two UI lists are switched in opposite directions, so one mode's objects show while the
  // other's are hidden.
  IsInVehicleMode = WantVehicleMode;
  SetAll(VehicleModeUI, WantVehicleMode);
  SetAll(WalkingModeUI, !WantVehicleMode);
  CameraManager* camera = camMan();
  if (camera)
    camera->SetCameraMode(WantVehicleMode ? CameraManager::CameraMode::IngameDriving
                                          : CameraManager::CameraMode::IngameWalking);
  // Placed before the activation below, so a player getting out appears at the door and not where
  // they last stood.
  if (Player && exit) Player->SetSpawnPosition(exit->position(), exit->forward());
  if (Player) Player->sceneObject()->SetActive(!WantVehicleMode);
  if (Hose) Hose->SetActive(!WantVehicleMode);

  SoundManager* sound = soundMan();
  TrafficLaneManager* traffic = TrafficLaneManager::Instance.get();
  // Null without a player or its camera; the exit sound and both traffic calls are then skipped.
  engine::Transform* playerCamera = Player ? Player->CameraTransform.get() : nullptr;
  if (WantVehicleMode) {
    if (sound && active) sound->PlaySound(SoundManager::SoundList::EnterVehicle, active->transform()->position(), 1, 1, false);
    // The player's camera is monitored only on foot. During level entry it is not in the list at
    // this point, because RespawnTraffic has just cleared it, so the removal may find nothing.
    if (traffic && playerCamera) traffic->RemoveMonitoredTransform(playerCamera);
  } else {
    if (sound && playerCamera) sound->PlaySound(SoundManager::SoundList::ExitVehicle, playerCamera->position(), 1, 1, false);
    if (traffic && playerCamera) traffic->AddMonitoredTransform(playerCamera);
  }
  // Applies in both directions, whether the player gets in or out.
  if (Player) Player->ForceDisableHose();
}

// --- Touch and controller layouts -----------------------------------------------------------
void GameManager::SetTouchUIMode() {
  SetAll(ControllerInputDisableObjects, true);
  SetAll(ControllerInputEnableObjects, false);
  SaveDataManager* save = SaveDataManager::Instance.get();
  // Applies the stored method again because SetControlMethod leaves the tilt and button containers
  // alone while a controller is active, so they may show an older choice. It does the same here if
  // InputManager still reports a controller.
  SetControlMethod(save ? save->PlayerSettings.ControlMethod : ControlMethods::Joystick);
}

void GameManager::SetControllerUIMode() {
  SetAll(ControllerInputDisableObjects, false);
  SetAll(ControllerInputEnableObjects, true);
}

void GameManager::SetControlMethod(ControlMethods InMethod) {
  // Recorded even while a controller is active, though the containers then stay unchanged. The
  // choice is not written to the settings record here.
  SelectedControlMethod = InMethod;
  InputManager* input = InputManager::Instance.get();
  if (!(input && input->IsControllerActive())) {
    bool tilt = InMethod == ControlMethods::Tilt;
    if (TiltControlsContainer) TiltControlsContainer->SetActive(tilt);
    if (ButtonControlsContainer) ButtonControlsContainer->SetActive(!tilt);
  }
  // Hidden in every case, so applying a method also closes the selection screen.
  if (ScreenManager* screens = screenMan()) screens->HideScreen(Screen::ControlSelect);
}

void GameManager::SetHandedMode(bool WantRightHandedMode, bool IsUserAction) {
  IsRightHandedMode = WantRightHandedMode;
  SetAll(RightHandedObjects, WantRightHandedMode);
  SetAll(LeftHandedObjects, !WantRightHandedMode);
  // Names the mode a press would switch to: in right-handed mode the text is "Switch to left
  // handed mode".
  SetLabelText(HandedModeLabel, std::string("Switch to ") + (WantRightHandedMode ? "left" : "right") + " handed mode");
  // Callers that only want to refresh the layout pass false, which avoids a write to the save
  // data.
  if (!IsUserAction) return;
  if (SaveDataManager* save = SaveDataManager::Instance.get()) {
    save->PlayerSettings.IsRightHanded = WantRightHandedMode;
    save->SaveSingle(SaveDataManager::SaveDataTypes::SavedData_Settings);
  }
}

// --- Flashing buttons -----------------------------------------------------------------------
void GameManager::SetIngameBikeSelectFlashState(bool IsFlashing) { SetFlashState(BikeSelectFlash, IsFlashing); }
void GameManager::SetIngameRespawnButtonFlashState(bool IsFlashing) { SetFlashState(RespawnButtonFlash, IsFlashing); }
void GameManager::SetIngameUnlinkTrailerButtonFlashState(bool IsFlashing) {
  SetFlashState(UnlinkTrailerButtonFlash, IsFlashing);
}
void GameManager::SetIngameRepairTrailerButtonFlashState(bool IsFlashing) {
  SetFlashState(RepairTrailerButtonFlash, IsFlashing);
}

// --- Links and teleport ---------------------------------------------------------------------
void GameManager::OpenRateLink() { RatingHandler::OpenRateLinkURL(); }
void GameManager::OpenMoreGamesLink() { RatingHandler::OpenMoreGamesLink(); }

void GameManager::SeamlessTeleport(const engine::Vector3& MovementAmount) {
  VehicleManager* vehicles = vehMan();
  VehicleHandler* active = vehicles ? vehicles->activeVehicle.get() : nullptr;
  // The body to move sits on CarScript's object, so without it there is nothing to teleport and
  // the call ends quietly.
  if (!active || !active->data.CarScript) return;
  engine::Rigidbody* body = active->data.CarScript->GetComponent<engine::Rigidbody>();
  if (!body) {
    engine::Log::Warning(kTag, "SeamlessTeleport: the vehicle has no rigid body");
    return;
  }
  // A trailer is optional; a null here means only the vehicle and the camera move.
  engine::Rigidbody* trailer = active->data.TrailerControl ? active->data.TrailerControl->GetComponent<engine::Rigidbody>() : nullptr;
  // Kinematic while moved, so the move adds no motion of its own.
  const engine::Vector3 velocity = body->velocity(), spin = body->angularVelocity();
  engine::Vector3 trailerVelocity, trailerSpin;
  // The velocities are read before this switch and written back after it is undone, because a
  // kinematic body is not driven by its velocity. Changing that order could stop the vehicle dead.
  body->SetIsKinematic(true);
  if (trailer) {
    trailerVelocity = trailer->velocity();
    trailerSpin = trailer->angularVelocity();
    trailer->SetIsKinematic(true);
  }
  engine::Vector3 movement = MovementAmount;
  engine::Vector3 target = body->position() + movement;
  engine::RaycastHit hit;
  // The ray falls straight down from 10 above the target, so a hit corrects only the height. With
  // the body at height 2, a move of (100, 0, 0) and ground at height 3, the movement becomes (100,
  // 1, 0) and the body is set on the hit point. On a miss the requested movement is used
  // unchanged.
  if (engine::Physics::Raycast(target + engine::Vector3::up * 10.0f, engine::Vector3::down, hit)) {
    movement = movement + (hit.point - target);
    target = hit.point;
  }
  body->SetPosition(target);
  body->SetIsKinematic(false);
  body->SetVelocity(velocity);
  body->SetAngularVelocity(spin);
  if (trailer) {
    // Uses the corrected movement, so the trailer keeps its offset from the vehicle; the raw
    // argument would shift it by the height correction.
    trailer->SetPosition(trailer->position() + movement);
    trailer->SetIsKinematic(false);
    trailer->SetVelocity(trailerVelocity);
    trailer->SetAngularVelocity(trailerSpin);
  }
  // The camera gets the same corrected movement, which keeps its view of the vehicle steady across
  // the jump.
  if (CameraManager* camera = camMan()) camera->SeamlessTeleport(movement);
}

void GameManager::SetFlashState(engine::UITweener* flash, bool IsFlashing) {
  if (!flash) {
    engine::Log::Warning(kTag, "a flashing button has no tweener");
    return;
  }
  if (IsFlashing) {
    flash->PlayForward();
    return;
  }
  // Rewinding and disabling stop the flash, and the widget is then set to opaque white whatever
  // colour the tweener begins with.
  flash->ResetToBeginning();
  flash->SetEnabled(false);
  if (engine::UIWidget* widget = flash->GetComponent<engine::UIWidget>()) widget->SetColor(engine::Color(1, 1, 1, 1));
}

// --- Per frame ------------------------------------------------------------------------------
void GameManager::Update() {
  UpdateReturningRater();
  // Comes before the back key is handled, so a resume in this frame leaves the count at exactly 0.
  TimeSincePaused += engine::Time::deltaTime();
  UpdateBackKey();
  UpdateControllerButtons();
}

void GameManager::UpdateReturningRater() {
  AnalyticsStore* record = settings();
  // All three conditions are needed: the player left to rate, a record exists and its flag is
  // still set.
  if (!hasPlayerLeftForRate || !record || !record->trackReturningRatePromptPlay) return;
  FirebaseAnalyticsManager::LogEvent("Rating Popup", "Returning Players",
                                     trackReturningRatePromptPlaySameSession ? "Returned Same Session"
                                                                             : "Returned New Session");
  // Both flags are cleared and the record saved, so the event is logged once and not again on the
  // next frame or after a restart.
  trackReturningRatePromptPlaySameSession = false;
  record->trackReturningRatePromptPlay = false;
  if (SaveDataManager* save = SaveDataManager::Instance.get())
    save->SaveSingle(SaveDataManager::SaveDataTypes::SavedData_Analytics);
}

void GameManager::UpdateBackKey() {
  // While a flight tutorial shows, the back key closes it and nothing else.
  if (FlightMonitor::OwnsBackKey()) return;
  InputManager* input = InputManager::Instance.get();
  // While IsBackButtonBusy is set, the press is dropped and not kept for later.
  if (IsBackButtonBusy || !input || !input->GetBackscreenKey()) return;
  AdMob_Manager* ads = AdMob_Manager::instance.get();
  // The press is ignored while the interstitial wait screen is visible, so no pause or back screen
  // opens over it.
  if (ads && ads->interstitialWaitScreen && ads->interstitialWaitScreen->activeInHierarchy()) return;
  // Placed after the early returns, so only a press that has an effect gives feedback.
  JarLoader::DoHapticFeedback(1);
  ScreenManager* screens = screenMan();
  // Running play goes to the pause screen; every other state toggles the back screen. From the
  // pause screen, one press opens the back screen and the next closes it, with the game still
  // paused because that state was remembered.
  if (screens && screens->IsScreenTopmost(Screen::Ingame) && !IsPaused) {
    screens->SetScreen(Screen::Pause, true);
    SetPausedState(true);
  } else {
    SetBackscreenState(!isBackscreenOpen);
  }
}

void GameManager::UpdateControllerButtons() {
  InputManager* input = InputManager::Instance.get();
  ScreenManager* screens = screenMan();
  // Controller buttons act only while Ingame is topmost, so they do nothing here under a menu or
  // the back screen.
  if (!input || !input->IsControllerActive() || !screens || !screens->IsScreenTopmost(Screen::Ingame)) return;
  VehicleManager* vehicles = vehMan();
  if (IsInVehicleMode && vehicles && vehicles->hasActiveVehicle()) {
    // Written only on the press and release edges; in between the value holds. The on-screen
    // handbrake button writes the same field, so the last writer wins.
    if (input->GetRightButtonDown()) input->touchHandbrakeValue = 1;
    if (input->GetRightButtonUp()) input->touchHandbrakeValue = 0;
  }
  if (input->GetTopButton())
    if (CameraManager* camera = camMan()) camera->NextCameraAngle();
}

// Runs on both losing and gaining focus. A finger lifted while the application is away may never
// report its release, and the stick or an axis would otherwise stay deflected.
void GameManager::OnApplicationFocus(bool /*hasFocus*/) {
  if (Joystick_NGUI* stick = Joystick_NGUI::Instance.get()) stick->ResetPosition();
  ClearTouchAxes();
}

void GameManager::OnApplicationQuit() {
  // One label is shared by all four events, for example "3 Fuels, 1 Refills", and the action text
  // carries the figure that differs.
  std::string label = std::to_string(AnalyticsTotalRefuels) + " Fuels, " + std::to_string(AnalyticsTotalWaterRefills) + " Refills";
  const char* category = "Session Exit Stats";
  FirebaseAnalyticsManager::LogEvent(category, label, std::to_string(AnalyticsTotalInterstitialImpressions) + " Interstitial Impressions");
  FirebaseAnalyticsManager::LogEvent(category, label, std::to_string(AnalyticsTotalBannerImpressions) + " Banner Impressions");
  VehicleManager* vehicles = vehMan();
  // Without a vehicle manager both distances are sent as 0, so the number of events stays the
  // same.
  float session = vehicles ? vehicles->TotalDriveDistanceSession : 0;
  float total = vehicles ? vehicles->TotalDriveDistance : 0;
  FirebaseAnalyticsManager::LogEvent(category, label, engine::FormatRoundTrip(session) + " Miles Driven (Session)");
  FirebaseAnalyticsManager::LogEvent(category, label, engine::FormatRoundTrip(total) + " Miles Driven (Total)");
}
