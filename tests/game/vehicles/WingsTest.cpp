// The wing sets of the roster's flying vehicles: the fold stages and their sounds, the grow and
// the camera's field of view, the flaps, the jet's loop, folding at disable, and what is left
// when a winged vehicle gives way to one without wings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "game/controls/InputManager.h"
#include "game/framework/screens/ButtonHandler.h"
#include "game/vehicles/FlightHandler.h"
#include "game/vehicles/WingStateHandler.h"
#include "tests/game/vehicles/VehicleScene.h"
#include "tests/support/GameRecorders.h"

namespace zindle::test {
namespace {

using Stage = WingStateHandler::FOLDSTATE;
using Sound = SoundManager::SoundList;

// Builds the text expected from the sound recorder, with the enumerator as its number, so whole
// sequences compare as lists of strings.
std::string Played(Sound s) { return "Sound " + std::to_string(static_cast<int>(s)); }

class WingsTest : public VehicleScene {
 protected:
  /// The Hatchback with wing set `set` (1 has outer panels), in play.
  void SpawnWinged(int set = 1) {
    // The recorder goes in through the `before` hook, when the framework's managers exist but the
    // scene has not started.
    BuildScene([&](engine::Scene& s) { sounds = AddRecorder<RecordingSound>(s, "Sounds", fw.managers->transform()); });
    Play();
    // The choice is static and outlives a test, so it is written before each spawn.
    FlightHandler::selectedWing = set;
    vehicles->SpawnVehicle(Id("Hatchback"), {0, 0.3f, 0}, engine::Quaternion::identity);
    // The second of play lets the spawn finish before Instance is read; clearing the calls
    // afterwards keeps spawn sounds out of the tests' lists.
    StepSeconds(1);
    wings = WingStateHandler::Instance.get();
    calls.Clear();
  }

  /// Steps until the set reaches `stage` (at most `seconds`), recording each stage passed.
  std::vector<Stage> RunTo(Stage stage, double seconds = 5) {
    // The list opens with the stage at the time of the call, and a stage entered and left within
    // one step does not appear. At 0.02 s per frame the default 5 s allow 250 steps; on a timeout
    // the last entry is not `stage`, so comparing the list also catches a set that got stuck.
    std::vector<Stage> seen{wings->foldstate};
    for (int i = 0; i < static_cast<int>(seconds / frameTime) && wings->foldstate != stage; ++i) {
      Step(1);
      if (wings->foldstate != seen.back()) seen.push_back(wings->foldstate);
    }
    return seen;
  }

  // Both belong to the scene. `wings` is set once by SpawnWinged, so after a change of vehicle ask
  // WingStateHandler::Instance instead.
  RecordingSound* sounds = nullptr;
  WingStateHandler* wings = nullptr;
};

TEST_F(WingsTest, UnfoldsAndFoldsThroughTheStagesWithTheirSounds) {
  SpawnWinged();
  ASSERT_TRUE(wings);
  ASSERT_EQ(wings->sceneObject()->name(), "Wings1_Delta") << "the chosen set is the one enabled last";
  EXPECT_EQ(wings->foldstate, Stage::tucked);

  wings->ToggleWingState(false, true);
  EXPECT_TRUE(wings->IsWingsDeployed);
  // The list starts with extending1, not tucked: the toggle itself leaves the tucked stage, before
  // any step.
  EXPECT_EQ(RunTo(Stage::extended), (std::vector<Stage>{Stage::extending1, Stage::extending2, Stage::extending3, Stage::extended}));
  EXPECT_EQ(calls.Calls(), (std::vector<std::string>{Played(Sound::equip_assrifle), Played(Sound::gui1), Played(Sound::WingOut),
                                                       Played(Sound::equip_assrifle), Played(Sound::equip_sniperbolt2)}));

  calls.Clear();
  wings->ToggleWingState(false, true);
  EXPECT_FALSE(wings->IsWingsDeployed);
  // No step has run since the toggle, so both folding sounds come from the call itself.
  EXPECT_EQ(calls.Calls(), (std::vector<std::string>{Played(Sound::gui3), Played(Sound::WingIn)}));
  // One update passes the third stage; then flaps and fins retract together, the panels last.
  Step(1);
  EXPECT_EQ(wings->foldstate, Stage::extending2);
  EXPECT_EQ(wings->slideOutVal3, 1) << "the fins wait for that update";
  const float flapsBefore = wings->slideOutVal2;
  Step(1);
  EXPECT_LT(wings->slideOutVal2, flapsBefore);
  // The fins started this step at 1, so 1 - slideOutVal3 is the way they went in it, set against
  // the way of the flaps in the same step.
  EXPECT_GT(1 - wings->slideOutVal3, flapsBefore - wings->slideOutVal2) << "the fins retract faster";
  EXPECT_EQ(wings->slideOutVal, 1) << "the panels stay out while the flaps go in";
  EXPECT_EQ(RunTo(Stage::tucked), (std::vector<Stage>{Stage::extending2, Stage::extending1, Stage::tucked}));
  StepSeconds(3);
  EXPECT_FALSE(wings->foldingWingLeft2->sceneObject()->activeSelf()) << "folded parts hide";
}

TEST_F(WingsTest, FieldOfViewFollowsTheWingsAndTheJetOnlyOnChange) {
  SpawnWinged();
  wings->ToggleWingState(false, true);
  StepSeconds(0.5);
  // The wings add up to 10 degrees to a base of 60, in proportion to their scale; the scale
  // reached so far is read back, so the check does not depend on the rate of growth.
  EXPECT_NEAR(camera->ActiveFOVFull, 60 + 10 * wings->ZWingScale, 1e-3f);
  StepSeconds(0.6);
  EXPECT_NEAR(camera->ActiveFOVFull, 70, 1e-3f);

  // Nothing changes, nothing is written.
  camera->ActiveFOVFull = 1;
  // The wings and the jet give values from 60 to 90, so a single write in these steps would
  // replace the 1.
  Step(5);
  EXPECT_EQ(camera->ActiveFOVFull, 1);

  wings->ToggleJetEngineState();
  StepSeconds(1.1);
  // 60, plus 10 for the full wings, plus 20 for the jet.
  EXPECT_NEAR(camera->ActiveFOVFull, 90, 1e-3f);

  // A set that is not the player's leaves the camera alone and folds by its flag only.
  wings->IsPlayerWingHandler = false;
  camera->ActiveFOVFull = 1;
  calls.Clear();
  wings->ToggleWingState(false, true);
  // Long enough for the scale to run from 1 back to 0, so the untouched 1 in the camera covers the
  // whole fold.
  StepSeconds(1.1);
  EXPECT_EQ(camera->ActiveFOVFull, 1);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(wings->ZWingScale, 0);
}

TEST_F(WingsTest, JetLoopFollowsItsStartSoundAfterTheDelay) {
  SpawnWinged();
  wings->ToggleJetEngineState();
  EXPECT_EQ(calls.Count(Played(Sound::NitroInitial)), 1);
  engine::AudioSource* loop = wings->CachedNitroLoop.get();
  ASSERT_TRUE(loop);
  // The two checks fall 0.03 s before and 0.03 s after the delay, more than one 0.02 s frame each
  // way, so rounding to whole frames cannot move either across it.
  StepSeconds(WingStateHandler::kNitroLoopDelay - 0.03);
  EXPECT_FALSE(loop->isPlaying());
  StepSeconds(0.06);
  EXPECT_TRUE(loop->isPlaying());
  EXPECT_TRUE(loop->loop);
  wings->ToggleJetEngineState();
  // Read without a step: the second toggle silences the loop at once.
  EXPECT_FALSE(loop->isPlaying());
}

TEST_F(WingsTest, FlapsAimAgainstEachOtherAtFullSteer) {
  SpawnWinged();
  wings->ToggleWingState(false, true);
  InputManager* input = InputManager::Instance.get();
  ASSERT_TRUE(input);
  // Steer drives the flaps apart and throttle drives them together, up to 24 degrees each.
  struct Row {
    float steer, throttle;
    float left, right;  // degrees
  } rows[] = {
      {-1, 0, 24, -24},
      {1, 0, -24, 24},
      {0, 1, 24, 24},
  };
  for (const Row& r : rows) {
    input->SetAxis("Horizontal_TouchInput", r.steer);
    input->SetAxis("Vertical_TouchInput", r.throttle);
    // The flaps start from where the row before left them. Between the first two rows each one
    // crosses 48 degrees, from 24 to -24 or back, and the time has to cover that.
    StepSeconds(1.5);
    EXPECT_NEAR(wings->flapLeftVal, r.left, 0.01f) << r.steer << " " << r.throttle;
    EXPECT_NEAR(wings->flapRightVal, r.right, 0.01f) << r.steer << " " << r.throttle;
  }
}

TEST_F(WingsTest, DisablingFoldsAtOnceAndLongFramesNeverOvershoot) {
  SpawnWinged();
  wings->ToggleWingState(false, true);
  RunTo(Stage::extended);
  // The checks below run without a step, so the fold has to be complete within the disabling call;
  // a disabled object would get no later update to finish it.
  wings->sceneObject()->SetActive(false);
  EXPECT_FALSE(wings->IsWingsDeployed);
  EXPECT_EQ(wings->foldstate, Stage::tucked);
  for (float v : {wings->slideOutVal, wings->slideOutVal2, wings->slideOutVal3}) EXPECT_EQ(v, 0);

  wings->sceneObject()->SetActive(true);
  wings->ToggleWingState(false, true);
  RunTo(Stage::extended);
  // A slide that moves by speed times frame time can pass 0 in one such frame unless it is
  // clamped, hence the range check after each step. Ten frames make 3 s, enough to end tucked.
  frameTime = 0.3;  // near the longest frame
  wings->ToggleWingState(false, true);
  for (int i = 0; i < 10; ++i) {
    Step(1);
    for (float v : {wings->slideOutVal, wings->slideOutVal2, wings->slideOutVal3}) {
      EXPECT_GE(v, 0);
      EXPECT_LE(v, 1);
    }
  }
  EXPECT_EQ(wings->foldstate, Stage::tucked);
}

TEST_F(WingsTest, AWinglessVehicleInPlaceOfAWingedOneFliesNothing) {
  SpawnWinged();
  ASSERT_TRUE(WingStateHandler::Instance);
  ClearRoad();
  vehicles->SpawnVehicle(Id("Police Cruiser"), {0, 0.3f, 0}, engine::Quaternion::identity);
  Step(2);
  // Both instances have to be empty, not merely idle, since other code finds the wings and the
  // flight through them.
  EXPECT_FALSE(WingStateHandler::Instance);
  EXPECT_FALSE(FlightHandler::Instance);
  ButtonHandler* fly = fw.Screen(ScreenManager::ScreenType::Ingame)
                           ->transform()
                           ->Find("VehicleHUD/FlightButton")
                           ->sceneObject()
                           ->GetComponent<ButtonHandler>();
  ASSERT_TRUE(fly);
  // The HUD's button outlives the winged vehicle, so a press can arrive with no flight handler; it
  // must neither fail nor bring a wing set back.
  fly->CallEventX(ButtonHandler::ButtonType::Flight);
  StepSeconds(1);
  EXPECT_FALSE(WingStateHandler::Instance);
}

}  // namespace
}  // namespace zindle::test
