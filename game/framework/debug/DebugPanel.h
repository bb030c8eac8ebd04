#pragma once
// DebugPanel: the testers' hidden panel. Its button stays invisible until a tap code is entered
// on the screen (one digit per quadrant tapped: 1 upper left, 2 upper right, 3 lower left,
// 4 lower right); the button then opens a panel of command buttons (cash, an empty tank, job
// events, ad loading and display, the ad inspector). It also keeps frame-rate figures.

#include <array>
#include <string>

#include "engine/core/Ref.h"
#include "engine/ui/UIEventReceiver.h"
#include "game/framework/MonoBase.h"

namespace engine {
class SceneObject;
class UILabel;
}  // namespace engine

/// A command of the panel's buttons; values outside the list act as `unknown`.
enum class DebugPanelCommand {
  unknown = 0, addCash = 1, rateScreen = 2, emptyFuel = 3, emptyHealth = 4, loadInterstitial = 5,
  showInterstitial = 6, hideBanner = 7, promptMission = 9, failMission = 10, warpToPickup = 11,
  warpToDropoff = 12, forceBanner = 13, forceEnableAdsAndRefresh = 14, forceDisableAds = 15,
  checkRewardAds = 16, showRewardAd = 17, shortOnTime = 18, completeMission = 19, openTestSuite = 20,
  toggleSequence = 21,
};

class DebugPanel : public MonoBase, public engine::UIEventReceiver {
  ENGINE_COMPONENT(DebugPanel)

 public:
  enum class DPState { close = 0, open = 1 };

  /// The tap code that shows the button: 16 quadrant digits.
  static constexpr const char* kAccessCode = "1234123443214321";
  static constexpr std::size_t kCodeLength = 16;
  /// Real seconds a state change holds before the button answers again.
  static constexpr float kClickHold = 1.0f;

  /// The created last.
  static engine::Ref<DebugPanel> self;
  /// A developer's request to show the banner; read by the smart-banner band.
  static inline bool forceBanner = false;

  // --- Scene data -------------------------------------------------------------------------------
  /// The panel of command buttons.
  engine::Ref<engine::SceneObject> subPanel;
  /// The debug button's label.
  engine::Ref<engine::UILabel> myLabel;

  // --- Runtime state ----------------------------------------------------------------------------
  DPState myState = DPState::close;
  float lastStateChangeTime = -1000;  // real s
  float lastFPS = 0, averageFPS = 0;
  std::array<float, 10> floatList{};
  int floatMod = 0;
  bool downLastFrame = false;
  std::string activationString;

  DebugPanel() = default;

  /// Switches the debug button's collider and sprite, and its label, on or off.
  void MakeTheButtonVisible(bool inState);
  /// The debug button: opens a closed panel and closes an open one, once a second at most.
  void OnClick() override;
  void SetState(DPState inState);
  /// Runs one command, then closes the panel.
  void ProcessCommand(DebugPanelCommand inCommand, int inParam);
  /// One tap of the code at a screen point (pixels, origin bottom-left).
  void RegisterTap(float x, float y, float screenWidth, float screenHeight);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void CountFrame();
  void ReadTap();
  void WarpTo(int siteId);
  void CheckRewardAds();
};
