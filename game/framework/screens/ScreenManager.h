#pragma once
// ScreenManager: switches the full-screen panels and keeps the stack of screens in the order
// they were last shown; the top is the screen the player is on.

#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/framework/MonoBase.h"

namespace engine {
class SceneObject;
}

class ScreenManager : public MonoBase {
  ENGINE_COMPONENT(ScreenManager)

 public:
  enum class ScreenType {
    Loading = 0, Menu, Ingame, Pause, Backscreen, ControlSelect, OutOfFuel, LevelSelect, BikeSelect,
    ControlSelectAdvanced, OutOfWater, GDPR, LevelPassed,
    Unknown,  // an empty stack; never shown
  };
  static constexpr int kScreenCount = 13;
  /// The name a screen view is reported under.
  static std::string_view AnalyticsName(ScreenType type);

  static engine::Ref<ScreenManager> self;

  // Scene data
  /// The screen objects, indexed by ScreenType 0 to 12.
  std::vector<engine::Ref<engine::SceneObject>> screenObj;

  // Runtime state
  /// The stack; the last element is the top. A screen occurs at most once.
  std::vector<ScreenType> activeScreens;
  ScreenType lastActiveScreen = ScreenType::Unknown;
  float playTimeThisSession = 0;  // s with Ingame on top

  ScreenManager() = default;

  void SetScreen(ScreenType inScreen, bool CloseOthers = true);
  /// Hides a shown screen and takes it off the stack.
  void HideScreen(ScreenType inScreen);
  bool IsIngame() const;
  bool IsScreenTopmost(ScreenType RequestedScreen) const;
  ScreenType GetTopmostScreen() const;
  /// Whether that screen's object is active (its own flag); false outside the list.
  bool IsScreenActive(ScreenType RequestedScreen) const;
  /// Hides the banner, or lays out the last shown screen's square banner anew.
  engine::Routine UpdateBanner(bool inHide);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::SceneObject* ObjectOf(ScreenType type) const;
  void LogScreen(ScreenType inScreen);
};

inline engine::Ref<ScreenManager> ScreenManager::self;
