// The screen stack: orders, overlays, hiding, analytics names, banner nudges and play time.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/ui/UIPanel.h"
#include "game/ads/SquareBannerTemplate.h"
#include "tests/game/framework/FrameworkFixture.h"

namespace zindle::test {
namespace {

using S = ScreenManager::ScreenType;

// Every test starts from a freshly built scene with an empty screen stack. The stack's last entry
// is the topmost screen, and a screen can stay on the stack while its object is switched off.
class Screens : public FrameworkFixture {
 protected:
  void SetUp() override { BuildScene(); }
  // Returns a copy, so each comparison sees the stack as it was at that moment, bottom first.
  std::vector<S> Stack() { return screens().activeScreens; }
};

TEST_F(Screens, ShowingBringsToTopWithoutDuplicates) {
  screens().SetScreen(S::Ingame);
  screens().SetScreen(S::Pause);
  EXPECT_EQ(Stack(), (std::vector<S>{S::Ingame, S::Pause}));
  EXPECT_FALSE(fw.Screen(S::Ingame)->activeSelf()) << "closed by the pause screen";
  // In-game is already on the stack, so showing it again moves its entry to the end instead of
  // adding a second one: {Ingame, Pause} becomes {Pause, Ingame}.
  screens().SetScreen(S::Ingame);
  EXPECT_EQ(Stack(), (std::vector<S>{S::Pause, S::Ingame}));
  EXPECT_TRUE(screens().IsIngame());
  EXPECT_TRUE(fw.Screen(S::Ingame)->activeSelf());
  EXPECT_FALSE(fw.Screen(S::Pause)->activeSelf());
}

TEST_F(Screens, IngameComesBackFullyOpaque) {
  auto* panel = fw.Screen(S::Ingame)->GetComponent<engine::UIPanel>();
  panel->SetAlpha(0.3f);  // a fade left it part way
  screens().SetScreen(S::Ingame);
  EXPECT_EQ(panel->alpha(), 1.0f);
}

TEST_F(Screens, OverlayKeepsTheScreenBelowAndHidingRevealsIt) {
  // A banner template under the in-game screen gets nudged when the screen comes back on top.
  engine::SceneObject* banner = scene().CreateObject("SquareBanner", fw.Screen(S::Ingame)->transform());
  banner->AddComponent<SquareBannerTemplate>();
  screens().SetScreen(S::Ingame);
  // Passing false shows the screen as an overlay: it goes on top without closing the one below,
  // unlike the default used for the pause screen above.
  screens().SetScreen(S::Backscreen, false);
  EXPECT_TRUE(fw.Screen(S::Ingame)->activeSelf());
  EXPECT_EQ(screens().GetTopmostScreen(), S::Backscreen);
  EXPECT_TRUE(calls.Has("Ads.HideBanner")) << "the overlay hides the banner";

  screens().HideScreen(S::Backscreen);
  EXPECT_FALSE(fw.Screen(S::Backscreen)->activeSelf());
  EXPECT_EQ(Stack(), (std::vector<S>{S::Ingame}));
  EXPECT_EQ(screens().lastActiveScreen, S::Ingame) << "reported again";
  EXPECT_FALSE(banner->activeSelf()) << "nudge: off now";
  // The second half of the nudge waits on real time, so stepping frames is not enough: the clock
  // is moved 0.03 s, past the 0.02 s wait, and further frames then let the banner come back.
  Step(1);
  AdvanceRealtime(0.03);
  Step(2);
  EXPECT_TRUE(banner->activeSelf()) << "and on again after 0.02 s of real time";
}

TEST_F(Screens, HidingRemovesThatScreenWhereverItIs) {
  screens().SetScreen(S::Ingame);
  screens().SetScreen(S::Backscreen, false);
  screens().SetScreen(S::LevelPassed, false);
  screens().HideScreen(S::Backscreen);
  EXPECT_EQ(Stack(), (std::vector<S>{S::Ingame, S::LevelPassed}));
  EXPECT_EQ(screens().GetTopmostScreen(), S::LevelPassed);
  EXPECT_TRUE(fw.Screen(S::LevelPassed)->activeSelf());
}

TEST_F(Screens, HidingAnInactiveScreenOrAnEmptyStackChangesNothing) {
  ASSERT_TRUE(Stack().empty());
  EXPECT_EQ(screens().GetTopmostScreen(), S::Unknown);
  EXPECT_FALSE(screens().IsIngame());
  // Unknown is what an empty stack reports as its top, and it must not count as a shown screen.
  EXPECT_FALSE(screens().IsScreenActive(S::Unknown));
  // A screen switched on behind the stack's back: hiding it must not pop an empty stack.
  fw.Screen(S::Pause)->SetActive(true);
  screens().HideScreen(S::Pause);
  EXPECT_TRUE(Stack().empty());
  EXPECT_FALSE(fw.Screen(S::Pause)->activeSelf());

  screens().SetScreen(S::Ingame);
  screens().SetScreen(S::Pause, false);
  // The opposite mismatch: the pause screen is on the stack but its object is off. Hiding goes by
  // the object's state, so it returns early and the entry stays.
  fw.Screen(S::Pause)->SetActive(false);
  screens().HideScreen(S::Pause);
  EXPECT_EQ(Stack(), (std::vector<S>{S::Ingame, S::Pause})) << "inactive: the stack stays";
}

TEST_F(Screens, AnalyticsNames) {
  EXPECT_EQ(ScreenManager::AnalyticsName(S::Menu), "Main Menu");
  EXPECT_EQ(ScreenManager::AnalyticsName(S::BikeSelect), "Bike Selection");
  EXPECT_EQ(ScreenManager::AnalyticsName(S::LevelPassed), "Level Passed!");
  // GDPR is a real screen type without a name of its own, so it falls back to the same text as
  // Unknown.
  EXPECT_EQ(ScreenManager::AnalyticsName(S::GDPR), "Unknown Screen");
  EXPECT_EQ(ScreenManager::AnalyticsName(S::Unknown), "Unknown Screen");
}

TEST_F(Screens, PlayTimeCountsOnlyWithIngameOnTopInScaledTime) {
  screens().SetScreen(S::Menu);
  Step(30);
  EXPECT_EQ(screens().playTimeThisSession, 0.0f);
  screens().SetScreen(S::Ingame);
  Step(60);
  float played = screens().playTimeThisSession;
  // Sixty steps come to about one second, and the tolerance leaves room for one frame of 1/60 s
  // more or less.
  EXPECT_NEAR(played, 1.0f, 0.02f);
  EXPECT_FLOAT_EQ(save().PlayerAnalytics.totalPlayTime, played);
  // In-game is still on top here, so only the stopped scaled time can hold the count. The next
  // part does the reverse: time runs again, but the pause overlay is on top.
  game().SetPausedState(true);
  Step(60);
  EXPECT_FLOAT_EQ(screens().playTimeThisSession, played) << "paused: scaled time stands still";
  game().SetPausedState(false);
  screens().SetScreen(S::Pause, false);
  Step(60);
  EXPECT_FLOAT_EQ(screens().playTimeThisSession, played) << "pause screen on top";
}

TEST_F(Screens, QuitReportsSessionAndTotalPlayTime) {
  screens().SetScreen(S::Ingame);
  Step(30);
  // Destroying the managers stands in for quitting, since the play times are reported on teardown.
  // Only the log is read afterwards, because the managers are gone.
  scene().DestroyImmediate(fw.managers.get());
  EXPECT_TRUE(log.Contains("event PlayTime / Session / "));
  EXPECT_TRUE(log.Contains("event PlayTime / Alltime / "));
}

}  // namespace
}  // namespace zindle::test
