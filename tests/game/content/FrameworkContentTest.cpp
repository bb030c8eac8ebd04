// The framework's scene data: what the managers expect to find is there and wired.
#include <gtest/gtest.h>

#include <set>

#include "engine/input/InputDevices.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIRoot.h"
#include "game/content/FrameworkContent.h"
#include "tests/support/GameFixture.h"

namespace zindle::test {
namespace {

using S = ScreenManager::ScreenType;

// Every test gets the full framework scene with the later managers, one frame after start. The
// checks therefore see both what the scene data wired and what start-up did with it, such as the
// label text.
class FrameworkContent : public GameFixture {
 protected:
  void SetUp() override {
    Build([&](engine::Scene& s) {
      fw = content::BuildFramework(s);
      content::BuildLaterManagers(s, fw.managers->transform());
    });
    Step(1);
  }
  content::FrameworkScene fw;
};

TEST_F(FrameworkContent, ThirteenScreensInTypeOrderEachAPanel) {
  // The size must hold before the loop below indexes all thirteen entries. Names are compared by
  // position, so two swapped screens fail even though both exist.
  ASSERT_EQ(fw.screens->screenObj.size(), 13u);
  EXPECT_NE(fw.uiRoot->GetComponent<engine::UIRoot>(), nullptr);
  const char* names[] = {"Loading", "Menu", "Ingame", "Pause", "Backscreen", "ControlSelect", "OutOfFuel",
                         "LevelSelect", "BikeSelect", "ControlSelectAdvanced", "OutOfWater", "GDPR", "LevelPassed"};
  for (int i = 0; i < 13; ++i) {
    engine::SceneObject* o = fw.screens->screenObj[i].get();
    ASSERT_NE(o, nullptr) << i;
    EXPECT_EQ(o->name(), names[i]);
    EXPECT_NE(o->GetComponent<engine::UIPanel>(), nullptr) << names[i];
  }
  // First launch: the consent flow is a later part, so no screen is up yet but the managers are.
  EXPECT_TRUE(GameManager::Instance);
  EXPECT_TRUE(InputManager::Instance);
  EXPECT_TRUE(ScreenManager::self);
  EXPECT_TRUE(SaveDataManager::Instance);
}

TEST_F(FrameworkContent, GameManagerListsAreFilled) {
  GameManager& g = *fw.game;
  ASSERT_EQ(g.MapObjects.size(), 2u);
  ASSERT_EQ(g.SpawnPositions.size(), 2u);
  // Each spawn point has to lie under the map of the same index; a swapped pair would put the
  // player on the other map.
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(g.SpawnPositions[i]->IsChildOf(g.MapObjects[i]->transform()));
  // Pointers are listed so that the lists are not copied. They must all have one type for the loop
  // to compile.
  for (auto* list : {&g.VehicleModeUI, &g.WalkingModeUI, &g.ControllerInputDisableObjects,
                     &g.ControllerInputEnableObjects, &g.RightHandedObjects, &g.LeftHandedObjects, &g.menuModels})
    EXPECT_FALSE(list->empty());
  EXPECT_TRUE(g.HandedModeLabel && g.Player && g.Hose && g.MainAudioMixer);
  EXPECT_TRUE(g.ButtonControlsContainer && g.TiltControlsContainer);
  EXPECT_TRUE(g.adsButtonOnThePauseScreen && g.adsButtonOnTheFuelScreen);
  EXPECT_TRUE(g.BikeSelectFlash && g.RespawnButtonFlash && g.UnlinkTrailerButtonFlash && g.RepairTrailerButtonFlash);
  EXPECT_EQ(g.HandedModeLabel->text(), "Switch to left handed mode") << "start-up set it";
}

TEST_F(FrameworkContent, EveryLogicalButtonHasARowAndEveryAxisIsDefined) {
  // The names are gathered into a set so that the lookup ignores the order of the rows and each
  // missing name is reported by itself.
  std::set<std::string> rows;
  for (const auto& r : fw.input->ButtonMap) rows.insert(r.RefName);
  for (const char* name : {"btn_select", "btn_start", "btn_top", "btn_right", "btn_bottom", "btn_left", "left_bumper",
                           "right_bumper", "left_trigger", "right_trigger", "dpad_up", "dpad_down", "dpad_left",
                           "dpad_right", "left_analog_horizontal", "left_analog_vertical", "right_analog_horizontal",
                           "right_analog_vertical"})
    EXPECT_TRUE(rows.count(name)) << name;
  // Every getter reads defined engine axes: no unknown-axis warning, with or without a controller.
  using M = InputManager::MovementType;
  // The returned values are ignored on purpose: an undefined axis would show up as a warning in
  // the log, which is checked once after both passes.
  auto readAll = [&] {
    InputManager& im = *fw.input;
    for (M m : {M::Rotation, M::Movement, M::Both}) {
      im.GetAcceleration(m);
      im.GetHorizontalTurn(m);
    }
    im.GetWheelie();
    im.GetMenuNavigation();
    for (const auto& r : im.ButtonMap) im.GetControllerInputValue(r.RefName);
  };
  readAll();
  engine::InputDevices::Of(runtime).QueueControllerName(0, "Generic Pad");
  // The frames give the input manager time to notice the queued name. The fatal check after them
  // matters, since without a controller the second pass would only repeat the first.
  Step(61);
  ASSERT_TRUE(fw.input->IsControllerAvailable());
  readAll();
  EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, "axis"));
}

TEST_F(FrameworkContent, MapButtonsStartTheLevelEntry) {
  for (S screen : {S::Menu, S::LevelSelect}) {
    auto* button = fw.Screen(screen)->transform()->Find("StartGameMap2")->sceneObject()->GetComponent<engine::UIButton>();
    ASSERT_NE(button, nullptr);
    // The click event is raised directly, so the button works here even while its screen is not
    // the one showing.
    button->onClick.Invoke();
    // Map IDs count from 0, so the button for the second map selects 1.
    EXPECT_EQ(fw.game->ActiveMapID, 1);
    EXPECT_TRUE(fw.screens->IsScreenTopmost(S::Loading));
    // The level entry begun by the click is stopped before it runs on into the next pass. Going
    // back to map 0 then makes the next button prove that it sets the ID itself.
    fw.game->StopAllRoutines();
    fw.game->SetMap(0);
  }
}

}  // namespace
}  // namespace zindle::test
