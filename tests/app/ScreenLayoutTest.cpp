// Whole screens as a player sees them at the window sizes the game supports: the main menu, the
// consent preferences and the HUD in each control mode. Each is drawn (the pictures stay in
// the shot folder to be looked at) and read from the widget kit: every caption inside the
// window, none over another, none under another widget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/InputDevices.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIWidget.h"
#include "engine/ui/UIRoot.h"
#include "game/content/Vehicles.h"
#include "game/controls/InputManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/jobs/CashManager.h"
#include "game/jobs/GarageManager.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"
#include "tests/app/ScreenCheck.h"
#include "tests/app/ScreenShots.h"
#include "tests/support/LogCapture.h"

namespace zindle::test {
namespace {

using S = ScreenManager::ScreenType;

struct WindowSize {
  int width, height;
};
const WindowSize kWindowSizes[] = {{1280, 720}, {720, 1280}, {640, 360}, {3840, 2160}};

std::string SizeName(const WindowSize& size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += "\n  " + l;
  return text;
}

// The captions a screen must show, by text.
void ExpectCaptions(ScreenShotRun& run, std::initializer_list<const char*> texts, const std::string& what) {
  std::vector<Caption> captions = DrawnCaptions(*run.uiRoot());
  for (const char* text : texts) {
    bool found = false;
    for (const Caption& c : captions) found = found || c.text.find(text) != std::string::npos;
    EXPECT_TRUE(found) << what << ": no caption \"" << text << "\"";
  }
}

void ExpectReadable(ScreenShotRun& run, const engine::RgbaImage& image, const std::string& what) {
  std::vector<std::string> faults = ScreenFaults(run.runtime, image);
  EXPECT_TRUE(faults.empty()) << what << ":" << Join(faults);
}

class ScreenLayout : public ::testing::TestWithParam<WindowSize> {};

TEST_P(ScreenLayout, MainMenu) {
  ScreenShotRun run(GetParam().width, GetParam().height);
  ASSERT_TRUE(run.ok()) << run.error();
  SeedAnsweredConsent(run.store());
  run.Start();
  ASSERT_TRUE(run.screens()->IsScreenTopmost(S::Menu));
  engine::RgbaImage image = run.Capture("menu_" + SizeName(GetParam()));
  ExpectCaptions(run, {"City", "Coast", "Controls", "Zindle"}, "menu");
  ExpectReadable(run, image, "menu at " + SizeName(GetParam()));
}

TEST_P(ScreenLayout, ConsentPreferences) {
  ScreenShotRun run(GetParam().width, GetParam().height);
  ASSERT_TRUE(run.ok()) << run.error();
  run.Start();
  ASSERT_TRUE(run.screens()->IsScreenTopmost(S::GDPR));
  engine::Transform* manage = run.uiRoot()->transform()->Find("GDPR/ManagePreferences");
  ASSERT_TRUE(manage);
  manage->sceneObject()->GetComponent<engine::UIButton>()->onClick.Invoke();
  run.Frames(30);
  engine::RgbaImage image = run.Capture("consent_" + SizeName(GetParam()));
  ExpectCaptions(run, {"Ad personalisation", "Personalisation", "AGREE", "CLOSE"}, "consent");
  ExpectReadable(run, image, "consent preferences at " + SizeName(GetParam()));
}

// The screens a player passes on the way: the pause screen with its sensitivity bar, and the
// control choice the menu opens.
TEST_P(ScreenLayout, PauseAndControlChoice) {
  ScreenShotRun run(GetParam().width, GetParam().height);
  ASSERT_TRUE(run.ok()) << run.error();
  SeedAnsweredConsent(run.store());
  run.Start();
  ASSERT_TRUE(run.EnterMap(0));
  run.uiRoot()->transform()->Find("Ingame/PauseButton")->sceneObject()->GetComponent<engine::UIButton>()->onClick.Invoke();
  run.Frames(2);
  ASSERT_TRUE(run.screens()->IsScreenTopmost(S::Pause));
  engine::RgbaImage pause = run.Capture("pause_" + SizeName(GetParam()));
  ExpectCaptions(run, {"Paused", "Resume", "Main Menu", "handed mode", "Steering sensitivity"}, "pause");
  ExpectReadable(run, pause, "pause at " + SizeName(GetParam()));

  run.game()->GoMainMenu();
  run.Frames(2);
  run.uiRoot()->transform()->Find("Menu/ChangeControls")->sceneObject()->GetComponent<engine::UIButton>()->onClick.Invoke();
  run.Frames(2);
  ASSERT_TRUE(run.screens()->IsScreenTopmost(S::ControlSelectAdvanced));
  engine::RgbaImage controls = run.Capture("controls_" + SizeName(GetParam()));
  ExpectCaptions(run, {"Controls", "Joystick", "Tilt"}, "control choice");
  ExpectReadable(run, controls, "control choice at " + SizeName(GetParam()));
}

// The HUD of each control mode, in the vehicle and on foot.
TEST_P(ScreenLayout, HudInEachControlMode) {
  struct Mode {
    const char* name;
    int controlMethod;
    bool controller;
  };
  for (Mode mode : {Mode{"joystick", 0, false}, Mode{"tilt", 1, false}, Mode{"controller", 0, true}}) {
    ScreenShotRun run(GetParam().width, GetParam().height);
    ASSERT_TRUE(run.ok()) << run.error();
    SeedAnsweredConsent(run.store(), mode.controlMethod);
    run.Start();
    ASSERT_TRUE(run.EnterMap(0)) << mode.name;
    if (mode.controller) {
      // A pad plugged in and pressed takes over from touch.
      engine::InputDevices& devices = engine::InputDevices::Of(run.runtime);
      devices.QueueControllerName(0, "Generic Pad");
      run.Frames(61);
      devices.QueueControllerButton(0, 0, true);
      run.Frames(2);
      devices.QueueControllerButton(0, 0, false);
      run.Frames(2);
    }
    ASSERT_EQ(InputManager::Instance->IsControllerActive(), mode.controller) << mode.name;
    for (bool onFoot : {false, true}) {
      run.game()->SetVehicleMode(!onFoot);
      run.Frames(2);
      const std::string what = std::string("hud_") + mode.name + (onFoot ? "_on_foot_" : "_vehicle_") + SizeName(GetParam());
      ExpectReadable(run, run.Capture(what), what);
    }
  }
}

// Every HUD button a player can see does something: pressed, none answers that it has no
// action. Buttons whose part of the game is not built yet are not shown at all.
TEST(HudButtons, EveryShownButtonHasItsAction) {
  ScreenShotRun run(1280, 720);
  ASSERT_TRUE(run.ok()) << run.error();
  SeedAnsweredConsent(run.store());
  run.Start();
  ASSERT_TRUE(run.EnterMap(0));
  engine::SceneObject* ingame = run.uiRoot()->transform()->Find("Ingame")->sceneObject();
  for (bool onFoot : {false, true}) {
    run.game()->SetVehicleMode(!onFoot);
    run.Frames(1);
    int shown = 0;
    for (engine::UIButton* button : ingame->GetComponentsInChildren<engine::UIButton>()) {
      const auto* widget = button->GetComponent<engine::UIWidget>();
      if (!button->isEnabled() || !widget || !widget->isActiveAndEnabled()) continue;
      ++shown;
      LogCapture log;
      button->onClick.Invoke();
      EXPECT_FALSE(log.Contains("Unknown button action!")) << button->sceneObject()->name() << " has no action";
      // Back to play for the next one.
      run.screens()->SetScreen(ScreenManager::ScreenType::Ingame, true);
      run.game()->SetPausedState(false);
      run.game()->SetVehicleMode(!onFoot);
      run.Frames(1);
    }
    EXPECT_GT(shown, 0) << (onFoot ? "on foot" : "in the vehicle") << ": the pause button at least";
  }
}

// The garage from the pause screen: every vehicle of the roster on its card, then buying the
// first one with a price and riding out with it.
TEST_P(ScreenLayout, GarageFromThePauseScreen) {
  ScreenShotRun run(GetParam().width, GetParam().height);
  ASSERT_TRUE(run.ok()) << run.error();
  SeedAnsweredConsent(run.store());
  run.Start();
  ASSERT_TRUE(run.EnterMap(0));
  CashManager::SetplayerCash(100000);
  auto click = [&](const char* path) {
    engine::Transform* t = run.uiRoot()->transform()->Find(path);
    ASSERT_TRUE(t) << path;
    t->sceneObject()->GetComponent<engine::UIButton>()->onClick.Invoke();
    run.Frames(3);
  };
  click("Ingame/PauseButton");
  ASSERT_TRUE(run.screens()->IsScreenTopmost(S::Pause));
  click("Pause/GarageButton");
  ASSERT_TRUE(run.screens()->IsScreenTopmost(S::BikeSelect));
  ASSERT_TRUE(GarageManager::inGarage);

  VehicleManager& vehicles = *VehicleManager::Instance;
  const int count = static_cast<int>(vehicles.sourceVehicles.size());
  ASSERT_EQ(count, 8);
  const int first = vehicles.ActiveVehicleId;
  int priced = -1;
  for (int i = 0; i < count; ++i) {
    const int id = vehicles.ActiveVehicleId;
    ASSERT_TRUE(vehicles.activeVehicle);
    const VehicleData& data = vehicles.activeVehicle->data;
    if (priced < 0 && data.cashNeededToUse > 0 && !vehicles.GetBoughtWithInGameCash(id)) priced = id;
    const std::string what = "garage, vehicle " + std::to_string(id + 1) + " at " + SizeName(GetParam());
    engine::RgbaImage image = run.Capture("garage_" + std::to_string(id + 1) + "_" + SizeName(GetParam()));
    ExpectCaptions(run, {"Vehicle", data.BikeName.c_str(), "Top speed", "Ride!"}, what);
    ExpectReadable(run, image, what);
    click("BikeSelect/NextBike");
  }
  EXPECT_EQ(vehicles.ActiveVehicleId, first) << "eight steps come round";
  ASSERT_GE(priced, 0) << "a vehicle to buy";

  while (vehicles.ActiveVehicleId != priced) click("BikeSelect/NextBike");
  const int price = vehicles.CashNeededVehicle(priced);
  click("BikeSelect/SelectBike");
  EXPECT_TRUE(run.screens()->IsScreenTopmost(S::Ingame));
  EXPECT_FALSE(GarageManager::inGarage);
  EXPECT_TRUE(vehicles.GetBoughtWithInGameCash(priced));
  EXPECT_EQ(CashManager::playerCash(), 100000 - price);
  ASSERT_TRUE(vehicles.activeVehicle);
  EXPECT_EQ(vehicles.activeVehicle->data.BikeName, content::Roster()[static_cast<std::size_t>(priced)].name);
  run.Frames(60);
  engine::RgbaImage out = run.Capture("garage_left_" + SizeName(GetParam()));
  ExpectReadable(run, out, "back in play after the garage at " + SizeName(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, ScreenLayout, ::testing::ValuesIn(kWindowSizes),
                         [](const ::testing::TestParamInfo<WindowSize>& info) { return "w" + SizeName(info.param); });

}  // namespace
}  // namespace zindle::test
