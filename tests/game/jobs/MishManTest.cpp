/*
 * Plays passenger jobs frame by frame, from the offer through the drive to the pickup, boarding
 * and the ride to the drop-off, to a pass or a failure. The helpers put the vehicle where a step
 * needs it, and the tests then step the game and read the job's state, labels, timers and
 * analytics counts. Sounds, voices and messages are checked through the fixture's call record,
 * which also keeps the frame of a call so that timing can be compared. Most state changes are
 * picked up on the next frame, so a check usually follows a Step. Sites are drawn at random, so
 * the draw rules are tested over many offers.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/InputDevices.h"
#include "engine/render/Camera.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "game/controls/CameraManager.h"
#include "game/framework/save/SaveDataManager.h"
#include "game/jobs/PedestrianTransporter.h"
#include "game/world/Pedestrian.h"
#include "tests/game/jobs/JobsFixture.h"

namespace {

using namespace zindle::test;
using engine::Vector3;

class MishManTest : public JobsFixture {};

// --- Legs ------------------------------------------------------------------------------------

TEST_F(MishManTest, LegLimitGrowsWithTheDistanceToTheTarget) {
  BuildScene();
  struct Case {
    float metres;
    float seconds;
  };
  // 40 s at the door, 90 s more spread over the first 2 km, no more beyond.
  const Case cases[] = {{0, 40}, {1000, 85}, {2000, 130}, {3000, 130}};
  for (const Case& c : cases) {
    // At 1000 m half of the 90 s is earned, so the limit is 40 + 45 = 85 s. The decline at the end
    // of the loop clears the job before the next distance is tried.
    AcceptAt(c.metres);
    EXPECT_NEAR(jobs->totalMissionTime, c.seconds, 0.01f) << c.metres << " m to the pickup";
    jobs->DeclineMission();
  }
}

TEST_F(MishManTest, LabelsShowTheClockAndTheDistance) {
  EXPECT_EQ(MishMan::FormatDistance(87.5f), "87.5m");
  EXPECT_EQ(MishMan::FormatDistance(1250), "1250m");
  // The decimal is kept just below 1000 m and is gone at 1250 m.
  EXPECT_EQ(MishMan::FormatDistance(999.94f), "999.9m");
  // Negative time shows as zero, and fractions are cut rather than rounded: 59.9 s stays at 00:59.
  const std::pair<float, const char*> clocks[] = {{0, "00:00"},  {-3, "00:00"},  {59.9f, "00:59"},
                                                  {60, "01:00"}, {130, "02:10"}, {605.5f, "10:05"}};
  for (auto [seconds, text] : clocks) EXPECT_EQ(MishMan::FormatClock(seconds), text) << seconds;

  // On the HUD: 1250 m out, a leg of 96.25 s.
  BuildScene();
  // The limit is 40 + 90 * 1250 / 2000 = 96.25 s. After one frame about 96.23 s remain, which the
  // clock shows as 01:36.
  AcceptAt(1250);
  Step(1);
  EXPECT_EQ(jobs->MissionDistanceLabel->text(), "1250m");
  EXPECT_EQ(jobs->MissionTimeRemainingLabel->text(), "01:36");
  EXPECT_TRUE(jobs->MissionTimeContainer->activeSelf());
  // The bar's right anchor is the share of the leg still left, here all but one frame of 1/60 s.
  EXPECT_NEAR(jobs->MissionTimeRemainingInner->rightAnchor.relative, 1 - (1 / 60.0f) / 96.25f, 1e-4f);
}

// --- Offers ----------------------------------------------------------------------------------

TEST_F(MishManTest, OffersComeAfterIdleTimeAndNotTooSoonAfterAPause) {
  BuildScene();
  // The first offer of the run after 10 s of idle play.
  StepSeconds(9.8);
  EXPECT_FALSE(jobs->IsMissionPrompted);
  // This brings the idle time to 10.1 s, just over the threshold.
  StepSeconds(0.3);
  ASSERT_TRUE(jobs->IsMissionPrompted);
  EXPECT_EQ(jobs->JobState, MishMan::STATE_PROMPT_0);
  EXPECT_TRUE(jobs->MissionPromptContainer->activeSelf());
  EXPECT_TRUE(jobs->UICameraBorder->activeSelf());
  // The passenger's own camera has to be live while the offer shows; accepting switches it off
  // again.
  EXPECT_TRUE(Pickup()->pedCamera->sceneObject()->activeInHierarchy());
  EXPECT_NE(jobs->MissionPromptLabel->text().find(Pickup()->MissionPrompt), std::string::npos);

  // Pausing turns it down.
  const int skipped = fw.save->PlayerAnalytics.missionsSkipped;
  game().SetPausedState(true);
  // The offer is withdrawn on a frame that runs while paused, and it counts as a skipped mission.
  Step(1);
  EXPECT_FALSE(jobs->IsMissionPrompted);
  EXPECT_EQ(fw.save->PlayerAnalytics.missionsSkipped, skipped + 1);
  game().SetPausedState(false);

  // Later offers wait 45 s; a resume holds them 5 s more.
  StepSeconds(44);
  EXPECT_FALSE(jobs->IsMissionPrompted);
  game().SetPausedState(true);
  StepSeconds(10);
  game().SetPausedState(false);
  // With the 44 s before the pause this makes 46 s of play, so the 45 s wait is over and only the
  // hold after the resume still blocks the offer.
  StepSeconds(2);
  EXPECT_FALSE(jobs->IsMissionPrompted) << "only 2 s after the resume";
  // Now 5.1 s after the resume, so the hold has run out as well.
  StepSeconds(3.1);
  EXPECT_TRUE(jobs->IsMissionPrompted);
}

TEST_F(MishManTest, TheKeyboardTakesAnOfferWithShiftAndTurnsItDownWithEscape) {
  BuildScene();
  auto& keys = engine::InputDevices::Of(runtime);
  jobs->PromptMission();
  Step(1);
  keys.QueueKeyDown(engine::KeyCode::LeftShift);
  Step(1);
  // Released so that the key does not stay down into the Escape half of the test.
  keys.QueueKeyUp(engine::KeyCode::LeftShift);
  EXPECT_TRUE(jobs->IsInMission);
  // The accepted job must be dropped and the level cleaned up, or the second offer would start
  // from a running job.
  jobs->DeclineMission();
  game().CleanupLevel(false);

  // Escape is the back key: the pause it opens turns the offer down.
  fw.screens->SetScreen(ScreenManager::ScreenType::Ingame, true);
  jobs->PromptMission();
  Step(1);
  keys.QueueKeyDown(engine::KeyCode::Escape);
  Step(2);
  keys.QueueKeyUp(engine::KeyCode::Escape);
  Step(1);
  EXPECT_TRUE(game().IsPaused);
  EXPECT_FALSE(jobs->IsMissionPrompted);
  // Checked along with the prompt flag, because accepting would clear that flag too.
  EXPECT_FALSE(jobs->IsInMission);
}

TEST_F(MishManTest, TheDropOffIsNeverThePickupNorInsideItsParkingZone) {
  BuildScene();
  // One draw proves little, so the rule is tried on 200 of them. Each offer is declined so that
  // the next call draws a new pair.
  for (int i = 0; i < 200; ++i) {
    jobs->PromptMission();
    ASSERT_NE(jobs->LastPromptedPickupID, jobs->LastPromptedDropId);
    // The drop-off must lie at least one parking zone away, or the vehicle could be inside both
    // zones at once.
    EXPECT_GE((Pickup()->MedianPosition() - Dropoff()->MedianPosition()).magnitude(), MishMan::kParkZone);
    jobs->DeclineMission();
  }
}

// A few sites of the test's own, at x metres along a line; the last flag marks no-pickup ones.
class FewSitesTest : public JobsFixture {
 protected:
  // Replaces the job's site list. The order given here sets the ids, so the first entry is site 0,
  // and with the same y and z for all of them the distance between two sites is the difference of
  // their x values.
  void Sites(std::initializer_list<std::pair<float, bool>> sites) {
    std::vector<engine::Ref<FireGroupHandler>> list;
    for (auto [x, noPickup] : sites) {
      engine::SceneObject* o = scene().CreateObject("Site");
      o->transform()->SetPosition({x, 0, 500});
      auto* site = o->AddComponent<FireGroupHandler>();
      site->noPickup = noPickup;
      list.emplace_back(site);
    }
    jobs->FireGroups = list;
  }
  /// Every (pickup, drop-off) pair of `offers` offers.
  std::set<std::pair<int, int>> Offers(int offers) {
    // Repeated pairs collapse in the set, so a result can be compared with the exact pairs that
    // are allowed.
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < offers; ++i) {
      jobs->PromptMission();
      seen.insert({jobs->LastPromptedPickupID, jobs->LastPromptedDropId});
      jobs->DeclineMission();
    }
    return seen;
  }
};

TEST_F(FewSitesTest, WithFewSitesTheDrawFallsBackOnTheFarthestOtherSite) {
  BuildScene();
  using Pairs = std::set<std::pair<int, int>>;
  // Three sites, two of them 10 m apart: those two only ever lead to the far one.
  Sites({{0, false}, {10, false}, {100, false}});
  for (auto [pickup, drop] : Offers(60)) {
    EXPECT_NE(pickup, drop);
    // From site 0 the far site is 100 m away, from site 1 it is 90 m, while their neighbour at 10
    // m is too close. Pickup 2 may lead to either of the others, so its drop-off is left open.
    if (pickup != 2) {
      EXPECT_EQ(drop, 2) << "pickup " << pickup;
    }
  }
  // Two sites closer than the zone: the other one stands, never the pickup itself.
  Sites({{0, false}, {10, false}});
  // The comparison is exact, so both directions have to turn up. With an even draw, 20 offers miss
  // one of them about twice in a million runs.
  EXPECT_EQ(Offers(20), (Pairs{{0, 1}, {1, 0}}));
  // A no-pickup site is never a pickup but can be a drop-off.
  Sites({{0, true}, {100, false}, {200, false}});
  for (auto [pickup, drop] : Offers(60)) EXPECT_NE(pickup, 0);
}

TEST_F(MishManTest, AcceptingShowsTheJobHudAndTheTip) {
  BuildScene();
  // 300 m is well outside the 40 m zone, so the job has to pass through the go-to-marker state
  // instead of reaching the parking state at once.
  AcceptAt(300);
  EXPECT_TRUE(jobs->IsInMission);
  EXPECT_FALSE(jobs->IsMissionPrompted);
  // This state lasts only until the next frame, so it is read before any Step.
  EXPECT_EQ(jobs->JobState, MishMan::STATE_ACCEPTED_1);
  EXPECT_GE(jobs->startTipValue, 25);
  EXPECT_LE(jobs->startTipValue, 40);
  EXPECT_TRUE(game().tipContainer->activeSelf());
  EXPECT_TRUE(jobs->stuntManager->sceneObject()->activeSelf());
  EXPECT_TRUE(Pickup()->pickupSpot->activeInHierarchy());
  EXPECT_FALSE(Pickup()->pedCamera->sceneObject()->activeSelf());
  Step(1);
  EXPECT_EQ(jobs->JobState, MishMan::STATE_GOTOMARKER_3);
  EXPECT_EQ(jobs->MissionBriefLabel->text(),
            "Follow the [FFFFFF]arrow[-] to [FFAA11]" + Pickup()->MissionPrompt + "[-]");
  EXPECT_NEAR(jobs->TargetDistance(), 300, 0.5f);
  // The radio line is one of two, so either will do. Sounds are recorded under their enum number.
  EXPECT_TRUE(calls.Has("Sound " + std::to_string(static_cast<int>(S::Radio_AcceptJob1))) ||
              calls.Has("Sound " + std::to_string(static_cast<int>(S::Radio_AcceptJob2))));
}

// --- Boarding --------------------------------------------------------------------------------

TEST_F(MishManTest, BoardingNeedsTheMarkerAndAStopAndHoldsTheVehicleTwoSeconds) {
  BuildScene();
  AcceptAt(30);
  Step(1);
  EXPECT_EQ(jobs->JobState, MishMan::STATE_PARK_ON_PICKUP_4) << "within 40 m straight away";
  PedestrianTransporter* spot = Pickup()->pedestrianTransporter.get();
  EXPECT_EQ(spot->currentState, PEDSTATE::IDLE);

  // Close enough for the passenger to cheer, on the marker but still rolling.
  Place(Pickup()->MedianPosition() + Vector3(1.5f, 0.4f, 0), {0.6f, 0, 0});
  Step(1);
  EXPECT_EQ(spot->currentState, PEDSTATE::EMOTE);
  EXPECT_TRUE(calls.Has("Voice OUCH male"));
  // The last frame moved the vehicle, so it is placed again to start this one at the same spot and
  // speed.
  Place(Pickup()->MedianPosition() + Vector3(1.5f, 0.4f, 0), {0.6f, 0, 0});
  Step(1);
  EXPECT_EQ(jobs->JobState, MishMan::STATE_PARK_ON_PICKUP_4) << "rolling at 0.6 m/s";
  EXPECT_FALSE(ControllerStopTimer::DoStopController());

  // Stopped: the passenger walks over while the vehicle is held and the camera watches.
  Place(Pickup()->MedianPosition() + Vector3(1.5f, 0.4f, 0));
  Step(1);
  ASSERT_EQ(jobs->JobState, MishMan::STATE_WAIT_PED_ENTER_5);
  // The hold starts with 8 s on its timer, but the job ends it as soon as the passenger is in. The
  // tolerance covers the frame already run.
  EXPECT_NEAR(ControllerStopTimer::self->stopTimer, 8, 0.05f);
  EXPECT_EQ(spot->currentState, PEDSTATE::WALKING);
  EXPECT_EQ(CameraManager::overrideObject.get(), spot->transform());
  StepSeconds(1.9);
  EXPECT_EQ(jobs->JobState, MishMan::STATE_WAIT_PED_ENTER_5);
  EXPECT_TRUE(ControllerStopTimer::DoStopController());
  // Together with the 1.9 s above this crosses the 2 s of boarding.
  StepSeconds(0.2);
  ASSERT_EQ(jobs->JobState, MishMan::STATE_DELIVER_PED_6);
  EXPECT_FALSE(ControllerStopTimer::DoStopController()) << "released at 2 s, not 8";
  EXPECT_EQ(CameraManager::overrideObject.get(), nullptr);
  EXPECT_EQ(spot->currentState, PEDSTATE::DRIVEN);
  EXPECT_TRUE(calls.Has("Voice LETSGO male"));
  // The second leg runs against the drop-off's own limit.
  const float toDrop = (Dropoff()->MedianPosition() - car->transform()->position()).magnitude();
  // The limit is taken from where the vehicle stands when the passenger is in. At 90 s per 2000 m,
  // the 0.1 s of tolerance allows for about 2 m.
  EXPECT_NEAR(jobs->totalMissionTime, MishMan::LegLimit(toDrop), 0.1f);
  // The clock starts again for the second leg; time used on the way to the pickup is not carried
  // over.
  EXPECT_LT(jobs->timeInMission, 0.1f);
  EXPECT_TRUE(Dropoff()->pickupSpot->activeInHierarchy());
}

TEST_F(MishManTest, LeavingTheParkingZoneSendsThePassengerBackToIdle) {
  BuildScene();
  AcceptAt(20);
  Step(2);
  // Close enough to set off the cheer, which gives the passenger a state to fall back from.
  Place(Pickup()->MedianPosition() + Vector3(3, 0.4f, 0));
  Step(1);
  ASSERT_EQ(Pickup()->pedestrianTransporter->currentState, PEDSTATE::EMOTE);
  // 45 m is just beyond the 40 m zone.
  Place(Pickup()->MedianPosition() + Vector3(45, 0.4f, 0));
  Step(1);
  // The job steps back to the go-to-marker state with a different brief, so the player can return
  // and try again.
  EXPECT_EQ(jobs->JobState, MishMan::STATE_GOTOMARKER_3);
  EXPECT_EQ(jobs->MissionBriefLabel->text(), "Go back to the parking zone!");
  EXPECT_EQ(Pickup()->pedestrianTransporter->currentState, PEDSTATE::IDLE);
}

// --- Arrival and ends ------------------------------------------------------------------------

TEST_F(MishManTest, ArrivalPassesTheJobWithItsSoundsBeforeTheClaim) {
  BuildScene();
  BoardPassenger();
  ParkAtDropoff();
  EXPECT_EQ(jobs->MissionBriefLabel->text(), "Great job!");
  // The vehicle is held at the drop-off too, while the passenger gets out.
  EXPECT_TRUE(ControllerStopTimer::DoStopController());
  ASSERT_TRUE(StepUntilState(MishMan::STATE_PED_EXITING_9, 2));
  // The pickup's transporter carries the passenger for the whole job, so it is also the one to
  // look at here.
  PedestrianTransporter* spot = Pickup()->pedestrianTransporter.get();
  EXPECT_EQ(spot->currentState, PEDSTATE::WALKINGAWAY);
  // The passenger gets out 2 m to the vehicle's right.
  EXPECT_NEAR(
      (spot->transform()->position() - (car->transform()->position() + car->transform()->right() * 2)).magnitude(), 0,
      0.1f);
  EXPECT_TRUE(calls.Has("Voice THANKS male"));

  const std::string passed = "Sound " + std::to_string(static_cast<int>(S::LevelPassed));
  const std::string bing = "Sound " + std::to_string(static_cast<int>(S::CashBing));
  ASSERT_TRUE(StepUntilState(MishMan::STATE_PASSED_20, 3));
  // Taken on the frame the job passes, as the reference for the sound times below.
  const auto passFrame = engine::Time::frameCount();
  EXPECT_TRUE(fw.screens->IsScreenTopmost(ScreenManager::ScreenType::LevelPassed));
  EXPECT_TRUE(game().IsPaused);
  EXPECT_FALSE(jobs->IsInMission);
  EXPECT_FALSE(ControllerStopTimer::DoStopController());
  EXPECT_EQ(fw.save->PlayerAnalytics.missionsCompleted, 1);
  EXPECT_GE(jobs->cachedTipValue, 25);
  // Both play while the game still runs, long enough before the pause to be heard out.
  ASSERT_TRUE(calls.Has(passed));
  ASSERT_EQ(calls.Count(bing), 1);
  // At 60 frames a second the fanfare leads the pause by at least 1.7 s and the cash sound by
  // about 0.7 s.
  EXPECT_LE(calls.FrameOf(passed), passFrame - 100);
  EXPECT_LE(calls.FrameOf(bing), passFrame - 40);

  // Claimed: back in play, the job ends with the player in the vehicle.
  game().SetPausedState(false);
  fw.screens->SetScreen(ScreenManager::ScreenType::Ingame, true);
  Step(1);
  EXPECT_EQ(jobs->JobState, MishMan::STATE_IDLE);
  EXPECT_TRUE(jobs->HasCompletedTutorial);
  // Still one: claiming must not play the cash sound a second time.
  EXPECT_EQ(calls.Count(bing), 1);
}

TEST_F(MishManTest, RunningOutOfTimeFailsUpToTheArrivalButNotAfter) {
  BuildScene();
  BoardPassenger();
  // Out of time on the way: failed, told, and the passenger complains.
  jobs->timeInMission = jobs->totalMissionTime - 0.01f;
  // One frame lasts about 0.017 s, more than the 0.01 s left on the clock.
  Step(1);
  EXPECT_EQ(jobs->JobState, MishMan::STATE_FAILED_21);
  EXPECT_FALSE(jobs->IsInMission);
  EXPECT_TRUE(calls.Has("Message Job Failed!\nOut of time!"));
  EXPECT_TRUE(calls.Has("Voice FAIL male"));
  EXPECT_EQ(jobs->MissionFailsInRow, 1);
  // The failed state also lasts a single frame; the job must be idle again before the next
  // passenger can board.
  Step(1);
  EXPECT_EQ(jobs->JobState, MishMan::STATE_IDLE);

  // Out of time while the passenger gets out: the job still passes.
  BoardPassenger();
  ParkAtDropoff();
  jobs->timeInMission = jobs->totalMissionTime - 0.01f;
  ASSERT_TRUE(StepUntilState(MishMan::STATE_PASSED_20, 5));
  // The clock keeps running during the exit, and a negative remainder shows that the limit really
  // was passed.
  EXPECT_LT(jobs->totalMissionTime - jobs->timeInMission, -3) << "well past the limit";
  // The one message comes from the first half of the test.
  EXPECT_EQ(calls.Count("Message Job Failed!\nOut of time!"), 1);
}

TEST_F(MishManTest, QuittingToTheMenuFailsTheJobWithoutAWord) {
  BuildScene();
  BoardPassenger();
  // No Step follows, so the job has to be failed and tidied up within this call.
  game().CleanupLevel(true);
  EXPECT_FALSE(jobs->IsInMission);
  EXPECT_EQ(jobs->JobState, MishMan::STATE_FAILED_21);
  EXPECT_FALSE(calls.Has("Voice FAIL male"));
  EXPECT_FALSE(calls.Has("Message Job Failed!\nQuit to menu"));
  // The failure is silent but still counted.
  EXPECT_EQ(fw.save->PlayerAnalytics.missionsFailed, 1);
  // The sites and the HUD are reset.
  for (const auto& site : jobs->FireGroups) EXPECT_FALSE(site->sceneObject()->activeSelf());
  EXPECT_FALSE(jobs->MissionTimeContainer->activeSelf());
  EXPECT_FALSE(game().tipContainer->activeSelf());
  EXPECT_FALSE(jobs->stuntManager->sceneObject()->activeSelf());
}

TEST_F(MishManTest, EachMapOffersItsOwnSites) {
  BuildScene();
  const auto city = jobs->FireGroups;
  ASSERT_GE(city.size(), 8u);
  game().SetMap(1);
  ASSERT_GE(jobs->FireGroups.size(), 8u);
  for (const auto& site : jobs->FireGroups) {
    // Being a child of the second map's object shows that the list was replaced, not just kept at
    // a similar length.
    EXPECT_TRUE(site->transform()->IsChildOf(game().MapObjects[1]->transform()));
    // A job uses all three: the marker, the passenger's spot and the offer's camera.
    EXPECT_TRUE(site->pickupSpot && site->pedestrianTransporter && site->pedCamera);
  }
  jobs->PromptMission();
  // Active in the hierarchy means that the site's parents are on as well, not only the site.
  EXPECT_TRUE(Pickup()->sceneObject()->activeInHierarchy());
}

}  // namespace
