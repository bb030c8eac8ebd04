// The rewarded-ad screens: the free-coins button and the 24-hour cycle every reward counts in,
// the level-passed screen's doubled tip, and the job's extra-time offer, each answered by hand as
// the ad manager would answer them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/BoxCollider2D.h"
#include "engine/ui/UILabel.h"
#include "game/vehicles/FlightMonitor.h"
#include "tests/game/jobs/RewardsFixture.h"

namespace zindle::test {
namespace {

using S = ScreenManager::ScreenType;

// Exercises the reward screens against an ad manager whose answers the test gives itself, so
// Rewarded, Closed or FailedToShow lands at an exact point between two checks. A case builds the
// scene and enters play where needed, opens an offer, answers the ad and then presses OK on the
// popup. Coins are credited on that OK, while extra time is granted as soon as the ad is rewarded.
class Rewards : public RewardsFixture {
 protected:
  // Looks the button up afresh on each call and dereferences every step, so BuildRewardScene must
  // have run first.
  RewardButton& hudButton() {
    return *fw.Screen(S::Ingame)->transform()->Find("FreeCoinsButton")->sceneObject()->GetComponent<RewardButton>();
  }
  bool HudButtonShown() { return hudButton().myState == RewardButton::RewardButtonState::OPEN; }
  std::string HudLabel() { return hudButton().myLabel->text(); }
  LevelPassedScreen& passed() { return *fw.Screen(S::LevelPassed)->GetComponent<LevelPassedScreen>(); }
  ExtraTimeHandler& offer() { return *game().extraTimeHandler; }

  /// A job just ended with `tip`: the level-passed screen is up over the paused game.
  void FinishJobWithTip(int tip) {
    // The tip is in place before the screen opens, since the screen shows it and pays from it.
    jobs().cachedTipValue = tip;
    game().SetPausedState(true);
    screens().SetScreen(S::LevelPassed, false);
    Step(1);
    calls.Clear();
  }
};

TEST_F(Rewards, TheFreeCoinsFallBy40AnAdToTwentyAndComeBackADayAfterTheCycleStarted) {
  BuildRewardScene();
  EnterPlay();
  Step(1);
  ASSERT_TRUE(HudButtonShown());
  EXPECT_EQ(HudLabel(), "[sub]300 x [/sub]:coin:");
  EXPECT_NE(record().rewardAdLastCycleStart, 0) << "the first read starts the cycle";
  // Seven ads take 7 x 40 = 280 off the 300 coins, leaving exactly the floor of 20.
  for (int i = 0; i < 7; ++i) RewardButton::RewardAdShown();
  Step(1);
  EXPECT_EQ(HudLabel(), "[sub]20 x [/sub]:coin:");
  RewardButton::RewardAdShown();
  // An eighth ad would give 300 - 320 = -20, so this is the first count at which the floor
  // matters.
  EXPECT_EQ(RewardButton::RewardFor(300, RewardButton::rewardAdsThisSession()), 20) << "never below 20";
  EXPECT_EQ(record().rewardAdsShown, 8);
  // A day and a second after the cycle began, the count starts again.
  record().rewardAdLastCycleStart -= RewardButton::kCycleSeconds + 1;
  Step(1);
  EXPECT_EQ(HudLabel(), "[sub]300 x [/sub]:coin:");
  // Only the cycle's count restarts; rewardAdsShown is a separate total and stood at 8 above.
  EXPECT_EQ(record().rewardAdsThisSession, 0);
  // The new cycle starts from the present, not from the old start plus a day. One second of slack
  // covers the clock ticking over between the two reads.
  EXPECT_GE(record().rewardAdLastCycleStart, RewardButton::timestamp() - 1);
}

TEST_F(Rewards, TheFreeCoinsButtonStepsAsideForWhatElseWantsThePlayersEye) {
  BuildRewardScene();
  EnterPlay();
  struct Case {
    const char* why;
    std::function<void()> set, undo;
  };
  // Each case pairs a reason to hide with its undo. The two isShowing flags are static and do not
  // belong to the scene, so they have to be put back by hand.
  std::vector<Case> cases = {
      {"a +N cash flash shows", [&] { game().cashUI->SetActive(true); }, [&] { game().cashUI->SetActive(false); }},
      {"a flight tutorial shows", [] { FlightMonitor::isShowing2 = true; }, [] { FlightMonitor::isShowing2 = false; }},
      {"the extra-time offer shows", [] { ExtraTimeHandler::isShowing = true; }, [] { ExtraTimeHandler::isShowing = false; }},
      {"no rewarded ad is ready", [&] { ad().rewardIsReady[0] = false; }, [&] { ad().rewardIsReady[0] = true; }},
  };
  for (const Case& c : cases) {
    // This frame lets the previous case's undo take effect. The button must be seen again before
    // the next reason is set, which proves that each reason hides it alone.
    Step(1);
    ASSERT_TRUE(HudButtonShown()) << c.why;
    c.set();
    Step(1);
    EXPECT_FALSE(HudButtonShown()) << c.why;
    EXPECT_FALSE(hudButton().myCollider->enabled()) << c.why;
    // Hiding is done by zero scale and a disabled collider, so the button can be neither seen nor
    // pressed.
    EXPECT_EQ(hudButton().localScale().x, 0) << c.why;
    c.undo();
  }
}

TEST_F(Rewards, AFreeCoinsAdPaysOnceFromDoneAndItsClosingIsNoEarlyClose) {
  BuildRewardScene();
  EnterPlay();
  Step(1);
  const int before = Cash();
  hudButton().OnClick();
  hudButton().OnClick();  // a second press joins the first
  EXPECT_EQ(ad().rewardShows, 1);
  ad().Rewarded();
  // The close arrives while the Done! popup is still waiting for its OK, the usual order for an ad
  // watched to its end.
  ad().Closed();
  ASSERT_EQ(PopupTitle(), "Done!");
  EXPECT_EQ(popup().BodyLabel->text(), ":coin: [sub]x 300\n\nIt's all yours!");
  Ok();
  // Exactly one reward, although the button was pressed twice and the ad answered twice.
  EXPECT_EQ(Cash(), before + 300);
  EXPECT_EQ(PopupTitle(), "") << "no \"Oh no!\" after the reward";
  EXPECT_EQ(record().rewardAdsClosed, 0);
  EXPECT_EQ(record().rewardAdsShown, 1);
  // A stray second answer reaches nobody.
  ad().Rewarded();
  EXPECT_EQ(PopupTitle(), "");
  // Screens coming and going are no closings.
  screens().SetScreen(S::Pause, true);
  screens().SetScreen(S::Ingame, true);
  Step(1);
  EXPECT_EQ(record().rewardAdsClosed, 0);
}

TEST_F(Rewards, ALevelPassedRewardThenCloseShowsDoneOnlyAndPaysTheDoubledTipOnce) {
  BuildRewardScene();
  EnterPlay();
  FinishJobWithTip(40);
  EXPECT_EQ(passed().coinLabel->text(), ":coin: x 40");
  const int before = Cash();
  passed().Clicked(true);
  passed().Clicked(true);
  EXPECT_EQ(ad().rewardShows, 1);
  ad().Rewarded();
  ad().Closed();
  ASSERT_EQ(PopupTitle(), "Done!");
  // Twice the tip of 40.
  EXPECT_EQ(popup().BodyLabel->text(), ":coin: [sub]x 80\n");
  EXPECT_TRUE(screens().IsScreenTopmost(S::LevelPassed)) << "paid from the popup's OK";
  Ok();
  EXPECT_EQ(Cash(), before + 80);
  EXPECT_TRUE(screens().IsScreenTopmost(S::Ingame));
  EXPECT_FALSE(game().IsPaused);
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_EQ(PopupTitle(), "");
  // A late press on the screen's button pays nothing more.
  passed().Claim(false);
  EXPECT_EQ(Cash(), before + 80);
  EXPECT_EQ(record().rewardAdsShown, 1);
  EXPECT_FALSE(log.Contains("event MissionReward / ratio")) << "no ratio before a single claim";
}

TEST_F(Rewards, AnAdClosedEarlyOnTheLevelPassedScreenLeavesDoubleTooLate) {
  BuildRewardScene();
  EnterPlay();
  FinishJobWithTip(40);
  passed().Clicked(true);
  // Three seconds use up the double offer while the ad is on, so the early close returns the
  // player to a screen where only the plain tip remains.
  StepSeconds(3);  // the ad plays out the offer's time
  ad().Closed();
  EXPECT_EQ(PopupTitle(), "Oh no!");
  EXPECT_EQ(popup().BodyLabel->text(), "Watch the whole ad for the reward!");
  EXPECT_EQ(record().rewardAdsClosed, 1);
  EXPECT_TRUE(log.Contains("event Ads / Ad closed! (Mish Reward Screen) / Count=1"));
  Ok();
  EXPECT_TRUE(screens().IsScreenTopmost(S::LevelPassed));
  passed().Clicked(true);
  EXPECT_EQ(PopupTitle(), "Too late!");
  // The late press raised the popup without asking for another ad.
  EXPECT_EQ(ad().rewardShows, 1);
  Ok();
  const int before = Cash();
  passed().Clicked(false);
  // The plain tip is paid at once, with no further popup to confirm.
  EXPECT_EQ(Cash(), before + 40);
  // Two presses on double, the second one too late, against one plain claim give the ratio 2.
  EXPECT_TRUE(log.Contains("event MissionReward / ratio / 2"));
}

TEST_F(Rewards, ExtraTimeTakesAMinuteOffTheLegAndMakesItAtLeastAMinute) {
  BuildRewardScene();
  struct Case {
    float elapsed, total, wantElapsed, wantTotal;
  };
  // Elapsed time drops by 60 s but not below zero, and the total is raised to at least 60 s. At 45
  // of 50 s the elapsed time would be -15, so it becomes 0 of 60; at 100 of 130 s it becomes 40 of
  // 130, and the time left grows from 30 to 90 s.
  for (Case c : {Case{45, 50, 0, 60}, Case{100, 130, 40, 130}}) {
    jobs().timeInMission = c.elapsed;
    jobs().totalMissionTime = c.total;
    ExtraTimeHandler::GiveExtraTime();
    EXPECT_FLOAT_EQ(jobs().timeInMission, c.wantElapsed) << c.elapsed << "/" << c.total;
    EXPECT_FLOAT_EQ(jobs().totalMissionTime, c.wantTotal) << c.elapsed << "/" << c.total;
  }
}

TEST_F(Rewards, TheExtraTimeAdPausesTheJobAndAWatchedOneGivesTheTimeAtOnce) {
  BuildRewardScene();
  EnterPlay();
  jobs().timeInMission = 45;
  jobs().totalMissionTime = 50;
  offer().SetActive(true);
  // The offer raises its static isShowing flag once it is active and a frame has run.
  Step(1);
  EXPECT_TRUE(ExtraTimeHandler::isShowing);
  ExtraTimeHandler::AddExtraTime();
  ExtraTimeHandler::AddExtraTime();  // ignored while the first is processed
  EXPECT_EQ(ad().rewardShows, 1);
  EXPECT_TRUE(game().IsPaused);
  EXPECT_TRUE(ExtraTimeHandler::processingReward);
  ad().Rewarded();
  // The time is given before the popup is answered; OK only ends the pause and closes the offer.
  EXPECT_FLOAT_EQ(jobs().timeInMission, 0);
  EXPECT_FLOAT_EQ(jobs().totalMissionTime, 60);
  ASSERT_EQ(PopupTitle(), "Done!");
  EXPECT_EQ(popup().BodyLabel->text(), "Ready!");
  Ok();
  EXPECT_FALSE(game().IsPaused);
  EXPECT_FALSE(ExtraTimeHandler::isShowing);
  EXPECT_FALSE(ExtraTimeHandler::processingReward);
  EXPECT_FALSE(offer().sceneObject()->activeSelf());
}

TEST_F(Rewards, AnExtraTimeAdThatNeverComesGivesThePlayBackAfterABoundedWait) {
  BuildRewardScene();
  EnterPlay();
  offer().SetActive(true);
  Step(1);
  ExtraTimeHandler::AddExtraTime();
  ASSERT_TRUE(game().IsPaused);
  // While an ad is on screen the offer waits for its end, however long it plays.
  ad().rewardIsVisible[0] = true;
  // Longer than the whole answer wait, yet the offer holds on, because time with an ad visible
  // does not count towards it.
  StepSeconds(ExtraTimeHandler::kAnswerWait + 2);
  EXPECT_TRUE(game().IsPaused);
  ad().rewardIsVisible[0] = false;
  // The wait runs in full from the moment the ad is gone: one second short of it the job is still
  // paused, and the 1.5 s below carry it half a second past.
  StepSeconds(ExtraTimeHandler::kAnswerWait - 1);
  EXPECT_TRUE(game().IsPaused);
  StepSeconds(1.5);
  EXPECT_FALSE(game().IsPaused);
  EXPECT_FALSE(ExtraTimeHandler::processingReward);
  EXPECT_FALSE(offer().sceneObject()->activeSelf());
  // An answer after the wait finds no one listening.
  ad().Rewarded();
  EXPECT_EQ(PopupTitle(), "");
}

TEST_F(Rewards, TheFirstFailedAdOfTheRunPaysAFreebieAndCountsItLikeAWatchedOne) {
  BuildRewardScene();
  EnterPlay();
  offer().SetActive(true);
  Step(1);
  const int before = Cash();
  ExtraTimeHandler::AddExtraTime();
  ad().FailedToShow();
  ASSERT_EQ(PopupTitle(), "Error!");
  EXPECT_EQ(popup().BodyLabel->text(),
            "There was an error showing the advert - it's not your fault so here are some free coins!");
  // The first failure raises both counters, the watched one and the failed one, before OK is
  // pressed.
  EXPECT_EQ(record().rewardAdsShown, 1);
  EXPECT_EQ(record().rewardAdsFailed, 1);
  Ok();
  EXPECT_EQ(Cash(), before + 100);
  EXPECT_FALSE(game().IsPaused);

  // The offer closed itself after the first answer, so it is activated again in the same scene,
  // where the freebie is already spent.
  offer().SetActive(true);
  Step(1);
  ExtraTimeHandler::AddExtraTime();
  ad().FailedToShow();
  EXPECT_EQ(popup().BodyLabel->text(), "The ad failed to show!\n Try again later!");
  Ok();
  EXPECT_EQ(Cash(), before + 100) << "one freebie a run";
  // Play resumes after a failed ad even when nothing is paid.
  EXPECT_FALSE(game().IsPaused);
  EXPECT_EQ(record().rewardAdsFailed, 2);
  EXPECT_EQ(record().rewardAdsShown, 1) << "a failure is never counted as watched";
}

}  // namespace
}  // namespace zindle::test
