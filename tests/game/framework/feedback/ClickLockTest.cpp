#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "tests/game/framework/feedback/FeedbackFixture.h"

namespace {

class ClickLockTest : public zindle::test::FeedbackFixture {
 protected:
  bool SkipShown() const { return lock->skipOverlay->activeSelf(); }
  bool OverlayShown() const { return lock->container->activeSelf(); }
};

TEST_F(ClickLockTest, LocksStackAndTheLastHideTakesTheOverlayDown) {
  lock->ShowClickLock("Loading ad...");
  lock->ShowClickLock("Checking consent...", true, false, false, false, /*opaqueBackground=*/true);
  EXPECT_EQ(lock->activeClickLockCount(), 2);
  EXPECT_EQ(lock->centerText->text(), "Checking consent...");
  EXPECT_EQ(lock->background->alpha(), 1.0f);
  EXPECT_TRUE(lock->isVisible);

  lock->HideClickLock();
  EXPECT_EQ(lock->activeClickLockCount(), 1);
  EXPECT_TRUE(OverlayShown());
  // The back of the list is the top of the stack, so the first lock is current again.
  EXPECT_EQ(lock->activeClickLocks.back().centerTextString, "Loading ad...");
  lock->HideClickLock();
  EXPECT_FALSE(OverlayShown());
  EXPECT_FALSE(lock->isVisible);

  // Nothing up: the overlay stays down and the stack empty.
  lock->HideClickLock();
  EXPECT_EQ(lock->activeClickLockCount(), 0);
  EXPECT_TRUE(lock->activeClickLocks.empty());
  EXPECT_FALSE(OverlayShown());

  lock->ShowClickLock("Busy", true, false, /*instantlyShowSkip=*/true);
  EXPECT_TRUE(SkipShown());
  // Without the opaque flag the background is 0.8, not the 1.0 seen above, so the alpha is set for
  // each lock.
  EXPECT_EQ(lock->background->alpha(), 0.8f);
  lock->ShowClickLock("Replaces all", true, /*closeAllPrevious=*/true);
  // Two shows leave one lock, and the skip button that "Busy" had at once is gone because the
  // replacement did not ask for it.
  EXPECT_EQ(lock->activeClickLockCount(), 1);
  EXPECT_FALSE(SkipShown());
}

TEST_F(ClickLockTest, SkipAppearsAfterTwentySecondsOfRealTimeInTheApp) {
  // Steps of 0.1 s keep the waits close to the 20 s limit: 19.8 s is short of it, and 0.4 s more
  // makes 20.2 s.
  frameTime = 0.1;
  lock->ShowClickLock("Waiting for the store");
  engine::Time::SetTimeScale(0);  // paused game: real time still counts
  StepSeconds(19.8);
  EXPECT_FALSE(SkipShown());
  StepSeconds(0.4);
  EXPECT_TRUE(SkipShown());

  // Time away from the app does not count, and coming back starts again.
  runtime.SetFocus(false);
  // Losing focus hides a skip button that was already showing, at once and without a step.
  EXPECT_FALSE(SkipShown());
  StepSeconds(30);
  EXPECT_FALSE(SkipShown());
  runtime.SetFocus(true);
  // Counting starts again from zero: 19.5 s is too short, and 0.7 s more reaches 20.2 s. Had the
  // 30 s away counted, the button would show here.
  StepSeconds(19.5);
  EXPECT_FALSE(SkipShown());
  StepSeconds(0.7);
  EXPECT_TRUE(SkipShown());
  // The time scale is static engine state, so it is put back to normal before the next part.
  engine::Time::SetTimeScale(1);

  // A lock that does not offer the skip never shows it; the one under it still counts.
  lock->ShowClickLock("No skip", /*showSkipAfterTime=*/false);
  // Restarts the count, so the 25 s that follow are what carry the lower lock past 20 s.
  lock->ResetTimer();
  StepSeconds(25);
  EXPECT_TRUE(SkipShown()) << "the lock below reached 20 s";
  lock->HideClickLock();
  EXPECT_TRUE(SkipShown()) << "the new top has been shown 25 s";
}

TEST_F(ClickLockTest, SkipApologisesUnlessSilent) {
  lock->ShowClickLock("Silent", true, false, false, /*silentSkip=*/true);
  lock->ShowClickLock("Loud");
  // Only the top lock, "Loud", is skipped, and it brings up the apology. Its popup is closed
  // before the silent lock is skipped, so an active popup after that could only come from the
  // silent skip.
  lock->SkipClickLock();
  EXPECT_TRUE(popup->Container->activeSelf());
  EXPECT_EQ(popup->TitleLabel->text(), "Something went wrong!");
  EXPECT_EQ(popup->BodyLabel->text(),
            "We were unable to complete your request!\n\n[FFFF00][sup]Try restarting the app or try again later.[/sup][-]");
  popup->OnYesClick();
  EXPECT_EQ(lock->activeClickLockCount(), 1);
  lock->SkipClickLock();
  EXPECT_FALSE(popup->Container->activeSelf());
  EXPECT_EQ(lock->activeClickLockCount(), 0);
  lock->SkipClickLock();  // nothing up: nothing happens
  EXPECT_FALSE(popup->Container->activeSelf());
}

// Every overlay level the locks push is given back exactly once, and the banner ends as it was.
TEST_F(ClickLockTest, BannerOverlayDepthStaysBalanced) {
  // Each case is one route through showing and ending locks; it must leave no lock and no popup
  // behind, because the same lock and popup objects serve the next case.
  struct Case {
    const char* name;
    bool wantedBefore;
    std::function<void(ClickLockManager&, MessagePopupManager&)> run;
  };
  const Case cases[] = {
      {"one lock", true, [](ClickLockManager& l, MessagePopupManager&) {
         l.ShowClickLock("a");
         l.HideClickLock();
       }},
      {"banner not wanted", false, [](ClickLockManager& l, MessagePopupManager&) {
         l.ShowClickLock("a");
         l.HideClickLock();
       }},
      {"nested locks", true, [](ClickLockManager& l, MessagePopupManager&) {
         l.ShowClickLock("a");
         l.ShowClickLock("b");
         l.HideClickLock();
         l.HideClickLock();
       }},
      {"close all previous", true, [](ClickLockManager& l, MessagePopupManager&) {
         l.ShowClickLock("a");
         l.ShowClickLock("b");
         // Three shows are answered by a single hide, so the locks that are closed here have to
         // give back their banner levels too.
         l.ShowClickLock("c", true, /*closeAllPrevious=*/true);
         l.HideClickLock();
       }},
      {"more hides than locks", true, [](ClickLockManager& l, MessagePopupManager&) {
         l.ShowClickLock("a");
         l.HideClickLock();
         // The extra hides find an empty stack and must not give back a level that was never
         // taken.
         l.HideClickLock();
         l.HideClickLock();
       }},
      {"skip opens the popup", true, [](ClickLockManager& l, MessagePopupManager& p) {
         l.ShowClickLock("a");
         l.SkipClickLock();
         p.OnYesClick();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *banner = {};
    // The banner counters were just reset, so hides and shows are compared for this case alone.
    // Starting from both wanted states shows that the end state is restored, not simply set to
    // visible.
    banner->wanted = c.wantedBefore;
    c.run(*lock, *popup);
    EXPECT_EQ(banner->hides, banner->shows);
    EXPECT_EQ(banner->depth, 0);
    EXPECT_EQ(banner->wanted, c.wantedBefore);
    EXPECT_EQ(lock->adMobBannerHideDepth, 0);
  }

  // Nested over a wanted banner: it comes back only with the last lock.
  *banner = {};
  lock->ShowClickLock("a");
  lock->ShowClickLock("b");
  lock->HideClickLock();
  // One lock is still up, so the banner must stay hidden although one hide has been undone.
  EXPECT_FALSE(banner->wanted);
  lock->HideClickLock();
  EXPECT_TRUE(banner->wanted);
}

}  // namespace

namespace {

// An ad manager with the banner members the overlay looks for.
struct BannerAds {
  // The active slot's index picks the flag: slot 1 is wanted and slot 0 is not, which is why
  // changing the index to 0 turns the answer to false.
  std::array<bool, 2> bannerWantedVisible{false, true};
  int activeBannerRefId = 1;
  zindle::test::CallLog calls;
  void ShowBannerAd(int slot, bool forceShow) { calls.Add(std::to_string(slot) + (forceShow ? " forced" : " pop")); }
  void HideBannerAd(bool isOverlay) { calls.Add(isOverlay ? "push" : "hide"); }
};
// The hide alone: a push would never be popped.
struct NoBannerAds {
  // It has neither the show method nor the wanted flags, yet must still compile with the adapter,
  // so the choice is made from the type's members at compile time.
  zindle::test::CallLog calls;
  void HideBannerAd(bool isOverlay) { calls.Add(isOverlay ? "push" : "hide"); }
};

TEST(AdBannerOverlay, UsesTheAdManagersBannerMembersOnceDeclared) {
  BannerAds ads;
  EXPECT_TRUE(AdBannerOverlay::ActiveWantedOn(ads));
  ads.activeBannerRefId = 0;
  EXPECT_FALSE(AdBannerOverlay::ActiveWantedOn(ads));
  AdBannerOverlay::HideOn(ads);
  AdBannerOverlay::ShowActiveOn(ads);
  // The hide arrives as an overlay push and the show as an unforced pop for slot 0, the slot
  // active at that moment.
  EXPECT_EQ(ads.calls.Calls(), (std::vector<std::string>{"push", "0 pop"}));

  NoBannerAds none;
  EXPECT_FALSE(AdBannerOverlay::ActiveWantedOn(none));
  AdBannerOverlay::HideOn(none);
  AdBannerOverlay::ShowActiveOn(none);
  // Even the hide this type does have is not called, as the matching show is absent.
  EXPECT_TRUE(none.calls.empty());
}

}  // namespace
