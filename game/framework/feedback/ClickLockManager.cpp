/*
 * Keeps a stack of busy locks and drives one shared set of widgets from it. ShowClickLock pushes,
 * Update ages the locks and reveals the skip button, and HideClickLock pops and settles what the
 * remaining top lock needs. Each lock records the banner levels it holds, and adMobBannerHideDepth
 * is their sum, so both must change together. In the same way m_activeClickLockCount follows the
 * size of the stack.
 */
#include "game/framework/feedback/ClickLockManager.h"

#include "engine/core/Time.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "game/framework/feedback/AdBannerOverlay.h"
#include "game/framework/feedback/MessagePopupManager.h"

void ClickLockManager::Awake() {
  if (!Instance) Instance = this;
}

void ClickLockManager::OnDestroy() {
  // Only the registered instance clears the reference, so destroying a duplicate leaves the first
  // one in place.
  if (Instance.get() == this) Instance = nullptr;
}

void ClickLockManager::SetSkipVisible(bool on) {
  if (skipOverlay) skipOverlay->SetActive(on);
}

void ClickLockManager::ShowClickLock(const std::string& message, bool showSkipAfterTime, bool closeAllPrevious,
                                     bool instantlyShowSkip, bool silentSkip, bool opaqueBackground) {
  // Levels held by the locks closed here pass to the new lock, so the banner stays hidden
  // under it and comes back exactly once when it goes.
  int carried = 0;
  if (closeAllPrevious) {
    for (const ActiveClickLockStorage& lock : activeClickLocks) carried += lock.bannerLevels;
    activeClickLocks.clear();
    m_activeClickLockCount = 0;
  }
  // The carried levels are already in adMobBannerHideDepth, so the depth is not raised for them.
  // Two closed locks holding one level each give the new lock 2, and 3 if it pushes its own below.
  activeClickLocks.push_back({message, showSkipAfterTime, silentSkip, 0.0f, carried});
  ++m_activeClickLockCount;

  if (centerText) centerText->SetText(message);
  if (background) background->SetAlpha(opaqueBackground ? 1.0f : 0.8f);
  SetSkipVisible(instantlyShowSkip);
  if (container) container->SetActive(true);
  isVisible = true;

  AdBannerOverlay& banner = AdBannerOverlay::Get();
  if (banner.HasAdManager() && banner.IsActiveBannerWanted()) {
    wasAdMobBannerVisible = true;
    ++activeClickLocks.back().bannerLevels;
    ++adMobBannerHideDepth;
    banner.HideAsOverlay();
  } else {
    wasAdMobBannerVisible = false;
  }
}

void ClickLockManager::HideClickLock() {
  int levels = 0;
  // With an empty stack nothing is popped and no level is given back, but the widgets are still
  // hidden.
  if (!activeClickLocks.empty()) {
    levels = activeClickLocks.back().bannerLevels;
    activeClickLocks.pop_back();
    --m_activeClickLockCount;
  }
  if (activeClickLocks.empty()) {
    SetSkipVisible(false);
    if (container) container->SetActive(false);
    isVisible = false;
  } else {
    const ActiveClickLockStorage& top = activeClickLocks.back();
    // Covered locks keep ageing in Update, so the button can be due at once: a lock opened at 0 s
    // and uncovered at 25 s is past the 20 s limit.
    SetSkipVisible(top.showSkipAfterTime && top.visibleTime >= kSkipAfterSeconds);
  }
  // Each level the removed lock pushed is given back once.
  for (; levels > 0; --levels) {
    if (adMobBannerHideDepth > 0) --adMobBannerHideDepth;
    AdBannerOverlay::Get().ShowActiveBanner();
  }
}

void ClickLockManager::SkipClickLock() {
  if (activeClickLocks.empty()) return;
  // The popup opens before the lock is removed, so its banner level is pushed while the lock still
  // holds its own, and the flag is read before the pop discards it.
  if (!activeClickLocks.back().silentSkip) {
    if (MessagePopupManager* popup = MessagePopupManager::Instance.get())
      popup->ShowMessage("Something went wrong!",
                         "We were unable to complete your request!\n\n"
                         "[FFFF00][sup]Try restarting the app or try again later.[/sup][-]");
  }
  HideClickLock();
}

void ClickLockManager::ResetTimer() {
  for (ActiveClickLockStorage& lock : activeClickLocks) lock.visibleTime = 0;
  SetSkipVisible(false);
}

// Real time, so the skip button comes while the game is paused, but not while the app is away.
void ClickLockManager::Update() {
  if (!isVisible || !appInFocus || appIsPaused) return;
  bool skip = false;
  for (ActiveClickLockStorage& lock : activeClickLocks) {
    if (!lock.showSkipAfterTime) continue;
    lock.visibleTime += engine::Time::unscaledDeltaTime();
    if (lock.visibleTime >= kSkipAfterSeconds) skip = true;
  }
  if (skip) SetSkipVisible(true);
}

void ClickLockManager::OnApplicationFocus(bool hasFocus) {
  // Losing and regaining focus both restart the wait, so 15 s spent before leaving the app do not
  // count afterwards.
  appInFocus = hasFocus;
  ResetTimer();
}

void ClickLockManager::OnApplicationPause(bool paused) {
  appIsPaused = paused;
  ResetTimer();
}
