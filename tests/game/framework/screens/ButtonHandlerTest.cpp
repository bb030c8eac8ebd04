// The UI action dispatcher: when a button fires, what each action does, what the flight
// tutorials block, and the haptic pulse that follows.
#include <gtest/gtest.h>

#include "engine/ui/UISprite.h"
#include "game/framework/save/SaveDataManager.h"
#include "game/vehicles/PlayerHandler.h"
#include "game/vehicles/VehicleHandler.h"
#include "tests/game/framework/screens/UiActionsFixture.h"

namespace zindle::test {
namespace {

using B = ButtonHandler::ButtonType;
using E = ButtonHandler::EventType;
using S = ScreenManager::ScreenType;

// Fires UI actions through ButtonHandler and checks what reaches the managers, the screens and the
// vehicle state. A test either attaches a handler to a new button and invokes that button's
// events, or uses Run to perform an action directly. Effects are read from the calls recorded by
// the fixture, from the game manager and screens, and from the haptic pulses that Pulses counts in
// the log. Calls and log add up over a test, so counts cover everything since the last Clear.
class ButtonHandlerTest : public UiActionsFixture {};

TEST_F(ButtonHandlerTest, EachEventTypeFiresOnItsOwnEventOnly) {
  // Each row sends the same sequence of events to a handler listening for one type, so a handler
  // reacting to a foreign event shows up as an extra pulse. The hold row gives one pulse for each
  // of the 3 held frames and none for the frame after release, while the release row expects no
  // pulse at all.
  struct Row {
    E type;
    int pulses;  // after a click, a press held 3 frames, a release and a double click
  } rows[] = {
      {E::OnClick, 1}, {E::OnPress, 1}, {E::OnRelease, 0}, {E::OnDoubleClick, 1}, {E::OnUpdateWhilePressed, 3},
  };
  for (const Row& r : rows) {
    engine::SceneObject* o = runtime.scene().CreateObject("Button");
    auto* button = o->AddComponent<engine::UIButton>();
    ButtonHandler::Attach(*button, B::ContinueUnpersonalised, r.type);
    log.Clear();
    button->onClick.Invoke();
    button->onPress.Invoke(true);
    Step(3);
    // The release arrives as onPress with false, so an OnPress handler must ignore it: its row
    // expects one pulse and not two.
    button->onPress.Invoke(false);
    button->onRelease.Invoke();
    button->onDoubleClick.Invoke();
    Step(1);
    EXPECT_EQ(Pulses(), r.pulses) << "event type " << static_cast<int>(r.type);
    // The button goes away at once, so its handler can't add pulses to the next row.
    runtime.scene().DestroyImmediate(o);
  }
}

TEST_F(ButtonHandlerTest, DisablingTheButtonEndsAHold) {
  engine::SceneObject* o = runtime.scene().CreateObject("Button");
  auto* button = o->AddComponent<engine::UIButton>();
  ButtonHandler* h = ButtonHandler::Attach(*button, B::ContinueUnpersonalised, E::OnUpdateWhilePressed);
  button->onPress.Invoke(true);
  Step(1);
  // No release event is sent here: disabling the object alone has to clear the pressed state, and
  // enabling it again must not resume the hold.
  o->SetActive(false);
  EXPECT_FALSE(h->isPressDown());
  o->SetActive(true);
  log.Clear();
  Step(3);
  EXPECT_EQ(Pulses(), 0);
}

TEST_F(ButtonHandlerTest, ActionsReachTheirManagersAndPulse) {
  // The numbered bike actions and the plain one expect the same recorded call, so the number in
  // the action makes no difference to it.
  struct Row {
    B type;
    const char* call;
  } rows[] = {
      {B::NextCameraAngle, "Camera.NextAngle"},
      {B::SelectBike1, "Garage.SelectBike false"},
      {B::SelectBike4, "Garage.SelectBike false"},
      {B::SelectBike, "Garage.SelectBike false"},
      {B::ShowBikeSelect, "Garage.GarageButton"},
      {B::NextWing, "Garage.NextWing"},
      {B::PreviousWing, "Garage.PreviousWing"},
      {B::NextCar, "Garage.NextCar"},
      {B::PreviousCar, "Garage.PreviousCar"},
      {B::Refuel_OLD, "RefuelButton.Click"},
      {B::AcceptMission, "Jobs.AcceptMission"},
      {B::DeclineMission, "Jobs.DeclineMission"},
      {B::refuel_single, "Refuel.Clicked single"},
      {B::refuel_double, "Refuel.Clicked double"},
      {B::missionComplete_single, "LevelPassed.Clicked single"},
      {B::missionComplete_double, "LevelPassed.Clicked double"},
  };
  for (const Row& r : rows) {
    calls.Clear();
    log.Clear();
    Run(r.type);
    EXPECT_EQ(calls.Count(r.call), 1) << r.call;
    // Together with the count above, a total of one shows that the action reached its own manager
    // and nothing else.
    EXPECT_EQ(calls.size(), 1u) << r.call;
    EXPECT_EQ(Pulses(), 1) << r.call;
  }
}

TEST_F(ButtonHandlerTest, ScreenAndPlayActionsGoThroughTheGameManager) {
  // The steps below build on each other: each action starts from the screen and pause state that
  // the one before it left.
  fw.screens->SetScreen(S::Ingame);
  Run(B::MoreGames);
  EXPECT_TRUE(fw.game->isBackscreenOpen);
  EXPECT_TRUE(fw.game->IsPaused);
  Run(B::BackscreenResume);
  EXPECT_FALSE(fw.game->isBackscreenOpen);
  EXPECT_FALSE(fw.game->IsPaused);

  const bool rightHanded = fw.game->IsRightHandedMode;
  Run(B::ToggleHandedMode);
  EXPECT_NE(fw.game->IsRightHandedMode, rightHanded);

  Run(B::GoLevelSelect);
  EXPECT_TRUE(fw.screens->IsScreenTopmost(S::LevelSelect));
  EXPECT_EQ(fw.screens->GetTopmostScreen(), S::LevelSelect);

  Run(B::PauseGame);
  EXPECT_TRUE(fw.screens->IsScreenTopmost(S::Pause));
  EXPECT_TRUE(fw.game->IsPaused);
  Run(B::UnPauseGame);
  EXPECT_TRUE(fw.screens->IsScreenTopmost(S::Ingame));
  EXPECT_FALSE(fw.game->IsPaused);
  // The calls were never cleared in this test, so one calibration means that UnPauseGame did it
  // and the earlier BackscreenResume did not.
  EXPECT_EQ(calls.Count("Tilt.Calibrate"), 1);

  EXPECT_FALSE(runtime.hasQuit());
  Run(B::BackscreenQuit);
  // The quit is seen after one more frame, and it comes last because it ends the run.
  Step(1);
  EXPECT_TRUE(runtime.hasQuit());
}

TEST_F(ButtonHandlerTest, ValuesWithoutAnActionLogAndDoNotPulse) {
  // These integers are cast straight to the action type; each must reach the fallback, which logs
  // and gives no pulse.
  for (int v : {3, 12, 13, 14, 15, 30, 31, 32, 33, 34, 51, 59, 62, 200}) {
    log.Clear();
    Run(static_cast<B>(v));
    EXPECT_EQ(log.Count("Unknown button action!"), 1) << v;
    EXPECT_EQ(Pulses(), 0) << v;
  }
  log.Clear();
  Run(B::Blep);
  EXPECT_TRUE(log.Contains("BLEP!"));
  Run(B::ContinueUnpersonalised);
  // Blep and ContinueUnpersonalised call no manager here but still count as handled, so each gives
  // its pulse.
  EXPECT_EQ(Pulses(), 2);
  EXPECT_FALSE(log.Contains("Unknown button action!"));

  // NextCar pulses in the table test above, so zero here comes from the switch being off.
  probe->DoHapticFeedback = false;
  log.Clear();
  Run(B::NextCar);
  EXPECT_EQ(Pulses(), 0);
}

TEST_F(ButtonHandlerTest, FlightTutorialsBlockButKeepThePulse) {
  struct Row {
    int tutorial;  // 1 take-off, 2 air brake, 3 new vehicle
    B type;
    bool runs;
    int pulses;
  } rows[] = {
      {1, B::NextCameraAngle, false, 1},
      {3, B::FlipVehicle, false, 1},
      {2, B::PauseGame, false, 1},
      {1, B::ShowBikeSelect, false, 0},  // refused outright
      {2, B::ShowBikeSelect, false, 0},
      {3, B::ShowBikeSelect, true, 1},
      {2, B::Flight, false, 1},
      {3, B::Flight, false, 1},
  };
  for (const Row& r : rows) {
    // All three flags are written for each row, so a tutorial from the previous row can't stay
    // open.
    FlightMonitor::isShowing1 = r.tutorial == 1;
    FlightMonitor::isShowing2 = r.tutorial == 2;
    FlightMonitor::isShowing3 = r.tutorial == 3;
    calls.Clear();
    wings->IsWingsDeployed = false;
    log.Clear();
    Run(r.type);
    // An action may show itself as a recorded call, as deployed wings or as a pause, so all three
    // are checked. The first two are reset for each row; the pause is not, which works because the
    // one PauseGame row expects to be blocked.
    bool ran = !calls.empty() || wings->IsWingsDeployed || fw.game->IsPaused;
    EXPECT_EQ(ran, r.runs) << "tutorial " << r.tutorial << " action " << static_cast<int>(r.type);
    EXPECT_EQ(Pulses(), r.pulses) << "tutorial " << r.tutorial << " action " << static_cast<int>(r.type);
  }
}

TEST_F(ButtonHandlerTest, FlightDuringTheTakeOffTutorialPaysOnceAndClosesIt) {
  FlightMonitor::isShowing1 = true;
  // Flight is blocked by tutorials 2 and 3, but it is the very action that the take-off tutorial
  // waits for, so here it runs, pays 25 and closes the tutorial.
  Run(B::Flight);
  EXPECT_TRUE(wings->IsWingsDeployed);
  EXPECT_EQ(calls.Count("Cash.Award 25"), 1);
  EXPECT_FALSE(FlightMonitor::isShowing1);
  Run(B::Flight);  // the tutorial is closed: a plain fold
  EXPECT_FALSE(wings->IsWingsDeployed);
  // The total is still one award: the second press finds the tutorial closed and pays nothing.
  EXPECT_EQ(calls.Count("Cash.Award 25"), 1);
  EXPECT_EQ(Pulses(), 2);
}

TEST_F(ButtonHandlerTest, FlipOnThePauseScreenRestoresAndResumesWithTwoPulses) {
  fw.screens->SetScreen(S::Ingame);
  Run(B::PauseGame);
  ASSERT_TRUE(fw.game->IsPaused);
  ASSERT_TRUE(fw.screens->IsScreenTopmost(S::Pause));
  log.Clear();
  calls.Clear();
  Run(B::FlipVehicle);
  EXPECT_EQ(calls.Count("Garage.FlipButton"), 1);
  EXPECT_EQ(calls.Count("Tilt.Calibrate"), 1);
  EXPECT_FALSE(fw.game->IsPaused);
  EXPECT_TRUE(fw.screens->IsScreenTopmost(S::Ingame));
  // One pulse belongs to the flip and one to the resume it triggers from the pause screen.
  EXPECT_EQ(Pulses(), 2);

  log.Clear();
  Run(B::FlipVehicle);  // not paused: one pulse, no resume
  EXPECT_EQ(Pulses(), 1);
  // The calls were not cleared before the second flip, so a total of one means it did not
  // calibrate again.
  EXPECT_EQ(calls.Count("Tilt.Calibrate"), 1);
}

TEST_F(ButtonHandlerTest, ControlChoiceStoresBothRecordsAndStartsPlay) {
  // The axis and the pause are set to non-resting values first, so the choice has something
  // visible to reset: 0.5 must drop to 0 and the game must resume.
  fw.input->SetAxis("Horizontal_TouchInput", 0.5f);
  fw.game->SetPausedState(true);
  Run(B::SelectTiltControls);
  EXPECT_EQ(fw.game->SelectedControlMethod, GameManager::ControlMethods::Tilt);
  EXPECT_EQ(fw.save->PlayerSettings.ControlMethod, GameManager::ControlMethods::Tilt);
  EXPECT_TRUE(fw.save->PlayerAnalytics.HasSelectedControls);
  EXPECT_TRUE(fw.screens->IsScreenTopmost(S::Ingame));
  EXPECT_FALSE(fw.game->IsPaused);
  EXPECT_EQ(calls.Count("Tilt.Calibrate"), 1);
  EXPECT_FLOAT_EQ(fw.input->GetExtraAxisVal("Horizontal_TouchInput"), 0.0f);
  // Both records were written: a fresh load reads the choice back.
  SaveDataManager reread;
  std::string stored =
      store().GetString(std::string(SaveDataManager::KeyOf(SaveDataManager::SaveDataTypes::SavedData_Settings)));
  // The fallback record holds Joystick, so an unreadable text would give the wrong method here and
  // could not pass as a saved choice.
  EXPECT_EQ(reread.DecryptString(stored, SettingsStore{}).ControlMethod, GameManager::ControlMethods::Tilt);
  std::string analytics =
      store().GetString(std::string(SaveDataManager::KeyOf(SaveDataManager::SaveDataTypes::SavedData_Analytics)));
  EXPECT_TRUE(reread.DecryptString(analytics, AnalyticsStore{}).HasSelectedControls);

  Run(B::SelectOnScreenButtonsOrJoystick);
  EXPECT_EQ(fw.game->SelectedControlMethod, GameManager::ControlMethods::Joystick);
}

TEST_F(ButtonHandlerTest, ChangeControlsOpensTheScreenInTouchModeOnly) {
  Run(B::ChangeControls);
  EXPECT_TRUE(fw.screens->IsScreenTopmost(S::ControlSelectAdvanced));

  // A keyboard detected as the controller and used: the toast and the keyboard help.
  fw.screens->SetScreen(S::Menu);
  input().QueueControllerName(0, "Keyboard");
  // The controller name needs time to be picked up before the key press, which then marks that
  // controller as the one in use.
  Step(61);
  input().QueueKeyDown(engine::KeyCode::LeftShift);
  Step(1);
  input().QueueKeyUp(engine::KeyCode::LeftShift);
  Step(1);
  ASSERT_TRUE(fw.input->IsControllerActive());
  log.Clear();
  calls.Clear();
  Run(B::ChangeControls);
  EXPECT_TRUE(log.Contains("You can only change controls while playing in touch mode!"));
  // The single recorded call is the help popup, and the menu staying on top shows that the control
  // screen did not open.
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].starts_with("Popup ")) << calls[0];
  EXPECT_TRUE(fw.screens->IsScreenTopmost(S::Menu));
}

TEST_F(ButtonHandlerTest, SirenToggleFollowsTheVehicleAndDimsItsButton) {
  engine::SceneObject* o = runtime.scene().CreateObject("SirenButton");
  // The sprite has to be on the same object as the handler, since that is the one whose alpha the
  // toggle changes.
  auto* sprite = o->AddComponent<engine::UISprite>();
  ButtonHandler* h = ButtonHandler::Attach(*o->AddComponent<engine::UIButton>(), B::ToggleSiren);
  using Siren = VehicleManager::SirenTypes;

  h->CallEvent();  // no siren on this vehicle
  EXPECT_EQ(calls.Count("Popup Vehicle does not have a siren attached!"), 1);
  EXPECT_EQ(popups->lastBody, "This vehicle does not have a siren!");
  // 0.75 is the dimmed look for off; a refused toggle ends there too, because the siren isn't
  // running.
  EXPECT_FLOAT_EQ(sprite->alpha(), 0.75f);

  // A vehicle with a siren: the type is kept in its record.
  VehicleHandler* car = runtime.scene().CreateObject("Car")->AddComponent<VehicleHandler>();
  // The siren state is kept with the vehicle, so the test needs an active vehicle as well as the
  // flag saying it has a siren.
  vehicles->activeVehicle = car;
  vehicles->hasSiren = true;
  h->CallEvent();
  EXPECT_EQ(car->data.activeSirenType, Siren::Stinger);
  EXPECT_FLOAT_EQ(sprite->alpha(), 1.0f);
  h->CallEvent();
  EXPECT_EQ(car->data.activeSirenType, Siren::None);
  EXPECT_FLOAT_EQ(sprite->alpha(), 0.75f);
  // Still the one popup from the first press: toggling a siren that exists shows no message.
  EXPECT_EQ(calls.Count("Popup Vehicle does not have a siren attached!"), 1);
}

TEST_F(ButtonHandlerTest, HoseToggleDimsItsButtonWhenOff) {
  engine::SceneObject* o = runtime.scene().CreateObject("HoseButton");
  auto* sprite = o->AddComponent<engine::UISprite>();
  ButtonHandler* h = ButtonHandler::Attach(*o->AddComponent<engine::UIButton>(), B::ToggleHose);
  h->CallEvent();
  // The state is kept on the player and not on the button; the sprite merely follows it, full when
  // on and 0.75 when off.
  EXPECT_TRUE(fw.game->Player->IsHoseActive);
  EXPECT_FLOAT_EQ(sprite->alpha(), 1.0f);
  h->CallEvent();
  EXPECT_FLOAT_EQ(sprite->alpha(), 0.75f);
}

TEST_F(ButtonHandlerTest, AboutShowsThreeHighlightedCredits) {
  Run(B::ShowAboutDialog);
  EXPECT_EQ(calls.Count("Popup About"), 1);
  // The expected text is put together from the handler's own constants, so changing a credit needs
  // no change here. [FFFF00] starts yellow text and [-] ends it, once for each of the three
  // credits.
  EXPECT_EQ(popups->lastBody, std::string("Created by [FFFF00]") + ButtonHandler::kCreatorName + "[-]\n\nMusic - [FFFF00]" +
                                  ButtonHandler::kMusicCredit + "[-]\nIcons - [FFFF00]" + ButtonHandler::kIconCredit + "[-]");
}

TEST_F(ButtonHandlerTest, ScreenButtonsCarryTheirActionsAndRunOncePerClick) {
  struct Row {
    S screen;
    const char* path;
    B type;
  } rows[] = {
      {S::Menu, "StartGameMap1", B::StartGameMap1},
      {S::LevelSelect, "StartGameMap2", B::StartGameMap2},
      {S::Pause, "GoMainMenu", B::GoMainMenu},
      {S::Pause, "Resume", B::UnPauseGame},
      {S::GDPR, "ContinuePersonalised", B::ContinuePersonalised},
      {S::GDPR, "ManagePreferences", B::editGDPRSettings},
      {S::GDPR, "PersonalisationSettings/PersonalisationSlider", B::TogglePersonalisation},
      {S::Ingame, "VehicleHUD/BikeSelectButton", B::ShowBikeSelect},
      {S::Ingame, "PauseButton", B::PauseGame},
      {S::Ingame, "VehicleHUD/FlightButton", B::Flight},
      {S::Ingame, "WalkingHUD/EnterVehicleButton", B::EnterVehicle},
  };
  for (const Row& r : rows) {
    engine::UIButton* b = ButtonOn(r.screen, r.path);
    // The assertion stops the test on a missing button, because the next line uses the pointer.
    ASSERT_NE(b, nullptr) << r.path;
    auto handlers = b->sceneObject()->GetComponents<ButtonHandler>();
    // Exactly one handler is required: a second one on the same button would run its action twice
    // per click.
    ASSERT_EQ(handlers.size(), 1u) << r.path;
    EXPECT_EQ(handlers[0]->ButtonActionType, r.type) << r.path;
  }
  // The map button of a screen not yet shown starts the level entry, once.
  log.Clear();
  ButtonOn(S::Menu, "StartGameMap2")->onClick.Invoke();
  // Map IDs count from 0, so the button for map 2 selects ID 1.
  EXPECT_EQ(fw.game->ActiveMapID, 1);
  EXPECT_TRUE(fw.screens->IsScreenTopmost(S::Loading));
  EXPECT_EQ(Pulses(), 1);
  // Stops the routines that the level entry left running on the game manager, so the loading
  // doesn't go on past the checks.
  fw.game->StopAllRoutines();
}

}  // namespace
}  // namespace zindle::test
