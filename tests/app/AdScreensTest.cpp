// The stand-in's ads in the desktop program: level entry's wait screen and interstitial card,
// the top banner and a rewarded card, drawn where a device would show them, and closed from
// the mouse or the keyboard without the widgets under the card seeing the click.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>

#include "engine/core/SceneObject.h"
#include "engine/services/ServiceHub.h"
#include "game/ads/AdMob_Manager.h"
#include "game/framework/GameManager.h"
#include "game/framework/screens/ScreenManager.h"
#include "tests/app/ScreenShots.h"

namespace zindle::test {
namespace {

class AdScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    run = std::make_unique<ScreenShotRun>(1280, 720, true);
    ASSERT_TRUE(run->ok()) << run->error();
    // Has to precede Start: with the consent question already answered, the game opens on its
    // menu.
    SeedAnsweredConsent(run->store());
    run->Start();
  }
  void TearDown() override {
    // The run is destroyed while SDL is still initialised, so nothing it does on the way out meets
    // a shut-down library.
    run.reset();
    SDL_Quit();
  }
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void ClickAt(float vx, float vy) {
    SDL_Event e{};
    int x = 0, y = 0;
    run->WindowPoint(vx, vy, x, y);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    Push(e);
    // A frame of its own keeps the press apart from the release, which reuses the same event with
    // only the type changed and so lands on the same point.
    run->Frames(1);
    e.type = SDL_MOUSEBUTTONUP;
    Push(e);
    run->Frames(3);
  }
  void Tap(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    Push(e);
    run->Frames(1);
    e.type = SDL_KEYUP;
    Push(e);
    run->Frames(3);
  }
  // Also false when there is no service hub, so a wait for the card to go cannot tell the two
  // apart.
  bool CardShown() {
    engine::ServiceHub* hub = run->runtime.GetSystem<engine::ServiceHub>();
    return hub && hub->Ads().ShowingAd().has_value();
  }
  // Steps the game until done holds, for at most 900 frames by default. The condition is tested
  // before each step, so one that already holds costs no frame, and again at the end, so one met
  // by the last frame still counts.
  bool FramesUntil(const std::function<bool()>& done, int frames = 900) {
    for (int i = 0; i < frames && !done(); ++i) run->Frames(1);
    return done();
  }
  AdMob_Manager& ads() { return *AdMob_Manager::instance; }

  std::unique_ptr<ScreenShotRun> run;
};

TEST_F(AdScreens, LevelEntryShowsTheWaitScreenThenTheInterstitialCardWhichAClickCloses) {
  // The map is started only once an interstitial is ready, so that level entry has one to show.
  ASSERT_TRUE(FramesUntil([&] { return ads().isAdMobInitialized() && ads().intIsReady[0]; }));
  run->game()->StartGameMap(0);
  ASSERT_TRUE(FramesUntil([&] { return ads().interstitialWaitScreen->activeSelf(); }));
  run->Frames(2);
  run->Capture("ad_wait_screen");
  ASSERT_TRUE(FramesUntil([&] { return CardShown(); }));
  run->Frames(2);
  run->Capture("ad_interstitial");
  ClickAt(0, 0);
  EXPECT_FALSE(CardShown());
  ASSERT_TRUE(FramesUntil([&] { return !ads().interstitialWaitScreen->activeSelf(); }));
  ASSERT_TRUE(FramesUntil([&] { return run->screens()->IsIngame(); }));
  EXPECT_FALSE(run->game()->IsPaused) << "the click closed the ad, nothing under it";
}

TEST_F(AdScreens, TheTopBannerAndARewardedCardThatEnterCloses) {
  ASSERT_TRUE(run->EnterMap(0));
  // Entering the map may bring up an ad of its own. Once that is gone, the card awaited further
  // down can only be the rewarded one.
  ASSERT_TRUE(FramesUntil([&] { return !CardShown() && !ads().isIntLoadingScreenActive(); }));
  ads().LoadBannerAd(engine::AdSize::SmartBanner(), engine::AdPosition::Top, true, 0);
  ASSERT_TRUE(FramesUntil([&] { return ads().bannerIsVisible[0]; }));
  run->Frames(3);
  run->Capture("ad_banner");
  ASSERT_TRUE(FramesUntil([&] { return ads().rewardIsReady[0]; }));
  ads().ShowRewardAd(0);
  ASSERT_TRUE(FramesUntil([&] { return CardShown(); }));
  run->Frames(2);
  run->Capture("ad_rewarded");
  Tap(SDLK_RETURN);
  EXPECT_FALSE(CardShown());
}

}  // namespace
}  // namespace zindle::test
