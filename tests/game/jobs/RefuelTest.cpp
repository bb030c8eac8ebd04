// The out-of-fuel screen: the 2.8 s double-fuel offer through a rewarded ad, the plain refuel
// after it with its interstitial, the ad's outcomes, and the older timed refuel button.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/BoxCollider2D.h"
#include "engine/ui/UIProgressBar.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UITweener.h"
#include "game/jobs/RefuelScreen.h"
#include "game/jobs/RefuelingButton.h"
#include "tests/game/jobs/EconomyFixture.h"

namespace zindle::test {
namespace {

using S = ScreenManager::ScreenType;
using Step_ = engine::AdShowStep;
using Ev = engine::AdShowEvent;

// Drives the out-of-fuel screen through an ad service that plays a scripted sequence of events, so
// ad outcomes arrive as frames are stepped. Most cases start from RunDry, press with Clicked(true)
// for the double offer or Clicked(false) for the plain refuel, step real seconds, then read the
// popup, the screen on top and the counters in record().
class Refuel : public EconomyFixture {
 protected:
  RefuelScreen& screen() { return *RefuelScreen::self; }

  /// In play with an empty tank: the out-of-fuel screen opens.
  void RunDry() {
    BuildScene();
    EnterPlay();
    fuel().SetFuel(0);
    // One frame is enough for the game to see the empty tank and open the screen.
    Step(1);
    ASSERT_TRUE(screens().IsScreenTopmost(S::OutOfFuel));
    // Banner and interstitial calls made while the scene was built are dropped here, so later
    // calls.Has checks see only what the screen caused.
    calls.Clear();
    DropPreloadedRewardAd();
  }
  /// Real seconds of frames while the game is paused behind the screen.
  void Wait(double seconds) { StepSeconds(seconds); }
  // The ad service's call list is never cleared here, so the loads counted before the test's own
  // presses are subtracted. rfind with position 0 matches only at the start of the entry, which
  // makes it a prefix test.
  int RewardLoads() {
    auto c = adService->Calls();
    return static_cast<int>(std::count_if(c.begin(), c.end(), [](const std::string& s) {
      return s.rfind("LoadRewardedAd", 0) == 0;
    })) - rewardLoadsBefore;
  }
  // Both kinds of refuel leave RemainingFuel at 2.5, so only the label (100% or 200%) and
  // usingDoubleFuel tell them apart. The banner check relies on the calls having been cleared by
  // RunDry.
  void ExpectBackInPlay(const char* percent) {
    EXPECT_TRUE(screens().IsScreenTopmost(S::Ingame));
    EXPECT_FALSE(game().IsPaused);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FLOAT_EQ(fuel().RemainingFuel, 2.5f);
    EXPECT_EQ(fuel().FuelbarValueLabel->text(), percent);
    EXPECT_TRUE(calls.Has("Ads.HideBanner"));
  }
  // Replaces the default script with a 0.2 s load followed by the given steps. Callers do this
  // before RunDry, and their waits must cover the load as well as the steps.
  void ScriptShow(std::vector<Step_> steps) {
    engine::AdUnitScript script;
    script.loadLatencySeconds = 0.2;
    script.showSteps = std::move(steps);
    adService->SetDefaultUnitScript(script);
  }
};

TEST_F(Refuel, TheOfferLocksThePlainRefuelFor2_8SecondsThenSwapsTheButtons) {
  RunDry();
  auto* single = screen().btn_single.get();
  auto* doubled = screen().btn_double.get();
  Step(1);
  EXPECT_FLOAT_EQ(single->alpha(), 0.25f);
  EXPECT_FALSE(screen().col_single->enabled());
  EXPECT_FLOAT_EQ(doubled->alpha(), 1);
  EXPECT_TRUE(screen().col_double->enabled());
  EXPECT_TRUE(screen().alphaTweenie->enabled()) << "the double button draws attention";
  EXPECT_EQ(record().numFuelTimersShown, 1);
  Wait(1.4);
  // 1.4 s is half of the 2.8 s offer. The tolerance of 0.05 allows about 0.14 s for the extra
  // frame and for rounding to whole frames.
  EXPECT_NEAR(screen().progressBar->value(), 0.5f, 0.05f);
  // A press of the plain refuel while the offer runs does nothing.
  screen().Clicked(false);
  EXPECT_TRUE(screens().IsScreenTopmost(S::OutOfFuel));
  EXPECT_EQ(PopupTitle(), "");
  // Brings the total to just over 2.9 s, past the end of the offer.
  Wait(1.5);
  EXPECT_FLOAT_EQ(single->alpha(), 1);
  EXPECT_TRUE(screen().col_single->enabled());
  EXPECT_FLOAT_EQ(doubled->alpha(), 0.25f);
  EXPECT_TRUE(screen().col_double->enabled()) << "double can always be pressed";
  EXPECT_FALSE(screen().alphaTweenie->enabled());
  EXPECT_FLOAT_EQ(screen().progressBar->value(), 0);
}

TEST_F(Refuel, OnTheFirstScreenThePlainRefuelSaysTooLateOnceThenRefuelsWithAnInterstitial) {
  RunDry();
  // 3 s outlasts the 2.8 s offer, so the plain refuel is unlocked when it is pressed.
  Wait(3);
  screen().Clicked(false);
  EXPECT_EQ(PopupTitle(), "Too late!");
  EXPECT_EQ(popup().BodyLabel->text(), "Too late for double fuel!");
  EXPECT_TRUE(screens().IsScreenTopmost(S::OutOfFuel));
  popup().OnYesClick();
  // The first press only raised the warning; this second one refuels, and both count in
  // singleFuelClicks.
  screen().Clicked(false);
  ExpectBackInPlay("100%");
  EXPECT_FALSE(record().usingDoubleFuel);
  EXPECT_TRUE(calls.Has("Ads.LoadInterstitial"));
  EXPECT_EQ(record().singleFuelClicks, 2);
  EXPECT_TRUE(log.Contains("event Refuel / ratio / 0"));

  // The next time the tank runs dry the plain refuel is one press.
  fuel().SetFuel(0);
  Step(1);
  ASSERT_TRUE(screens().IsScreenTopmost(S::OutOfFuel));
  // The new screen is also given longer than an offer lasts, so a refused press could only come
  // from a repeated warning.
  Wait(3);
  screen().Clicked(false);
  EXPECT_TRUE(screens().IsScreenTopmost(S::Ingame));
}

TEST_F(Refuel, DoubleDuringTheOfferWatchesTheAdAndRefuelsDoubleAfterDone) {
  RunDry();
  screen().Clicked(true);
  screen().Clicked(true);  // a second press joins the first
  // Presses are counted even when they start nothing: two clicks here, but one load and one ad
  // below.
  EXPECT_EQ(record().doubleFuelClicks, 2);
  Wait(4);  // the load, then the ad's card
  EXPECT_EQ(RewardLoads(), 1);
  ASSERT_EQ(PopupTitle(), "Done!");
  EXPECT_EQ(popup().BodyLabel->text(), "Double fuel!");
  EXPECT_TRUE(screens().IsScreenTopmost(S::OutOfFuel)) << "paid from the popup's OK";
  EXPECT_EQ(record().rewardAdsShown, 1);
  // The refuel hangs on this press. Until then the reward is earned but the screen stays up and
  // the game is not resumed.
  popup().OnYesClick();
  ExpectBackInPlay("200%");
  EXPECT_TRUE(record().usingDoubleFuel);
  EXPECT_FALSE(calls.Has("Ads.LoadInterstitial")) << "no interstitial after an ad";
  // The closed event after the reward is not taken for an early close.
  Wait(1);
  EXPECT_EQ(PopupTitle(), "");
  EXPECT_EQ(record().rewardAdsClosed, 0);
}

TEST_F(Refuel, DoubleAfterTheOfferSaysTooLateAndShowsNoAd) {
  RunDry();
  Wait(3);
  screen().Clicked(true);
  EXPECT_EQ(PopupTitle(), "Too late!");
  // Gives a wrongly started load time to appear in the service's calls before they are counted.
  Wait(1);
  EXPECT_EQ(RewardLoads(), 0);
  // A late press on the double button sets the warning flag too, not just one on the plain button.
  EXPECT_TRUE(screen().didShowLockedWarning);
}

TEST_F(Refuel, TheFirstFailedAdGivesTheDoubleFuelAnywayLaterOnesOnlySaySo) {
  ScriptShow({{Ev::FailedToShow, 0.1}});
  RunDry();
  screen().Clicked(true);
  // The 0.2 s load and the failure 0.1 s into the show both fit well inside this second.
  Wait(1);
  ASSERT_EQ(PopupTitle(), "Error!");
  EXPECT_EQ(popup().BodyLabel->text(),
            "There was an error showing the advert - it's not your fault so here are some free coins!");
  EXPECT_EQ(record().rewardAdsFailed, 1);
  popup().OnYesClick();
  ExpectBackInPlay("200%");

  // The tank is emptied by hand because RunDry would build the scene again, and this half depends
  // on the first failure having already happened in the same scene.
  fuel().SetFuel(0);
  Step(1);
  screen().Clicked(true);
  Wait(1);
  EXPECT_EQ(PopupTitle(), "Error!");
  EXPECT_EQ(popup().BodyLabel->text(), "The ad failed to show!\n Try again later!");
  popup().OnYesClick();
  EXPECT_TRUE(screens().IsScreenTopmost(S::OutOfFuel)) << "no freebie the second time";
  EXPECT_EQ(record().rewardAdsFailed, 2);
}

TEST_F(Refuel, AnAdClosedBeforeItsRewardPaysNothing) {
  // The ad opens and closes with no reward event between, which is what makes the close an early
  // one. Load and show take about 1.2 s, inside the 2 s wait below.
  ScriptShow({{Ev::Opened, 0}, {Ev::Closed, 1}});
  RunDry();
  screen().Clicked(true);
  Wait(2);
  EXPECT_EQ(PopupTitle(), "Oh no!");
  EXPECT_EQ(popup().BodyLabel->text(), "Watch the whole ad for the reward!");
  EXPECT_EQ(record().rewardAdsClosed, 1);
  popup().OnYesClick();
  EXPECT_TRUE(screens().IsScreenTopmost(S::OutOfFuel));
  EXPECT_LE(fuel().RemainingFuel, 0);
}

// The older button waits five real seconds with a meter and dots, then refills on a press.
TEST_F(Refuel, TheOlderButtonCountsDownThenRefillsAndShowsAnInterstitialLater) {
  BuildScene();
  EnterPlay();
  // The pause and the screen are set directly instead of waiting for the game to react to the
  // empty water, so the countdown starts at a known frame.
  fuel().SetWater(0);
  game().SetPausedState(true);
  screens().SetScreen(S::OutOfWater, true);
  RefuelingButton& button = *RefuelingButton::Instance;
  Step(1);
  EXPECT_EQ(button.FuelingSprite->spriteName(), "CarHazard_2") << "the water variant's sprite";
  StepSeconds(0.2);
  // The dots are padded with spaces to a width of three. A dot has been added at each of the two
  // 0.2 s checks.
  EXPECT_EQ(button.FuelingLabel->text(), "Refilling.  ");
  StepSeconds(0.2);
  EXPECT_EQ(button.FuelingLabel->text(), "Refilling.. ");
  // The meter's right anchor is elapsed time over the five seconds: 0.4 / 5 = 0.08, with 0.02 of
  // slack, or 0.1 s.
  EXPECT_NEAR(button.RefuelMeter->rightAnchor.relative, 0.4f / 5, 0.02f);
  button.RefuelButtonClick();
  EXPECT_TRUE(screens().IsScreenTopmost(S::OutOfWater)) << "not ready yet";
  // With the 0.4 s already spent this passes the five-second mark, and the refused press above has
  // not restarted the count.
  StepSeconds(5);
  EXPECT_EQ(button.FuelingLabel->text(), "Continue >");
  EXPECT_EQ(button.FuelingLabel->color(), button.LabelReadyColor);
  calls.Clear();
  button.RefuelButtonClick();
  EXPECT_TRUE(screens().IsScreenTopmost(S::Ingame));
  EXPECT_FALSE(game().IsPaused);
  // The refill is measured against what GetMaxAcceleration() returns, which serves as the full
  // water level here.
  EXPECT_FLOAT_EQ(fuel().RemainingWater, fuel().GetMaxAcceleration());
  EXPECT_FALSE(calls.Has("Ads.LoadInterstitial"));
  // The interstitial follows half a second after the press, so play is already back when it loads.
  StepSeconds(0.6);
  EXPECT_TRUE(calls.Has("Ads.LoadInterstitial")) << "half a second later";
}

}  // namespace
}  // namespace zindle::test
