// A whole passenger job on each map of the default scene, played headless: the offer comes, the
// accept button takes it, a test driver drives a car through the player's input getters to the
// pickup, waits for the passenger, drives on to the drop-off and parks; the level-passed screen's
// claim pays the tip as cash. Then a job left standing fails when its time runs out.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/UIButton.h"
#include "game/content/FrameworkContent.h"
#include "game/content/Maps.h"
#include "game/content/Vehicles.h"
#include "game/controls/InputManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/save/SaveDataManager.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/jobs/CashManager.h"
#include "game/jobs/FireGroupHandler.h"
#include "game/jobs/LevelPassedScreen.h"
#include "game/jobs/MishMan.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/physics/VehicleController.h"
#include "tests/game/jobs/RoadPilot.h"
#include "tests/support/GameFixture.h"
#include "tests/support/GameRecorders.h"

namespace {

using namespace zindle::test;
using engine::Vector2;
using engine::Vector3;
using S = ScreenManager::ScreenType;

/// The level-passed screen's claim as it pays: back in play, the tip to the cash service.
class ClaimingScreen : public LevelPassedScreen, public Recorder {
  ENGINE_COMPONENT(ClaimingScreen)
 public:
  ClaimingScreen() = default;
  void Clicked(bool) override {
    Record("Claim");
    if (GameManager* game = GameManager::Instance.get()) game->SetPausedState(false);
    engine::Time::SetTimeScale(1);
    if (ScreenManager* screens = ScreenManager::self.get()) screens->SetScreen(S::Ingame, true);
    CashManager::CashRoutine(MishMan::Instance->cachedTipValue);
  }
};

// The roads of the two maps, map-local.
RoadNetwork CityRoads() {
  std::vector<RoadLine> roads;
  for (int i = -3; i <= 3; ++i) {
    roads.push_back({true, i * 100.0f, -330, 330});
    roads.push_back({false, i * 100.0f, -330, 330});
  }
  return RoadNetwork(roads);
}

RoadNetwork CoastRoads() {
  std::vector<RoadLine> roads = {{false, 120, -320, 320}, {false, 0, -320, 320}};
  for (int i = -2; i <= 2; ++i) roads.push_back({true, i * 110.0f, -120, 150});
  return RoadNetwork(roads);
}

class WholeJobTest : public GameFixture {
 protected:
  WholeJobTest() { frameTime = 0.02; }  // one physics step a frame

  content::FrameworkScene fw;
  engine::SceneObject* car = nullptr;
  Tandrel::VehicleController* controller = nullptr;
  MishMan* jobs = nullptr;
  engine::Transform* map = nullptr;

  void BuildScene() {
    Build([&](engine::Scene& s) {
      fw = content::BuildFramework(s);
      engine::Transform* managers = fw.managers->transform();
      content::BuildLaterManagers(s, managers);
      AddRecorder<ClaimingScreen>(s, "LevelPassed", managers);
      content::BuildVehicles(s);
      content::BuildMapWorlds(s);
      // After the maps' own cash manager: the last to start takes the awards.
      AddRecorder<RecordingCash>(s, "Cash", managers);
    });
    jobs = MishMan::Instance.get();
    Step(1);
  }

  /// Enters map `id` as the player does: the saved vehicle comes with it.
  void Enter(int id) {
    fw.game->StartGameMap(id);
    for (int i = 0; i < 500 && !fw.screens->IsIngame(); ++i) Step(1);
    ASSERT_TRUE(fw.screens->IsIngame());
    map = fw.game->MapObjects[static_cast<std::size_t>(id)]->transform();
    VehicleHandler* vehicle = VehicleManager::Instance->activeVehicle.get();
    ASSERT_TRUE(vehicle);
    car = vehicle->sceneObject();
    controller = vehicle->carControl.get();
    ASSERT_TRUE(controller);
    StepSeconds(1);
  }

  void Inputs(const PilotInputs& in) {
    fw.input->SetAxis("Vertical_TouchInput", in.acceleration);
    fw.input->SetAxis("Horizontal_TouchInput", in.steering);
    fw.input->SetTouchHandbrake(in.handbrake);
  }

  Vector2 Local(Vector3 world) const {
    const Vector3 p = map->InverseTransformPoint(world);
    return {p.x, p.z};
  }

  /// Drives to the current target until the job's state leaves `state`; false after `seconds`.
  bool DriveWhile(int state, const RoadNetwork& roads, Pilot& pilot, double seconds) {
    pilot.Follow(roads.Route(Local(car->transform()->position()), Local(jobs->TargetSite()->MedianPosition())));
    for (int i = 0; i < static_cast<int>(seconds / frameTime); ++i) {
      if (jobs->JobState != state) return true;
      const Vector3 local = map->InverseTransformPoint(car->transform()->position());
      const Vector3 forward = map->InverseTransformDirection(car->transform()->forward());
      Inputs(pilot.Drive(local, forward, controller->speed()));
      Step(1);
    }
    return false;
  }

  /// Steps, the car held still, until the job leaves `state`; false after `seconds`.
  bool WaitWhile(int state, double seconds) {
    PilotInputs hold;
    hold.handbrake = 1;
    Inputs(hold);
    for (int i = 0; i < static_cast<int>(seconds / frameTime) && jobs->JobState == state; ++i) Step(1);
    return jobs->JobState != state;
  }

  /// Whether the driver can make both legs of the offered job in time at `speed` m/s on average.
  bool CanMake(const RoadNetwork& roads, float speed) const {
    const Vector3 pickup = jobs->FireGroups[static_cast<std::size_t>(jobs->LastPromptedPickupID)]->MedianPosition();
    const Vector3 drop = jobs->FireGroups[static_cast<std::size_t>(jobs->LastPromptedDropId)]->MedianPosition();
    const Vector3 here = car->transform()->position();
    return roads.Length(Local(here), Local(pickup)) < speed * MishMan::LegLimit((pickup - here).magnitude()) &&
           roads.Length(Local(pickup), Local(drop)) < speed * MishMan::LegLimit((drop - pickup).magnitude());
  }

  void Click(S screen, const char* path) {
    engine::Transform* t = fw.Screen(screen)->transform()->Find(path);
    ASSERT_TRUE(t) << path;
    t->sceneObject()->GetComponent<engine::UIButton>()->onClick.Invoke();
  }

  void PlayAWholeJob(int mapId, const RoadNetwork& roads) {
    BuildScene();
    Enter(mapId);
    // The first offer after ten seconds of play.
    for (int i = 0; i < 600 && !jobs->IsMissionPrompted; ++i) Step(1);
    ASSERT_TRUE(jobs->IsMissionPrompted);
    // Like a player, the driver turns down a job whose roads are too long for its clock.
    for (int tries = 0; tries < 50 && !CanMake(roads, 11); ++tries) {
      Click(S::Ingame, "JobHUD/MissionPrompt/DeclineMission");
      jobs->PromptMission();
    }
    Click(S::Ingame, "JobHUD/MissionPrompt/AcceptMission");
    ASSERT_TRUE(jobs->IsInMission);
    Step(1);

    Pilot pilot;
    ASSERT_TRUE(DriveWhile(MishMan::STATE_GOTOMARKER_3, roads, pilot, 150)) << "did not reach the pickup zone";
    ASSERT_TRUE(DriveWhile(MishMan::STATE_PARK_ON_PICKUP_4, roads, pilot, 60)) << "did not park on the pickup marker";
    ASSERT_EQ(jobs->JobState, MishMan::STATE_WAIT_PED_ENTER_5);
    // Boarded after 2 s; a drop-off just outside the pickup's zone may already be in reach.
    ASSERT_TRUE(WaitWhile(MishMan::STATE_WAIT_PED_ENTER_5, 3));
    ASSERT_GE(jobs->JobState, MishMan::STATE_DELIVER_PED_6);
    ASSERT_TRUE(DriveWhile(MishMan::STATE_DELIVER_PED_6, roads, pilot, 150)) << "did not reach the drop-off zone";
    ASSERT_TRUE(DriveWhile(MishMan::STATE_PARK_ON_DROPOFF_7, roads, pilot, 60)) << "did not park on the drop-off";
    ASSERT_EQ(jobs->JobState, MishMan::STATE_FADE_BACK_IN_8);
    ASSERT_TRUE(WaitWhile(MishMan::STATE_FADE_BACK_IN_8, 2));
    ASSERT_TRUE(WaitWhile(MishMan::STATE_PED_EXITING_9, 3));
    ASSERT_EQ(jobs->JobState, MishMan::STATE_PASSED_20);

    EXPECT_TRUE(fw.screens->IsScreenTopmost(S::LevelPassed));
    EXPECT_TRUE(fw.game->IsPaused);
    const int tip = jobs->cachedTipValue;
    EXPECT_GE(tip, 25);
    EXPECT_LE(tip, 45);
    EXPECT_EQ(fw.save->PlayerAnalytics.missionsCompleted, 1);
    Click(S::LevelPassed, "Claim");
    EXPECT_TRUE(calls.Has("Cash.Award " + std::to_string(tip)));
    Step(1);
    EXPECT_EQ(jobs->JobState, MishMan::STATE_IDLE);

    // A job left standing: its first leg runs out. (A pickup right where the car stands would
    // board at once; such an offer is turned down.)
    jobs->PromptMission();
    while ((jobs->FireGroups[static_cast<std::size_t>(jobs->LastPromptedPickupID)]->MedianPosition() -
            car->transform()->position())
               .magnitude() < MishMan::kParkZone) {
      jobs->DeclineMission();
      jobs->PromptMission();
    }
    Click(S::Ingame, "JobHUD/MissionPrompt/AcceptMission");
    Step(1);
    const float limit = jobs->totalMissionTime;
    ASSERT_TRUE(WaitWhile(MishMan::STATE_GOTOMARKER_3, limit + 1)) << "the leg of " << limit << " s";
    ASSERT_EQ(jobs->JobState, MishMan::STATE_FAILED_21);
    EXPECT_EQ(fw.save->PlayerAnalytics.missionsFailed, 1);
    EXPECT_EQ(jobs->MissionFailsInRow, 1);
    EXPECT_NEAR(jobs->timeInMission, limit, 0.05f);
  }
};

TEST_F(WholeJobTest, InTheCity) { PlayAWholeJob(0, CityRoads()); }

TEST_F(WholeJobTest, OnTheCoast) { PlayAWholeJob(1, CoastRoads()); }

}  // namespace
