#pragma once
// ClickLockManager: the full-screen busy overlay that blocks input while the game waits for an
// outside service. Locks stack (the last on top); the banner ad is hidden while one is up; a
// skip button appears after 20 s of real time in the app, so the player is never stuck.

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
class UILabel;
class UISprite;
}  // namespace engine

class ClickLockManager : public engine::Behaviour {
  ENGINE_COMPONENT(ClickLockManager)

 public:
  static constexpr float kSkipAfterSeconds = 20.0f;  // real time in the app

  struct ActiveClickLockStorage {
    std::string centerTextString;
    /// The skip button may appear after 20 s.
    bool showSkipAfterTime = true;
    /// Skipping shows no message.
    bool silentSkip = false;
    float visibleTime = 0;  // s of real time shown
    /// Banner-overlay levels this lock holds; given back when it is removed.
    int bannerLevels = 0;
  };

  /// The first instance.
  static engine::Ref<ClickLockManager> Instance;

  // Scene widgets
  engine::Ref<engine::SceneObject> container;
  engine::Ref<engine::UILabel> centerText;
  engine::Ref<engine::SceneObject> skipOverlay;
  engine::Ref<engine::UISprite> background;

  // Runtime state
  /// The stack; the last element is the top.
  std::vector<ActiveClickLockStorage> activeClickLocks;
  bool isVisible = false;
  bool appInFocus = true;
  bool appIsPaused = false;
  /// The last lock shown hid a wanted banner.
  bool wasAdMobBannerVisible = false;
  /// Banner-overlay levels the locks hold.
  int adMobBannerHideDepth = 0;

  ClickLockManager() = default;

  int activeClickLockCount() const { return m_activeClickLockCount; }

  void ShowClickLock(const std::string& message, bool showSkipAfterTime = true, bool closeAllPrevious = false,
                     bool instantlyShowSkip = false, bool silentSkip = false, bool opaqueBackground = false);
  /// Removes the top lock; the overlay goes when none remains.
  void HideClickLock();
  /// The skip button: an apology unless the top lock is silent, then HideClickLock.
  void SkipClickLock();
  /// Every lock's shown time back to 0; the skip button hidden.
  void ResetTimer();

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationFocus(bool hasFocus) override;
  void OnApplicationPause(bool paused) override;

 private:
  void SetSkipVisible(bool on);

  int m_activeClickLockCount = 0;
};

inline engine::Ref<ClickLockManager> ClickLockManager::Instance;
