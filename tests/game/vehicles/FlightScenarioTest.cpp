// Whole flights of every winged roster entry, as a player flies them: fast on the ground until
// the take-off tutorial, Fly (which unfolds the wings and closes it), full throttle up past
// 30 m, the air-brake tutorial closed by the brake button, a bank, a dive with the air brake,
// a shallow approach and a landing on the wheels. Also the take-off tutorial's own rules.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Time.h"
#include "engine/input/InputDevices.h"
#include "engine/math/Mathf.h"
#include "game/framework/save/GameStore.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/physics/BoxCollider.h"
#include "game/content/WingsContent.h"
#include "game/controls/InputManager.h"
#include "game/controls/VehicleAccelButtonHandler.h"
#include "game/framework/screens/ButtonHandler.h"
#include "game/jobs/NagManager.h"
#include "game/vehicles/FlightHandler.h"
#include "game/vehicles/FlightMonitor.h"
#include "game/vehicles/WingStateHandler.h"
#include "tests/game/vehicles/VehicleScene.h"
#include "tests/support/GameRecorders.h"

namespace zindle::test {
namespace {

class FlightScenarioTest : public VehicleScene {
 protected:
  void BuildRunway(bool withNag = false) {
    BuildScene([&](engine::Scene& s) {
      // A runway long and wide enough for a climb, a turn and a glide back.
      for (int i = -15; i <= 15; ++i)
        for (int j = -12; j < 40; ++j) {
          if (std::abs(i) <= 1 && j >= 0 && j < 4) continue;  // the scene's own road
          engine::SceneObject* tile = s.CreateObject("runway");
          tile->transform()->SetPosition({i * 200.0f, -0.5f, j * 200.0f - 100});
          tile->AddComponent<engine::BoxCollider>()->SetSize({200, 1, 200});
        }
      cash = AddRecorder<RecordingCash>(s, "Cash", fw.managers->transform());
      if (withNag) nag = s.CreateObject("Nag", fw.managers->transform())->AddComponent<NagManager>();
    });
    Play();
    Step(1);  // the monitor starts with the in-game screen
    input = InputManager::Instance.get();
    ASSERT_TRUE(FlightMonitor::Instance);
  }

  void Spawn(const std::string& name) {
    vehicles->SpawnVehicle(Id(name), {0, 0.3f, -150}, engine::Quaternion::identity);
    StepSeconds(1);
  }

  void Drive(float throttle, float steer = 0) {
    input->SetAxis("Vertical_TouchInput", throttle);
    input->SetAxis("Horizontal_TouchInput", steer);
  }

  ButtonHandler* HudButton(const char* name) {
    engine::Transform* t = fw.Screen(ScreenManager::ScreenType::Ingame)->transform()->Find(std::string("VehicleHUD/") + name);
    return t ? t->sceneObject()->GetComponent<ButtonHandler>() : nullptr;
  }

  VehicleAccelButtonHandler* BrakeButton() {
    for (auto* b : scene().FindObjectsOfType<VehicleAccelButtonHandler>(true))
      if (b->ButtonType == VehicleAccelButtonHandler::Type::Handbrake) return b;
    return nullptr;
  }

  /// Steps until `done` (at most `seconds` of play), failing on a non-finite pose.
  template <class Done>
  bool Until(Done done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / frameTime); ++i) {
      Step(1);
      const engine::Vector3 p = activeBody()->position(), v = activeBody()->velocity();
      if (!std::isfinite(p.x + p.y + p.z + v.x + v.y + v.z)) {
        ADD_FAILURE() << "non-finite pose";
        return false;
      }
      if (done()) return true;
    }
    return false;
  }

  float Height() { return activeBody()->position().y; }
  int Grounded() { return active()->carControl->groundedWheels; }

  RecordingCash* cash = nullptr;
  NagManager* nag = nullptr;
  InputManager* input = nullptr;
};

TEST_F(FlightScenarioTest, EveryWingedVehicleTakesOffClimbsBanksBrakesAndLands) {
  BuildRunway();
  int winged = 0;
  for (const content::RosterEntry& entry : content::Roster()) {
    if (!content::HasWings(entry.name)) continue;
    ++winged;
    SCOPED_TRACE(entry.name);
    FlightMonitor::Instance->Set_didShowTutorial1(false);
    FlightMonitor::Instance->Set_didShowTutorial2(false);
    calls.Clear();
    ClearRoad();
    Spawn(entry.name);
    const bool bike = active()->isBike();
    WingStateHandler* wings = WingStateHandler::Instance.get();
    ASSERT_TRUE(wings);

    // Fast on the ground with the wings folded: the take-off tutorial freezes play.
    Drive(1);
    ASSERT_TRUE(Until([] { return FlightMonitor::isShowing1; }, 20));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), FlightMonitor::kFrozenTimeScale);
    HudButton("FlightButton")->CallEventX(ButtonHandler::ButtonType::Flight);
    EXPECT_FALSE(FlightMonitor::showingAnyTutorial());
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_TRUE(wings->IsWingsDeployed);
    EXPECT_EQ(calls.Count("Cash.Award 25"), 1);

    // Full throttle: off the ground and up past 30 m; the air-brake tutorial comes on the way.
    ASSERT_TRUE(Until([] { return FlightMonitor::isShowing2; }, 30)) << "height " << Height();
    EXPECT_EQ(Grounded(), 0);
    BrakeButton()->OnPress(true);
    BrakeButton()->OnPress(false);
    EXPECT_FALSE(FlightMonitor::showingAnyTutorial());
    ASSERT_TRUE(Until([&] { return Height() > 30; }, 30)) << "height " << Height();
    EXPECT_TRUE(active()->myFlight->IsFlying);

    // A bank to the right turns the heading right.
    const float heading = active()->transform()->eulerAngles().y;
    Drive(1, 1);
    StepSeconds(2);
    EXPECT_LT(active()->myFlight->getRollDegrees(), -2) << "banked into the turn";
    EXPECT_GT(engine::Mathf::DeltaAngle(heading, active()->transform()->eulerAngles().y), 5);

    // Nose down with the air brake held, then level off over the runway and touch down.
    Drive(-1);
    input->touchHandbrakeValue = 1;
    ASSERT_TRUE(Until([&] { return Height() < 6; }, 40)) << "height " << Height();
    // A shallow nose-down approach: with the wings out the thrust never stops in the air.
    Drive(-0.3f);
    const bool landed = Until([&] { return Grounded() >= (bike ? 2 : 4); }, 20);
    input->touchHandbrakeValue = 0;
    ASSERT_TRUE(landed) << "at " << activeBody()->position().x << " " << Height() << " " << activeBody()->position().z;
    EXPECT_GT(engine::Vector3::Dot(activeBody()->rotation() * engine::Vector3::up, engine::Vector3::up), 0.7f) << "on its wheels";
    HudButton("FlightButton")->CallEventX(ButtonHandler::ButtonType::Flight);
    StepSeconds(2);
    EXPECT_FALSE(wings->IsWingsDeployed);
    EXPECT_GE(Grounded(), bike ? 1 : 3);

    // Each tutorial's key was written once.
    EXPECT_EQ(GameStore::Get().GetInt(FlightMonitor::kTakeOffKey, 0), 1);
    EXPECT_EQ(GameStore::Get().GetInt(FlightMonitor::kAirBrakeKey, 0), 1);
  }
  EXPECT_GE(winged, 2);
}

TEST_F(FlightScenarioTest, TakeOffTutorialWaitsForSpeedFoldedWingsAndTenSecondsAfterAJob) {
  BuildRunway(true);
  Spawn("City Scooter");
  WingStateHandler* wings = WingStateHandler::Instance.get();
  ASSERT_TRUE(wings);
  Drive(1);
  // A job just ended: nothing shows for ten seconds, whatever the speed.
  jobs->IsInMission = true;
  Step(1);
  jobs->IsInMission = false;
  ASSERT_TRUE(Until([&] { return vehicles->GetSpeed() > FlightMonitor::kTakeOffSpeed; }, 20));
  EXPECT_FALSE(FlightMonitor::isShowing1);
  EXPECT_TRUE(Until([] { return FlightMonitor::isShowing1; }, 12));
  EXPECT_GE(nag->timeSinceMission(), FlightMonitor::kAfterJobDelay);

  // The back key closes it once, unfolds the wings and pauses nothing.
  input->SetAxis("Vertical_TouchInput", 0);
  engine::InputDevices::Of(runtime).QueueKeyDown(engine::KeyCode::Escape);
  Step(1);
  engine::InputDevices::Of(runtime).QueueKeyUp(engine::KeyCode::Escape);
  Step(1);
  EXPECT_FALSE(FlightMonitor::showingAnyTutorial());
  EXPECT_TRUE(wings->IsWingsDeployed);
  EXPECT_FALSE(fw.game->IsPaused);
  EXPECT_EQ(engine::Time::timeScale(), 1);

  // Shown once per install: folded and fast again, it stays away.
  wings->ToggleWingState(false, false);
  StepSeconds(2);
  EXPECT_FALSE(FlightMonitor::isShowing1);
}

}  // namespace
}  // namespace zindle::test
