/*
 * Turns button events into game actions. Awake or Attach subscribes the handler to its button, the
 * event methods let through the event that matches ButtonEventType, and CallEvent passes the
 * button's action by way of CallEventX to the switch in RunAction. The actions mostly hand over to
 * manager singletons, which are checked for null first, so a scene without the manager ignores the
 * press. RunAction's result decides whether a haptic pulse follows.
 */
#include "game/framework/screens/ButtonHandler.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIWidget.h"
#include "game/ads/PersonalisationManager.h"
#include "game/controls/AccelerometerManager.h"
#include "game/controls/CameraManager.h"
#include "game/controls/InputManager.h"
#include "game/framework/feedback/ClickLockManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/feedback/MessagePopupManager.h"
#include "game/framework/save/SaveDataManager.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/framework/screens/SensitivityBarHandler.h"
#include "game/framework/platform/JarLoader.h"
#include "game/jobs/CashManager.h"
#include "game/jobs/ExtraTimeHandler.h"
#include "game/jobs/GarageManager.h"
#include "game/jobs/LevelPassedScreen.h"
#include "game/jobs/MishMan.h"
#include "game/jobs/RefuelScreen.h"
#include "game/jobs/RefuelingButton.h"
#include "game/promo/IAS_Manager.h"
#include "game/vehicles/FlightMonitor.h"
#include "game/vehicles/PlayerHandler.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/WingStateHandler.h"

namespace {

constexpr const char* kTag = "framework";
using S = ScreenManager::ScreenType;

// Passing true deactivates the other screen objects first, so the given screen is the one left
// showing.
void ShowOnly(S screen) {
  if (ScreenManager* screens = MonoBase::screenMan()) screens->SetScreen(screen, true);
}

void CalibrateTilt() {
  if (AccelerometerManager* tilt = AccelerometerManager::Instance.get()) tilt->SetCalibrationAngle();
}

void Unpause() {
  if (GameManager* game = MonoBase::gm()) game->SetPausedState(false);
}

void RefreshSquarePromo() { IAS_Manager::RefreshBanners(IASAdSize::Square, false); }

GarageManager* garage() { return GarageManager::Instance.get(); }

PersonalisationManager* consent() { return PersonalisationManager::Instance.get(); }

// The credits' names in pure yellow (brighter than the game's usual yellow).
std::string Highlight(const std::string& name) { return "[FFFF00]" + name + "[-]"; }

// Takes the name by value because it is lowercased in place, so "USB Keyboard" matches as "usb
// keyboard". The lambda's unsigned char parameter matters: tolower is undefined for negative
// values, which a plain char outside ASCII can have.
bool ContainsKeyboard(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name.find("keyboard") != std::string::npos;
}

}  // namespace

// The action and event type are set after AddComponent, so Awake must not depend on them. Listen
// is idempotent, so calling it here does no harm if Awake has already found the button.
ButtonHandler* ButtonHandler::Attach(engine::UIButton& button, ButtonType action, EventType when) {
  auto* handler = button.sceneObject()->AddComponent<ButtonHandler>();
  handler->ButtonActionType = action;
  handler->ButtonEventType = when;
  handler->Listen(button);
  return handler;
}

// Subscribes to all three events whatever the event type is. The choice is made when an event
// arrives, so ButtonEventType can be changed later without subscribing again.
void ButtonHandler::Listen(engine::UIButton& button) {
  button.onClick.Add(this, &ButtonHandler::OnClick);
  button.onPress.Add(this, &ButtonHandler::OnPress);
  button.onDoubleClick.Add(this, &ButtonHandler::OnDoubleClick);
}

void ButtonHandler::Awake() {
  // A cloned button starts without subscribers: hear the button on this object.
  if (auto* button = GetComponent<engine::UIButton>()) Listen(*button);
}

void ButtonHandler::OnClick() {
  if (ButtonEventType == EventType::OnClick) CallEvent();
}

// Press and release both update the held flag, whichever event type is set, because Update reads
// it. Only the press can run the action from here.
void ButtonHandler::OnPress(bool isDown) {
  IsPressDown = isDown;
  if (isDown && ButtonEventType == EventType::OnPress) CallEvent();
}

void ButtonHandler::OnDoubleClick() {
  if (ButtonEventType == EventType::OnDoubleClick) CallEvent();
}

// Repeats the action every frame while the button is held. OnDisable clears the flag, so a button
// hidden in the middle of a press does not go on firing when it is shown again.
void ButtonHandler::Update() {
  if (IsPressDown && ButtonEventType == EventType::OnUpdateWhilePressed) CallEvent();
}

// The action runs whether or not haptics are enabled; the flag is looked at only after RunAction
// has returned true.
void ButtonHandler::CallEventX(ButtonType inType) {
  if (RunAction(inType) && DoHapticFeedback) JarLoader::DoHapticFeedback(1);
}

// The result is about the pulse, not about success. Actions stopped by a guard or a null manager
// still return true, while the refused garage button and the actions without a handler return
// false.
bool ButtonHandler::RunAction(ButtonType inType) {
  using B = ButtonType;
  GameManager* game = gm();
  const bool tutorial = FlightMonitor::showingAnyTutorial();
  switch (inType) {
    case B::GoMainMenu:
      if (game) game->GoMainMenu();
      return true;
    case B::MoreGames:
      if (game) game->ToggleBackscreen();
      return true;
    case B::NextCameraAngle:
      if (!tutorial && CameraManager::Instance) CameraManager::Instance->NextCameraAngle();
      return true;
    case B::PauseGame:
      // A tutorial on screen swallows the press before the screen or the paused state changes, so
      // the two cannot get out of step.
      if (tutorial) return true;
      ShowOnly(S::Pause);
      if (game) game->SetPausedState(true);
      return true;
    case B::UnPauseGame:
      // The screen switch, the tilt calibration and the sensitivity bar's finish step all come
      // before Unpause, so they are done by the time the paused state is lifted.
      ShowOnly(S::Ingame);
      CalibrateTilt();
      if (SensitivityBarHandler::Instance) SensitivityBarHandler::Instance->OnProgressBarFinished();
      Unpause();
      RefreshSquarePromo();
      return true;
    case B::PopupMessageYesButton:
      if (MessagePopupManager* popup = popupMan()) popup->OnYesClick();
      return true;
    case B::PopupMessageNoButton:
      if (MessagePopupManager* popup = popupMan()) popup->OnNoClick();
      return true;
    case B::FlipVehicle:
      if (tutorial) return true;
      if (garage()) garage()->FlipButton();
      // A flip made while paused also resumes the game. It runs the whole UnPauseGame action, so
      // the screen and calibration steps are not left out.
      if (game && game->IsPaused) CallEventX(B::UnPauseGame);
      return true;
    case B::BackscreenQuit:
      runtime().Quit();
      return true;
    case B::BackscreenResume:
      if (game) game->SetBackscreenState(false);
      return true;
    case B::BackscreenRate:
      if (game) game->OpenRateLink();
      return true;
    case B::SelectOnScreenButtonsOrJoystick:
      ControlChoice(static_cast<int>(GameManager::ControlMethods::Joystick));
      return true;
    case B::SelectTiltControls:
      ControlChoice(static_cast<int>(GameManager::ControlMethods::Tilt));
      return true;
    case B::ChangeControls: {
      InputManager* input = InputManager::Instance.get();
      // An active controller blocks the control selection screen and brings up a toast instead. If
      // the main controller's name contains "keyboard", the keyboard help popup opens as well.
      if (input && input->IsControllerActive()) {
        JarLoader::DisplayToastMessage("You can only change controls while playing in touch mode!");
        const InputManager::ControllerData* pad = input->MainController();
        if (pad && ContainsKeyboard(pad->RefName)) input->ShowKeyboardControlHelpPopup();
      } else {
        ShowOnly(S::ControlSelectAdvanced);
      }
      return true;
    }
    case B::StartGameMap1:
    case B::StartGameMap2:
      // The first map button passes index 0 and the second passes index 1.
      if (game) game->StartGameMap(inType == B::StartGameMap1 ? 0 : 1);
      return true;
    case B::GoLevelSelect:
      RefreshSquarePromo();
      ShowOnly(S::LevelSelect);
      return true;
    // These five labels share one call, and the number in the label is not passed on.
    case B::SelectBike1:
    case B::SelectBike2:
    case B::SelectBike3:
    case B::SelectBike4:
    case B::SelectBike:
      if (garage()) garage()->SelectBike(false);
      return true;
    case B::ShowBikeSelect:
      // The take-off and air-brake tutorials refuse the garage outright, without a pulse.
      if (FlightMonitor::isShowing1 || FlightMonitor::isShowing2) return false;
      if (garage()) garage()->GarageButton();
      return true;
    case B::Refuel_OLD:
      if (RefuelingButton::Instance) RefuelingButton::Instance->RefuelButtonClick();
      return true;
    case B::ShowAboutDialog:
      if (MessagePopupManager* popup = popupMan())
        popup->ShowMessage("About", "Created by " + Highlight(kCreatorName) + "\n\nMusic - " + Highlight(kMusicCredit) +
                                        "\nIcons - " + Highlight(kIconCredit));
      return true;
    case B::ToggleHandedMode:
      if (game) game->ToggleHandedMode();
      return true;
    case B::ExitVehicle:
    case B::EnterVehicle:
      // One call serves both directions: EnterVehicle passes true and ExitVehicle passes false.
      if (game) game->SetVehicleMode(inType == B::EnterVehicle);
      return true;
    case B::ToggleSiren:
      ToggleSiren();
      return true;
    case B::ToggleHose: {
      PlayerHandler* player = game ? game->Player.get() : nullptr;
      if (!player) return true;
      player->ToggleHose();
      // Reads the hose state after the toggle, so the button is opaque at 1.0 while the hose runs
      // and dimmed to 0.75 when it is off.
      SetOwnAlpha(player->IsHoseActive ? 1.0f : 0.75f);
      return true;
    }
    case B::AcceptMission:
      if (MishMan* jobs = mishMan()) jobs->AcceptMission();
      return true;
    case B::DeclineMission:
      if (MishMan* jobs = mishMan()) jobs->DeclineMission();
      return true;
    case B::Flight:
      // The second and third tutorial flags block the wing toggle. The first lets it through, and
      // the press then also starts CashRoutine with 25 and calls that tutorial's callback.
      if (FlightMonitor::isShowing2 || FlightMonitor::isShowing3) return true;
      if (WingStateHandler::Instance) WingStateHandler::Instance->ToggleWingState(false, true);
      if (FlightMonitor::isShowing1) {
        CashManager::CashRoutine(25);
        FlightMonitor::Tutorial1Callback();
      }
      return true;
    case B::Blep:
      engine::Log::Info(kTag, "BLEP!");
      return true;
    case B::NextWing:
      if (garage()) garage()->NextWing();
      return true;
    case B::PreviousWing:
      if (garage()) garage()->PreviousWing();
      return true;
    case B::NextCar:
      if (garage()) garage()->NextCar();
      return true;
    case B::PreviousCar:
      if (garage()) garage()->PreviousCar();
      return true;
    case B::editGDPRSettings:
      if (consent()) consent()->OnManagePreferencesClicked();
      return true;
    case B::ContinuePersonalised:
      if (consent()) consent()->OnContinueButtonClicked();
      return true;
    case B::ContinueUnpersonalised:
      return true;
    case B::refuel_single:
    case B::refuel_double:
      // One handler serves both buttons; the flag is true for the double variant. The
      // missionComplete pair below works the same way.
      if (RefuelScreen::self) RefuelScreen::self->Clicked(inType == B::refuel_double);
      return true;
    case B::extra_time:
      ExtraTimeHandler::AddExtraTime();
      return true;
    case B::missionComplete_single:
    case B::missionComplete_double:
      if (LevelPassedScreen::self) LevelPassedScreen::self->Clicked(inType == B::missionComplete_double);
      return true;
    case B::SkipClickLock:
      if (ClickLockManager::Instance) ClickLockManager::Instance->SkipClickLock();
      return true;
    case B::TogglePersonalisation:
      if (consent()) consent()->OnPreferenceToggled();
      return true;
    // These actions have no handler here, so they reach the log line and return false, which means
    // no pulse. A number from one of the enum's gaps, such as 34, ends there too. Because the
    // switch has no default label, a compiler's switch warning can point out a newly added action.
    case B::ResetVehiclePosition:
    case B::ToggleSirenStinger:
    case B::ToggleSirenWail:
    case B::ToggleSirenYelp:
    case B::ToggleSirenOff:
    case B::ToggleSpecialAction:
    case B::RepairTrailer:
    case B::UnlinkTrailer:
    case B::RespawnTrailerItems:
      break;
  }
  engine::Log::Info(kTag, "Unknown button action!");
  return false;
}

// Applies the chosen method to the running game, records it in both save records and then returns
// to play. SaveData stores the records without flushing them. The screen, calibration and unpause
// steps run even when there is no save manager, and the axes are cleared last, once the new method
// is set.
void ButtonHandler::ControlChoice(int method) {
  auto chosen = static_cast<GameManager::ControlMethods>(method);
  if (GameManager* game = gm()) game->SetControlMethod(chosen);
  if (SaveDataManager* save = SaveDataManager::Instance.get()) {
    save->PlayerAnalytics.HasSelectedControls = true;
    save->PlayerSettings.ControlMethod = chosen;
    save->SaveData();
  }
  ShowOnly(S::Ingame);
  CalibrateTilt();
  Unpause();
  if (InputManager* input = InputManager::Instance.get()) input->ClearAxes();
}

// Switches the siren between off and Stinger: None becomes Stinger, and any siren that is on
// becomes None. A vehicle without a siren, or no vehicle manager at all, brings up the message
// instead.
void ButtonHandler::ToggleSiren() {
  using Siren = VehicleManager::SirenTypes;
  VehicleManager* vehicles = vehMan();
  if (vehicles && vehicles->HasActiveVehicleGotSiren()) {
    vehicles->ChangeSirenType(vehicles->IsActiveVehicleSirenOn() ? Siren::None : Siren::Stinger);
  } else {
    if (vehicles) vehicles->ChangeSirenType(Siren::None);
    if (MessagePopupManager* popup = popupMan())
      popup->ShowMessage("Vehicle does not have a siren attached!", "This vehicle does not have a siren!");
  }
  // Asks for the siren state again after the change, so the button shows the result and not the
  // request. Without a vehicle manager it is dimmed.
  SetOwnAlpha(vehicles && vehicles->IsActiveVehicleSirenOn() ? 1.0f : 0.75f);
}

// The widget is optional; a handler on an object without one skips the fade.
void ButtonHandler::SetOwnAlpha(float alpha) {
  if (auto* widget = GetComponent<engine::UIWidget>()) widget->SetAlpha(alpha);
}
