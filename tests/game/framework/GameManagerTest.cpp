// The game manager: start-up choices, level entry from the map button to the first screen,
// leaving play, pause and mute, the back key and its overlay, vehicle and walking mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UITweener.h"
#include "engine/ui/UIWidget.h"
#include "game/framework/quality/QualityThingie.h"
#include "game/vehicles/PlayerHandler.h"
#include "game/vehicles/TrailerController.h"
#include "game/vehicles/VehicleHandler.h"
#include "tests/game/framework/FrameworkFixture.h"

namespace zindle::test {
namespace {

using S = ScreenManager::ScreenType;
using engine::KeyCode;

class GameManagerTest : public FrameworkFixture {
 protected:
  // Map 0 presses the first map's button, any other number the second one's. Going through onClick
  // also covers the wiring of the buttons.
  void ClickMap(int map) {
    const char* name = map == 0 ? "StartGameMap1" : "StartGameMap2";
    fw.Screen(S::Menu)->transform()->Find(name)->sceneObject()->GetComponent<engine::UIButton>()->onClick.Invoke();
  }
  /// Steps until the in-game screen is on top; the real seconds that took, or -1.
  double RunUntilIngame(double limit = 10) {
    double start = engine::Time::realtimeSinceStartupAsDouble();
    // The limit runs on the real-time clock, so a time scale of 0 cannot make the loop endless. At
    // least one frame is stepped before the screen is looked at, so success is above 0 and -1 is a
    // time-out.
    while (engine::Time::realtimeSinceStartupAsDouble() - start < limit) {
      Step(1);
      if (screens().IsIngame()) return engine::Time::realtimeSinceStartupAsDouble() - start;
    }
    return -1;
  }
  void PressKey(KeyCode key) {
    input().QueueKeyDown(key);
    Step(1);
    // The release gets a frame of its own, so that the next PressKey counts as a new press.
    input().QueueKeyUp(key);
    Step(1);
  }
  float MasterVolume() {
    float v = 0;
    game().MainAudioMixer->GetFloat("MasterVolume", v);
    return v;
  }
};

// --- Start-up -------------------------------------------------------------------------------

TEST(GameManagerStartUp, SensitivityAndFirstScreenFromTheSavedSettings) {
  struct Row {
    float saved;
    float expected;
    int personalisedAds;
    bool menu;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Row rows[] = {
      {9.9f, 17, 2, true},    // below 10: the default
      {10, 10, 2, true},      // the limits stay as saved
      {30, 30, 1, false},     // any consent value but 2 opens the consent flow
      {30.1f, 17, 0, false},  // above 30: the default
      {nan, 17, 2, true},     // not a number: the default
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.saved);
    GameRuntime runtime;
    SettingsStore saved;
    saved.RotationSensitivity = r.saved;
    saved.personalisedAds = r.personalisedAds;
    // The record has to be in the store before Build, since start-up reads it; it is encrypted the
    // way the save manager itself stores it.
    runtime.store().SetString("SavedData_Settings", SaveDataManager().EncryptData(saved));
    content::FrameworkScene fw;
    runtime.Build([&](engine::Scene& s) { fw = content::BuildFramework(s); });
    runtime.Frame(1.0 / 60);
    EXPECT_EQ(fw.game->RotationSensitivity, r.expected);
    // NaN is not equal to itself, so that row has to be checked with isnan.
    EXPECT_TRUE(std::isnan(r.saved) ? std::isnan(fw.save->PlayerSettings.RotationSensitivity)
                                    : fw.save->PlayerSettings.RotationSensitivity == r.saved)
        << "the saved record is not changed";
    EXPECT_EQ(fw.screens->IsScreenTopmost(S::Menu), r.menu);
  }
}

TEST_F(GameManagerTest, CreationKeepsTheScreenAwakeAndRunsInTheBackground) {
  BuildScene();
  EXPECT_EQ(engine::Application::sleepTimeout(), engine::SleepTimeout::NeverSleep);
  EXPECT_TRUE(engine::Application::runInBackground());
}

TEST_F(GameManagerTest, PremiumPlaySwitchesAdsOffAtStartUp) {
  // Only the TV option is set and the premium flag stays false: a TV build alone is enough to
  // switch ads off.
  options.androidTV = true;
  BuildScene();
  for (const char* c : {"Ads.HideBanner", "Ads.DestroyBanner", "Ads.CancelInterstitial", "Ads.RemovalOn"})
    EXPECT_TRUE(calls.Has(c)) << c;
  EXPECT_FALSE(game().adsButtonOnThePauseScreen->activeSelf());
  EXPECT_FALSE(game().adsButtonOnTheFuelScreen->activeSelf());
  EXPECT_FALSE(fuel->FuelContainer->activeSelf());
  EXPECT_FALSE(fuel->WaterbarContainer->activeSelf());
}

TEST_F(GameManagerTest, MissingAdButtonsAreLoggedAndSkipped) {
  BuildScene();
  game().adsButtonOnThePauseScreen = nullptr;
  game().adsButtonOnTheFuelScreen = nullptr;
  game().DisableAds();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "pause ads button is missing"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "fuel ads button is missing"));
}

// --- Level entry ----------------------------------------------------------------------------

TEST_F(GameManagerTest, LevelEntryWithAnInterstitialThatLoads) {
  BuildScene();
  ads->onLoad = RecordingAds::Load::Loading;
  ClickMap(0);
  EXPECT_TRUE(screens().IsScreenTopmost(S::Loading));
  EXPECT_TRUE(game().InterstitialWanted);
  EXPECT_TRUE(calls.Has("Vehicles.LoadSaved"));
  EXPECT_TRUE(calls.Has("Traffic.SetActiveMap 0"));
  // Just past the 0.5 s that the loading screen waits before asking for an ad.
  StepSeconds(0.55);
  ASSERT_TRUE(calls.Has("Ads.LoadInterstitial"));
  // One more second stays below the limit after which entry gives up on the ad.
  StepSeconds(1.0);
  EXPECT_FALSE(calls.Has("Ads.CancelInterstitial")) << "still waiting for the ad";
  // The ad arrives and shows behind the loading screen.
  ads->intIsReady[0] = true;
  ads->intIsLoading[0] = false;
  double took = RunUntilIngame();
  ASSERT_GT(took, 0.5) << "end of frame and 0.5 s more before going on";

  // The chain of level entry: each call must come before its right neighbour. The fuel top-up
  // precedes the cancelling of the ad, and old traffic is removed before the vehicle is spawned.
  std::vector<std::string> order = {"Vehicles.LoadSaved",     "Ads.LoadInterstitial",       "Fuel.SetMinFuel",
                                    "Ads.CancelInterstitial", "Traffic.DespawnAll",         "Vehicles.Spawn levelEnter",
                                    "Vehicles.SaveDriveDistance", "Tilt.Calibrate",         "Camera.Mode 2",
                                    "Camera.SetAngle",        "Camera.SetInitial"};
  for (std::size_t i = 0; i + 1 < order.size(); ++i)
    EXPECT_LT(calls.IndexOf(order[i]), calls.IndexOf(order[i + 1])) << order[i] << " before " << order[i + 1];
  EXPECT_TRUE(game().IsInVehicleMode);
  EXPECT_TRUE(fw.Screen(S::Ingame)->activeSelf());
  Step(2);
  for (const auto& m : game().menuModels) EXPECT_FALSE(m->activeSelf());
  EXPECT_FALSE(fw.game->MapObjects[1]->activeSelf());
  EXPECT_TRUE(fw.game->MapObjects[0]->activeSelf());
}

TEST_F(GameManagerTest, LevelEntryWaitsInRealTimeEndsOfFrameAndNextFrames) {
  BuildScene();
  // The load ends at once without an ad: end of frame and 0.5 s, then the top-up.
  ads->onLoad = RecordingAds::Load::Nothing;
  engine::Time::SetTimeScale(0.25f);  // real-time waits do not stretch with the time scale
  const double clicked = engine::Time::realtimeSinceStartupAsDouble();
  ClickMap(0);
  double loadAt = -1, fuelAt = -1;
  std::int64_t ingameFrame = -1, modelsOffFrame = -1;
  // 600 frames are ten seconds, so an entry that hangs ends in the assertion below and not in an
  // endless loop.
  for (int i = 0; i < 600 && modelsOffFrame < 0; ++i) {
    Step(1);
    const double now = engine::Time::realtimeSinceStartupAsDouble() - clicked;
    if (loadAt < 0 && calls.Has("Ads.LoadInterstitial")) loadAt = now;
    if (fuelAt < 0 && calls.Has("Fuel.SetMinFuel")) fuelAt = now;
    if (ingameFrame < 0 && screens().IsIngame()) ingameFrame = engine::Time::frameCount();
    if (ingameFrame >= 0 && modelsOffFrame < 0 && !game().menuModels[0]->activeSelf())
      modelsOffFrame = engine::Time::frameCount();
  }
  // Restored before the first ASSERT, which would leave the test at once with the slow scale still
  // set.
  engine::Time::SetTimeScale(1);
  ASSERT_GT(modelsOffFrame, 0) << "level entry never ended";
  // The tolerance of 0.04 s is a little over two frames at 60 a second.
  EXPECT_NEAR(loadAt, 0.5, 0.04) << "0.5 s of real time on the loading screen";
  EXPECT_NEAR(fuelAt - loadAt, 0.5, 0.04) << "end of frame, then 0.5 s of real time";

  // Counting the cancel as frame 0, traffic is removed in frame 9, the vehicle spawns in 10, the
  // camera switches in 11, the in-game screen shows in 14 and the menu models go off in 15.
  const std::int64_t cancel = calls.FrameOf("Ads.CancelInterstitial");
  ASSERT_EQ(calls.FrameOf("Fuel.SetMinFuel"), cancel);
  EXPECT_EQ(calls.FrameOf("Traffic.DespawnAll") - cancel, 9) << "ten ends of frame, the first in the same frame";
  EXPECT_EQ(calls.FrameOf("Vehicles.Spawn levelEnter") - calls.FrameOf("Traffic.DespawnAll"), 1);
  EXPECT_EQ(calls.FrameOf("Camera.Mode 2") - calls.FrameOf("Vehicles.Spawn levelEnter"), 1);
  EXPECT_EQ(ingameFrame - calls.FrameOf("Camera.Mode 2"), 3);
  EXPECT_EQ(modelsOffFrame - ingameFrame, 1);
}

TEST_F(GameManagerTest, InterstitialThatNeverLoadsEndsTheWaitEvenWithTimeFrozen) {
  BuildScene();
  ads->onLoad = RecordingAds::Load::Loading;
  // Time scale 1; a flight tutorial's freeze; a pause's 0: the wait is bounded in real time.
  for (float scale : {1.0f, 1e-9f, 0.0f}) {
    SCOPED_TRACE(scale);
    // The three runs share one recorder; without clearing it, calls of an earlier run would
    // satisfy the checks.
    calls.Clear();
    screens().SetScreen(S::Menu);
    engine::Time::SetTimeScale(scale);
    ClickMap(1);
    double took = RunUntilIngame(20);
    engine::Time::SetTimeScale(1);
    ASSERT_GT(took, 0) << "level entry never ended";
    // The bounds take in the 0.5 s before the load and the limited wait for the ad, and are the
    // same for each time scale.
    EXPECT_LT(took, 4.5);
    EXPECT_GT(took, 3.0);
    EXPECT_TRUE(calls.Has("Ads.CancelInterstitial"));
    EXPECT_FALSE(calls.Has("Fuel.SetMinFuel")) << "a wait that ran out skips the top-up";
    EXPECT_FALSE(ads->intWantedVisible[0]) << "the late ad must not show in play";
  }
}

TEST_F(GameManagerTest, TvBuildNeverLoadsAnInterstitialNorTopsUpFuel) {
  options.androidTV = true;
  BuildScene();
  calls.Clear();
  ClickMap(0);
  ASSERT_GT(RunUntilIngame(), 0);
  // Entry still marks the ad as wanted on TV; it is the load itself that is left out.
  EXPECT_TRUE(game().InterstitialWanted);
  EXPECT_FALSE(calls.Has("Ads.LoadInterstitial"));
  EXPECT_FALSE(calls.Has("Fuel.SetMinFuel"));
}

TEST_F(GameManagerTest, TrafficRespawnByMapAndQuality) {
  BuildScene();
  struct Row {
    int map;
    bool low;
    int succeedEvery;
    int attempts;
    int vehicles;
  };
  // Full quality aims at 30 cars, low quality at 20. If every second attempt succeeds, 30 cars
  // take 60 attempts; if none does, low quality gives up after 4 x 20 = 80.
  const Row rows[] = {
      {0, false, 1, 30, 30},  // 30 cars
      {0, true, 1, 20, 20},   // low quality: stops at 20
      {1, true, 0, 80, 0},    // nothing spawns: 4 x 20 attempts at most
      {1, false, 2, 60, 30},  // every second attempt spawns
      {2, false, 1, 0, 0},    // another map id gets no traffic
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.map);
    // A static flag that outlives the row and the test; the last row leaves it false.
    QualityThingie::lowQuality = r.low;
    traffic->spawnAttempts = 0;
    traffic->succeedEvery = r.succeedEvery;
    screens().SetScreen(S::Menu);
    game().SetMap(r.map);
    game().EnterGame();
    ASSERT_GT(RunUntilIngame(), 0);
    EXPECT_EQ(traffic->spawnAttempts, r.attempts);
    // The test resets the attempts but not this count, so the last row's 0 also needs the cars of
    // the row before to be gone.
    EXPECT_EQ(traffic->TotalAIVehicles, r.vehicles);
  }
}

TEST_F(GameManagerTest, ControlSelectionAndGarageAtTheEndOfEntry) {
  BuildScene();
  // A named controller whose button press switches to controller mode.
  auto connectController = [&] {
    Connect("Xbox Wireless Controller");
    Button(0, true);
    Button(0, false);
  };
  struct Row {
    const char* why;
    bool always, firstLaunch, selected, controller, asked;
  };
  // An active controller holds back the question of the "always" option but not that of a first
  // launch.
  const Row rows[] = {
      {"always asked", true, false, false, false, true},
      {"always, but a controller is active", true, false, false, true, false},
      {"first launch, not chosen yet", false, true, false, true, true},
      {"first launch, chosen before", false, true, true, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    if (r.controller && !fw.input->IsControllerActive()) connectController();
    // The rows share one scene, so the controller is connected or pulled only where its state
    // differs from the row's. 61 steps cover the 60 frames between two reads of the controller
    // list.
    if (!r.controller && fw.input->IsControllerActive()) {
      input().QueueControllerCount(0);
      Step(61);
    }
    ASSERT_EQ(fw.input->IsControllerActive(), r.controller);
    game().AlwaysAskControlSelection = r.always;
    game().AskControlSelectionFirstLaunch = r.firstLaunch;
    save().PlayerAnalytics.HasSelectedControls = r.selected;
    screens().SetScreen(S::Menu);
    // Clears entries left by the row before; an old ControlSelect in the stack would count as
    // asked.
    screens().activeScreens.clear();
    game().EnterGame();
    ASSERT_GT(RunUntilIngame(), 0);
    // Asked: shown, then closed by the in-game screen; its entry stays below it.
    const auto& stack = screens().activeScreens;
    EXPECT_EQ(std::find(stack.begin(), stack.end(), S::ControlSelect) != stack.end(), r.asked);
  }
  game().AlwaysAskControlSelection = false;
  game().AlwaysAskVehicleSelection = true;
  screens().SetScreen(S::Menu);
  game().EnterGame();
  // Entry ends in the garage here, so RunUntilIngame would only run into its limit; a fixed time
  // is stepped instead.
  StepSeconds(3);
  EXPECT_TRUE(calls.Has("Garage.GotoGarage"));
  EXPECT_FALSE(screens().IsIngame());
}

// --- Leaving play ---------------------------------------------------------------------------

TEST_F(GameManagerTest, MainMenuButtonFailsARunningJobSilently) {
  BuildScene();
  game().EnterGame();
  ASSERT_GT(RunUntilIngame(), 0);
  jobs->IsInMission = true;
  // Non-zero axes and a paused game give the button something to undo; the checks below expect
  // both axes at 0 and the time scale back at 1.
  fw.input->SetAxis("Vertical_TouchInput", 1);
  fw.input->SetAxis("Horizontal_TouchInput", -1);
  game().SetPausedState(true);
  fw.Screen(S::Pause)->transform()->Find("GoMainMenu")->sceneObject()->GetComponent<engine::UIButton>()->onClick.Invoke();
  EXPECT_TRUE(calls.Has("Jobs.MissionFailed Quit to menu silent"));
  // Failing the job replaces the cleanup here; the plain cleanup is expected when no job runs.
  EXPECT_FALSE(calls.Has("Jobs.Cleanup"));
  EXPECT_FALSE(game().IsPaused);
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_EQ(fw.input->GetExtraAxisVal("Vertical_TouchInput"), 0.0f);
  EXPECT_EQ(fw.input->GetExtraAxisVal("Horizontal_TouchInput"), 0.0f);
  EXPECT_TRUE(screens().IsScreenTopmost(S::Menu));
  EXPECT_EQ(camera->CurrentCameraMode, CameraManager::CameraMode::Menu);
  EXPECT_TRUE(calls.Has("Camera.ReturnToMenu"));
  for (const auto& m : game().menuModels) EXPECT_TRUE(m->activeSelf());

  // Without a running job the job manager just cleans up.
  game().CleanupLevel(false);
  EXPECT_TRUE(calls.Has("Jobs.Cleanup"));
}

TEST_F(GameManagerTest, DestroyedCarGoesBackToARestorePoint) {
  BuildScene();
  game().CarDestroyed();
  EXPECT_TRUE(log.Contains("Car Destroyed"));
  EXPECT_TRUE(calls.Has("Garage.FlipButton"));
}

// --- Pause and mute -------------------------------------------------------------------------

TEST_F(GameManagerTest, NestedPausesResumeToTheScaleBeforeTheFirst) {
  BuildScene();
  struct Row {
    float before, after;
  };
  const Row rows[] = {
      {1.0f, 1.0f},
      {0.5f, 0.5f},   // slowed by a flight tutorial
      {1e-9f, 1.0f},  // a tutorial's freeze must not come back on resume
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.before);
    engine::Time::SetTimeScale(r.before);
    Step(10);
    game().SetPausedState(true);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_EQ(MasterVolume(), -80.0f);
    // For the 0.5 row: the first pause remembers 0.5 and sets 0, this line makes it 0.25, the
    // second pause neither stores that nor sets 0 again, and one resume brings back 0.5.
    engine::Time::SetTimeScale(0.25f);  // something else meddles while paused
    game().SetPausedState(true);        // a second pause changes nothing
    EXPECT_EQ(engine::Time::timeScale(), 0.25f);
    game().SetPausedState(false);
    EXPECT_FALSE(game().IsPaused);
    EXPECT_EQ(engine::Time::timeScale(), r.after);
    EXPECT_EQ(MasterVolume(), 0.0f);
    EXPECT_EQ(game().TimeSincePaused, 0.0f);
  }
  // A game muted before the pause stays muted after it.
  game().SetMutedState(true);
  game().SetPausedState(true);
  game().SetPausedState(false);
  // Mute is kept apart from pause, so a resume does not switch the sound back on.
  EXPECT_TRUE(game().IsMuted);
  EXPECT_EQ(MasterVolume(), -80.0f);
}

TEST_F(GameManagerTest, TimeSincePausedStandsStillWhilePaused) {
  BuildScene();
  Step(60);
  float before = game().TimeSincePaused;
  EXPECT_NEAR(before, 1.0f, 0.05f);
  game().SetPausedState(true);
  Step(60);
  // Pausing neither restarts nor advances the counter; it is the resume that sets it to 0.
  EXPECT_EQ(game().TimeSincePaused, before);
}

// --- Back key -------------------------------------------------------------------------------

TEST_F(GameManagerTest, BackKeyPausesThenTogglesTheOverlay) {
  BuildScene();
  screens().SetScreen(S::Ingame);
  PressKey(KeyCode::Escape);
  EXPECT_TRUE(screens().IsScreenTopmost(S::Pause));
  EXPECT_TRUE(game().IsPaused);
  EXPECT_TRUE(log.Contains("haptic 1"));

  PressKey(KeyCode::Escape);
  EXPECT_TRUE(screens().IsScreenTopmost(S::Backscreen));
  EXPECT_TRUE(fw.Screen(S::Pause)->activeSelf()) << "the overlay leaves the pause screen visible";
  // The pause state is remembered before the overlay pauses the game itself; read afterwards it
  // would be true each time.
  EXPECT_TRUE(game().wasPausedBeforeBackscreen());
  EXPECT_TRUE(log.Contains("WasPaused? True"));

  PressKey(KeyCode::Escape);
  EXPECT_FALSE(game().isBackscreenOpen);
  EXPECT_TRUE(screens().IsScreenTopmost(S::Pause));
  EXPECT_TRUE(game().IsPaused) << "the game was paused before the overlay";
}

TEST_F(GameManagerTest, OverlayOverTheMenuRestoresTheUnpausedState) {
  BuildScene();
  screens().SetScreen(S::Menu);
  PressKey(KeyCode::Escape);
  EXPECT_TRUE(game().isBackscreenOpen);
  EXPECT_TRUE(game().IsPaused);
  EXPECT_TRUE(log.Contains("WasPaused? False"));
  // The overlay had paused the game by itself; closing it goes back to the remembered unpaused
  // state.
  game().ToggleBackscreen();
  EXPECT_FALSE(game().IsPaused);
  EXPECT_TRUE(screens().IsScreenTopmost(S::Menu));
}

TEST_F(GameManagerTest, BackKeyIgnoredWhileBusyOrBehindTheAdWaitScreen) {
  BuildScene();
  screens().SetScreen(S::Ingame);
  game().IsBackButtonBusy = true;
  PressKey(KeyCode::Escape);
  EXPECT_TRUE(screens().IsIngame());
  game().IsBackButtonBusy = false;
  // A newly created object stands for a visible waiting screen; with it in place the key must do
  // nothing.
  ads->interstitialWaitScreen = scene().CreateObject("WaitScreen");
  PressKey(KeyCode::Escape);
  EXPECT_TRUE(screens().IsIngame());
  EXPECT_FALSE(game().IsPaused);
  // No haptic tick either: the press is dropped before it has an effect.
  EXPECT_FALSE(log.Contains("haptic"));
}

// --- Vehicle and walking mode ---------------------------------------------------------------

TEST_F(GameManagerTest, WalkingAndDrivingSwitchHudCameraPlayerAndTraffic) {
  BuildScene();
  // An active vehicle with its exit point, and a wall next to the driver's door.
  engine::SceneObject* car = scene().CreateObject("Car");
  car->transform()->SetPosition({5, 0, 5});
  VehicleHandler* vehicle = car->AddComponent<VehicleHandler>();
  engine::SceneObject* exit = scene().CreateObject("Exit", car->transform());
  // The exit lies 2 along negative x from a car at (5, 0, 5), which makes (3, 0, 5), where the
  // player is later expected.
  exit->transform()->SetLocalPosition({-2, 0, 0});
  vehicle->data.ExitTransform = exit->transform();
  vehicles->activeVehicle = vehicle;
  engine::SceneObject* playerObject = scene().CreateObject("Walker");
  PlayerHandler* player = playerObject->AddComponent<PlayerHandler>();
  player->CameraTransform = scene().CreateObject("Eyes", playerObject->transform())->transform();
  game().Player = player;
  game().SetVehicleMode(true);
  ASSERT_TRUE(game().IsInVehicleMode);

  engine::SceneObject* wall = scene().CreateObject("Wall");
  // The wall is centred half a unit from the exit point, so it blocks the way out.
  wall->transform()->SetPosition({2.5f, 0, 5});
  wall->AddComponent<engine::BoxCollider>();
  calls.Clear();
  game().SetVehicleMode(false);
  EXPECT_TRUE(calls.Has("Message Driver door blocked! Cannot get out of vehicle here."));
  EXPECT_TRUE(game().IsInVehicleMode) << "a blocked door changes nothing else";
  // The recorder was cleared just before, so one entry means that the warning was the whole
  // effect: no sound, camera or traffic call.
  EXPECT_EQ(calls.size(), 1u);

  // Removed at once: an object destroyed at the end of the frame would still block the door, since
  // no frame is stepped before the next call.
  scene().DestroyImmediate(wall);
  game().SetVehicleMode(false);
  EXPECT_FALSE(game().IsInVehicleMode);
  EXPECT_FALSE(game().VehicleModeUI[0]->activeSelf());
  EXPECT_TRUE(game().WalkingModeUI[0]->activeSelf());
  EXPECT_EQ(camera->CurrentCameraMode, CameraManager::CameraMode::IngameWalking);
  EXPECT_TRUE(playerObject->activeSelf());
  EXPECT_TRUE(game().Hose->activeSelf());
  EXPECT_EQ(player->pos(), (engine::Vector3{3, 0, 5}));
  EXPECT_TRUE(calls.Has("Sound 7")) << "ExitVehicle";
  // On foot, traffic watches the player's camera transform; back in the vehicle the list is
  // emptied again.
  ASSERT_EQ(traffic->TrafficMonitoredTransforms.size(), 1u);
  EXPECT_EQ(traffic->TrafficMonitoredTransforms[0].get(), player->CameraTransform.get());

  game().SetVehicleMode(true);
  EXPECT_TRUE(game().VehicleModeUI[0]->activeSelf());
  EXPECT_FALSE(playerObject->activeSelf());
  EXPECT_EQ(camera->CurrentCameraMode, CameraManager::CameraMode::IngameDriving);
  EXPECT_TRUE(calls.Has("Sound 6")) << "EnterVehicle";
  EXPECT_TRUE(traffic->TrafficMonitoredTransforms.empty());
}

// --- Control settings -----------------------------------------------------------------------

TEST_F(GameManagerTest, HandedModeSwitchesLayoutsLabelAndSavesOnlyUserChoices) {
  BuildScene();
  // Start-up may have saved already; with an empty store, a key found later comes from the calls
  // under test.
  store().DeleteAll();
  game().SetHandedMode(false, false);
  EXPECT_FALSE(game().RightHandedObjects[0]->activeSelf());
  EXPECT_TRUE(game().LeftHandedObjects[0]->activeSelf());
  EXPECT_EQ(game().HandedModeLabel->text(), "Switch to right handed mode");
  EXPECT_FALSE(store().HasKey("SavedData_Settings")) << "not a user action: nothing saved";
  EXPECT_TRUE(save().PlayerSettings.IsRightHanded);
  // The toggle starts from the layout on screen, which is left-handed, and not from the saved
  // setting, which is still right-handed; the result is right-handed.
  game().ToggleHandedMode();
  EXPECT_EQ(game().HandedModeLabel->text(), "Switch to left handed mode");
  EXPECT_TRUE(store().HasKey("SavedData_Settings"));
  game().SetHandedMode(false, true);
  EXPECT_FALSE(save().DecryptString(store().GetString("SavedData_Settings"), SettingsStore{}).IsRightHanded);
}

TEST_F(GameManagerTest, ControlMethodShowsItsTouchSetAndHidesTheChoice) {
  BuildScene();
  screens().SetScreen(S::ControlSelect);
  game().SetControlMethod(GameManager::ControlMethods::Tilt);
  EXPECT_TRUE(game().TiltControlsContainer->activeSelf());
  EXPECT_FALSE(game().ButtonControlsContainer->activeSelf());
  EXPECT_FALSE(fw.Screen(S::ControlSelect)->activeSelf());
  EXPECT_EQ(save().PlayerSettings.ControlMethod, GameManager::ControlMethods::Joystick) << "the saved choice stays";
  game().SetControlMethod(GameManager::ControlMethods::Joystick);
  EXPECT_FALSE(game().TiltControlsContainer->activeSelf());
  // The joystick method shares the container named for buttons.
  EXPECT_TRUE(game().ButtonControlsContainer->activeSelf());
}

TEST_F(GameManagerTest, ControllerHandbrakeFollowsTheButtonHeld) {
  BuildScene();
  engine::SceneObject* car = scene().CreateObject("Car");
  vehicles->activeVehicle = car->AddComponent<VehicleHandler>();
  game().SetVehicleMode(true);
  screens().SetScreen(S::Ingame);
  Connect("Xbox Wireless Controller");
  Button(0, true);
  Step(1);
  Button(0, false);
  ASSERT_TRUE(fw.input->IsControllerActive());
  EXPECT_FALSE(game().ControllerInputDisableObjects[0]->activeSelf()) << "controller layout";
  EXPECT_TRUE(game().ControllerInputEnableObjects[0]->activeSelf());

  input().QueueControllerButton(0, 1, true);  // "btn_right"
  Step(1);
  // The controller button is passed on into the same value that the touch handbrake writes, and it
  // has to be zeroed on release.
  EXPECT_EQ(fw.input->touchHandbrakeValue, 1.0f);
  Step(30);
  EXPECT_EQ(fw.input->touchHandbrakeValue, 1.0f) << "held";
  input().QueueControllerButton(0, 1, false);
  Step(1);
  EXPECT_EQ(fw.input->touchHandbrakeValue, 0.0f) << "released";

  input().QueueControllerButton(0, 3, true);  // "btn_top"
  Step(3);
  // The button was down for three frames, but the camera moves on once per press.
  EXPECT_EQ(calls.Count("Camera.NextAngle"), 1);
}

TEST_F(GameManagerTest, ReturningRaterIsCountedOnceAndSaved) {
  BuildScene();
  store().DeleteAll();
  // Both flags here and the one in the saved progress are set, as if the player had left to rate
  // the game and come back.
  game().hasPlayerLeftForRate = true;
  game().trackReturningRatePromptPlaySameSession = true;
  save().PlayerAnalytics.trackReturningRatePromptPlay = true;
  Step(1);
  EXPECT_FALSE(save().PlayerAnalytics.trackReturningRatePromptPlay);
  EXPECT_FALSE(game().trackReturningRatePromptPlaySameSession);
  EXPECT_TRUE(store().HasKey("SavedData_Analytics")) << "the progress record is saved";
  EXPECT_FALSE(store().HasKey("SavedData_Settings"));
  // Emptied again, so that a second save in the next five frames would show up.
  store().DeleteAll();
  Step(5);
  EXPECT_FALSE(store().HasKey("SavedData_Analytics")) << "once only";
}

TEST_F(GameManagerTest, FocusChangeClearsTouchAxesAndQuitSendsStatistics) {
  BuildScene();
  fw.input->SetAxis("Lean_TouchInput", 1);
  fw.input->SetAxis("Acceleration", 1);
  runtime.SetFocus(false);
  Step(1);
  EXPECT_EQ(fw.input->GetExtraAxisVal("Lean_TouchInput"), 0.0f);
  EXPECT_EQ(fw.input->GetExtraAxisVal("Acceleration"), 0.0f);

  game().AnalyticsTotalRefuels = 3;
  // A short session and a long history: plain decimals, never an exponent.
  vehicles->TotalDriveDistanceSession = 0.0003f;
  // The default stream format keeps six significant digits and would lose the .5 of this value.
  vehicles->TotalDriveDistance = 123456.5f;
  runtime.Quit();
  Step(1);
  // Each statistic is sent as an event of its own behind this common start; the refuels come from
  // the counter set above.
  const std::string head = "event Session Exit Stats / 3 Fuels, 0 Refills / ";
  EXPECT_TRUE(log.Contains(head + "0 Interstitial Impressions"));
  EXPECT_TRUE(log.Contains(head + "0 Banner Impressions"));
  EXPECT_TRUE(log.Contains(head + "0.0003 Miles Driven (Session)"));
  EXPECT_TRUE(log.Contains(head + "123456.5 Miles Driven (Total)"));
}

TEST_F(GameManagerTest, FlashingButtonsPlayAndStopWhite) {
  BuildScene();
  screens().SetScreen(S::Ingame);
  engine::UITweener* flash = game().BikeSelectFlash.get();
  auto* widget = flash->GetComponent<engine::UIWidget>();
  game().SetIngameBikeSelectFlashState(true);
  EXPECT_TRUE(flash->enabled());
  Step(10);
  EXPECT_NE(widget->color(), engine::Color(1, 1, 1, 1)) << "pulsing";
  game().SetIngameBikeSelectFlashState(false);
  EXPECT_FALSE(flash->enabled());
  // Stopping also rewinds the tween, so the button is left white and not at a colour halfway
  // through the pulse.
  EXPECT_EQ(flash->tweenFactor(), 0.0f);
  EXPECT_EQ(widget->color(), engine::Color(1, 1, 1, 1));
}

TEST_F(GameManagerTest, SeamlessTeleportKeepsMotionAndLandsOnTheGround) {
  BuildScene();
  engine::SceneObject* ground = scene().CreateObject("Ground");
  ground->transform()->SetPosition({0, -0.5f, 0});
  // Height 1 centred at y -0.5 puts the top of the ground at y 0.
  ground->AddComponent<engine::BoxCollider>()->SetSize({1000, 1, 1000});
  auto makeBody = [&](const char* name, engine::Vector3 at) {
    engine::SceneObject* o = scene().CreateObject(name);
    o->transform()->SetPosition(at);
    o->AddComponent<engine::BoxCollider>();
    auto* body = o->AddComponent<engine::Rigidbody>();
    // Without gravity and with no frame stepped afterwards, height and speed can change only
    // through the teleport.
    body->SetUseGravity(false);
    body->SetVelocity({5, 0, 0});
    body->SetAngularVelocity({0, 1, 0});
    return o;
  };
  engine::SceneObject* car = makeBody("Car", {0, 2, 0});
  engine::SceneObject* trailerObject = makeBody("Trailer", {-4, 2, 0});
  VehicleHandler* vehicle = car->AddComponent<VehicleHandler>();
  vehicle->data.CarScript = vehicle;
  vehicle->data.TrailerControl = trailerObject->AddComponent<TrailerController>();
  vehicles->activeVehicle = vehicle;

  // The car starts at height 2 and lands at 0, so the real offset is (100, -2, 0). The trailer
  // goes from (-4, 2, 0) to (96, 0, 0) and keeps its distance to the car.
  game().SeamlessTeleport({100, 0, 0});
  auto* body = car->GetComponent<engine::Rigidbody>();
  auto* trailer = trailerObject->GetComponent<engine::Rigidbody>();
  // Placed on the ground 2 m lower; the trailer moves by the same corrected offset.
  const engine::Vector3 carAt = car->transform()->position(), trailerAt = trailerObject->transform()->position();
  EXPECT_NEAR(carAt.x, 100, 1e-3);
  EXPECT_NEAR(carAt.y, 0, 0.01);
  EXPECT_NEAR(trailerAt.x, 96, 1e-3);
  EXPECT_NEAR(trailerAt.y, carAt.y, 1e-3);
  for (auto* b : {body, trailer}) {
    // A body left kinematic would no longer respond to forces, and the velocities have to survive
    // the move.
    EXPECT_FALSE(b->isKinematic());
    EXPECT_EQ(b->velocity(), (engine::Vector3{5, 0, 0}));
    EXPECT_EQ(b->angularVelocity(), (engine::Vector3{0, 1, 0}));
  }
  EXPECT_NEAR(camera->lastTeleport.x, 100, 1e-3);
  EXPECT_NEAR(camera->lastTeleport.y, carAt.y - 2, 1e-3) << "the camera moves by the corrected offset";
}

}  // namespace
}  // namespace zindle::test
