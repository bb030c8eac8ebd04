// Interstitials in play, end to end over the ads service stand-in: level entry and leaving the
// garage with interstitials that load, fail and never answer. Play must go on in every case,
// and an interstitial shows only where one was asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/services/desktop/AdsStandIn.h"
#include "game/ads/AdMob_Manager.h"
#include "tests/game/jobs/EconomyFixture.h"

namespace zindle::test {
namespace {

enum class Outcome { Loads, Fails, NeverAnswers };

class AdsInPlay : public EconomyFixture, public ::testing::WithParamInterface<Outcome> {
 protected:
  AdsInPlay() {
    recordAds = false;
    roster = {{"Scooter"}};
    engine::AdUnitScript script;
    script.loadLatencySeconds = 0.2;
    script.fill = GetParam() != Outcome::Fails;
    script.silentLoad = GetParam() == Outcome::NeverAnswers;
    for (const char* floor : {"-high", "-mid", "-low"})
      adService->ScriptUnit(std::string("interstitial-0") + floor, script);
  }
  AdMob_Manager& admob() { return *AdMob_Manager::instance; }
  int InterstitialShows() const {
    auto c = adService->Calls();
    return static_cast<int>(std::count_if(c.begin(), c.end(), [](const std::string& s) {
      return s.rfind("Show(interstitial", 0) == 0;
    }));
  }
  /// The scene, the service's start-up and the preloads.
  void Start() {
    BuildScene();
    for (int i = 0; i < 300 && !(AdMob_Manager::instance && admob().isAdMobInitialized()); ++i) Step(1);
    ASSERT_TRUE(admob().isAdMobInitialized());
    StepSeconds(1);
  }
  void ExpectPlayGoesOn() {
    EXPECT_TRUE(screens().IsIngame());
    EXPECT_FALSE(admob().interstitialWaitScreen->activeSelf());
    EXPECT_FALSE(admob().isIntLoadingScreenActive());
    EXPECT_FALSE(adService->ShowingAd());
    EXPECT_EQ(admob().bannerOverlayDepth, 0);
  }
};

TEST_P(AdsInPlay, LevelEntryShowsALoadedInterstitialAndEntersPlayWhateverTheServiceDoes) {
  Start();
  EnterPlay();
  StepSeconds(6);  // the wait screen, the card, the reload
  ExpectPlayGoesOn();
  EXPECT_EQ(InterstitialShows(), GetParam() == Outcome::Loads ? 1 : 0);
  EXPECT_FALSE(admob().intWantedVisible[0]) << "a late load never shows in play";
  if (GetParam() == Outcome::Loads) {
    EXPECT_TRUE(admob().intIsReady[0]) << "the next one is loaded";
  }

  // Long after: nothing more shows during play.
  StepSeconds(30);
  EXPECT_EQ(InterstitialShows(), GetParam() == Outcome::Loads ? 1 : 0);
  ExpectPlayGoesOn();
}

TEST_P(AdsInPlay, EveryThirdGarageExitShowsAReadyInterstitialAndNoExitWaitsForOne) {
  Start();
  EnterPlay();
  StepSeconds(6);
  const int atEntry = InterstitialShows();
  for (int exit = 1; exit <= 3; ++exit) {
    SCOPED_TRACE(exit);
    garage().GotoGarage();
    Step(2);
    garage().SelectBike(false);
    Step(2);
    EXPECT_TRUE(screens().IsIngame()) << "leaving the garage never waits for an ad";
    StepSeconds(6);
    ExpectPlayGoesOn();
  }
  EXPECT_EQ(InterstitialShows() - atEntry, GetParam() == Outcome::Loads ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Interstitials, AdsInPlay,
                         ::testing::Values(Outcome::Loads, Outcome::Fails, Outcome::NeverAnswers),
                         [](const ::testing::TestParamInfo<Outcome>& info) {
                           switch (info.param) {
                             case Outcome::Loads: return std::string("Loads");
                             case Outcome::Fails: return std::string("Fails");
                             case Outcome::NeverAnswers: return std::string("NeverAnswers");
                           }
                           return std::string("Unknown");
                         });

}  // namespace
}  // namespace zindle::test
