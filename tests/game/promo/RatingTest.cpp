#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/TweenAlpha.h"
#include "engine/ui/TweenScale.h"
#include "engine/ui/UISprite.h"
#include "game/framework/GameManager.h"
#include "game/framework/save/AnalyticsStore.h"
#include "game/promo/RatingHandler.h"
#include "tests/game/promo/EngagementFixture.h"

namespace {

using Store = CrossPlatformManager::AndroidStore;

class RatingTest : public zindle::test::EngagementFixture {
 protected:
  // Looked up on each call rather than kept, because one test builds a new scene per case.
  RatingHandler& rating() { return *eng.rating; }

  void OpenPrompt() {
    eng.ratingScreen->SetActive(true);
    Step(1);
  }

  // The real time at which each star's lit image starts to go out (or to light), by star.
  std::map<int, double> WatchStars(bool forward, double seconds) {
    // Steps the scene itself, so it must be called straight after the choice, or the first tweens
    // start unseen.
    std::map<int, double> first;
    for (double t = 0; t < seconds; t += frameTime) {
      for (int i = 0; i < RatingHandler::kStarCount; ++i) {
        auto* tween = rating().onSprites[i]->GetComponent<engine::TweenScale>();
        // The direction matters as well as the enabled flag: a star still lighting must not count
        // as going out.
        bool going = tween->enabled() &&
                     tween->direction() == (forward ? engine::UITweener::Direction::Forward
                                                    : engine::UITweener::Direction::Reverse);
        // Only the first sighting is kept. It is taken at a frame's start, so a time can be late
        // by up to a frame.
        if (going && !first.count(i)) first[i] = engine::Time::realtimeSinceStartupAsDouble();
      }
      Step(1);
    }
    return first;
  }
};

TEST_F(RatingTest, FiveStarsThenTwoPutsOutFourThreeTwoInTurn) {
  BuildScene();
  OpenPrompt();
  EXPECT_TRUE(fw.game->IsPaused) << "the prompt pauses play";
  rating().SetStar4();
  // Time for the stars to light before the choice is lowered.
  StepSeconds(0.5);
  rating().SetStar1();
  std::map<int, double> out = WatchStars(false, 0.4);
  ASSERT_EQ(out.size(), 3u) << "stars 0 and 1 stay lit";
  ASSERT_TRUE(out.count(4) && out.count(3) && out.count(2));
  // From index 4 down to index 1, stars 4, 3 and 2 go out, highest first and one step apart. The
  // tolerance absorbs sampling once a frame.
  EXPECT_NEAR(out[3] - out[4], RatingHandler::kStarStep, 0.015);
  EXPECT_NEAR(out[2] - out[3], RatingHandler::kStarStep, 0.015);
  EXPECT_EQ(rating().states, (std::vector<bool>{true, true, false, false, false}));
}

TEST_F(RatingTest, ThreeStarsFromNoneLightUpwardsAndTheButtonsComeOnce) {
  BuildScene();
  OpenPrompt();
  EXPECT_EQ(rating().skipButton->alpha(), 0.0f);
  rating().SetStar2();
  std::map<int, double> lit = WatchStars(true, 0.3);
  ASSERT_EQ(lit.size(), 3u);
  EXPECT_LT(lit[0], lit[1]);
  EXPECT_LT(lit[1], lit[2]);
  // With the 0.3 s spent in WatchStars, this is 0.6 s after the choice.
  StepSeconds(0.3);
  EXPECT_EQ(rating().rateButton->alpha(), 1.0f) << "faded in from 0.2 s on";
  auto* fade = rating().rateButton->GetComponent<engine::TweenAlpha>();
  rating().SetStar3();
  StepSeconds(0.3);
  EXPECT_FALSE(fade->enabled()) << "not played again on a later choice";
}

// An empty url means no link may open. The thanks popup is judged from the star, not from the
// popup field.
struct RateCase {
  const char* name;
  Store store;
  const char* udpStore;
  int star;  // index chosen before Rate
  bool review;
  std::string url;
  std::string popup;
};

TEST_F(RatingTest, RateSendsAFavourablePlayerToTheStoreAndNoOneElse) {
  // Google Play asks for a review in place, so it has no url; a portal store without a link gets
  // the popup instead.
  const std::vector<RateCase> cases = {
      {"four stars on Google Play", Store::GooglePlay, "", 3, true, "", "Popup "},
      {"five stars on Amazon", Store::AmazonAppStore, "", 4, false, "amzn://apps/android?p=com.zindle.game", "Popup "},
      {"four stars on Samsung", Store::UDP, "SAMSUNGGALAXYSTORE", 3, false, "samsungapps://AppRating/com.zindle.game",
       "Popup "},
      {"four stars on another portal store", Store::UDP, "QOOAPP", 3, false, "", "Popup Rate our game!"},
      {"three stars", Store::GooglePlay, "", 2, false, "", ""},
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.name);
    BuildScene(c.store);
    stores->udpStoreInfo.udpStore = c.udpStore;
    review->Script(std::nullopt, std::nullopt, 0.05);
    OpenPrompt();
    // Drops what was recorded while building and opening, so the popup checks see only what Rate
    // caused.
    calls.Clear();
    rating().SetValue(c.star, true);
    rating().Rate();
    StepSeconds(0.3);
    EXPECT_EQ(review->Requests(), c.review ? 1 : 0);
    EXPECT_EQ(review->Launches().size(), c.review ? 1u : 0u);
    if (c.url.empty()) {
      EXPECT_TRUE(urls->Opened().empty());
    } else {
      EXPECT_EQ(urls->Opened(), std::vector<std::string>{c.url});
    }
    // Index 3 is the fourth star, so four or five stars are favourable and three are not.
    bool favourable = c.star >= 3;
    EXPECT_EQ(calls.Has("Popup Rate our game!"), c.popup == "Popup Rate our game!");
    EXPECT_EQ(calls.Has("Popup "), favourable) << "the thanks popup only after a favourable rating";
    EXPECT_FALSE(eng.ratingScreen->activeSelf()) << "the prompt ends";
    EXPECT_FALSE(fw.game->IsPaused);
    // Set even for the portal store that opened no link: it follows the rating, not the link.
    EXPECT_EQ(fw.game->hasPlayerLeftForRate, favourable);
    EXPECT_EQ(MonoBase::settings()->firstRatingFavourable, favourable);
    EXPECT_EQ(MonoBase::settings()->numRatingsAskedFor, 1);
    runtime.scene().Clear();
    zindle::test::EndGameRun(runtime);
    zindle::test::StartGameRun(runtime);
    urls->Clear();
    review = std::make_shared<engine::ReviewStandIn>(hub->Dispatcher());
    hub->SetReview(review);
  }
}

TEST_F(RatingTest, SkipEndsWithoutALinkAndLeavesPlayRunning) {
  BuildScene();
  OpenPrompt();
  // A negative value is the skip choice, not a star.
  rating().SetValue(-2, true);
  Step(2);
  EXPECT_FALSE(eng.ratingScreen->activeSelf());
  EXPECT_FALSE(fw.game->IsPaused);
  EXPECT_TRUE(urls->Opened().empty());
  EXPECT_EQ(review->Requests(), 0);
}

TEST_F(RatingTest, StoreLinksOfTheMenuAndTheSearchPopupWithoutOne) {
  BuildScene(Store::UDP);
  stores->udpStoreInfo.udpStore = "UPTODOWN";
  RatingHandler::OpenMoreGamesLink();
  RatingHandler::OpenRateLinkURL();
  EXPECT_EQ(urls->Opened(), (std::vector<std::string>{rating().uptodownDevUrl, rating().uptodownAppUrl}));
  stores->udpStoreInfo.udpStore = "HTC";
  RatingHandler::OpenMoreGamesLink();
  EXPECT_TRUE(calls.Has("Popup Try more of our games!"));
  // A setting that is not a web or store link is never opened.
  rating().uptodownDevUrl = "file:///etc/passwd";
  // Back from HTC, which has no link and would show the popup without trying the changed address.
  stores->udpStoreInfo.udpStore = "UPTODOWN";
  urls->Clear();
  RatingHandler::OpenMoreGamesLink();
  EXPECT_TRUE(urls->Opened().empty());
}

}  // namespace
