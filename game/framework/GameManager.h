#pragma once
// GameManager: the session's conductor. Start-up, map choice, the level-entry sequence and the
// ways out of play (GameManager.cpp); pause and mute, the back key, vehicle and walking mode,
// control settings, per-frame work and the quit statistics (GameManagerPlay.cpp).

#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector3.h"
#include "game/framework/ControlMethods.h"
#include "game/framework/MonoBase.h"

namespace engine {
class SceneObject;
class Transform;
class UILabel;
class UITweener;
}  // namespace engine
class ExtraTimeHandler;
class PlayerHandler;

class GameManager : public MonoBase {
  ENGINE_COMPONENT(GameManager)

 public:
  /// The touch control method, stored in SettingsStore::ControlMethod.
  using ControlMethods = ::ControlMethods;

  static engine::Ref<GameManager> Instance;

  // --- Scene data -----------------------------------------------------------------------------
  /// Master mixer; mute sets its "MasterVolume".
  engine::AudioMixerPtr MainAudioMixer;
  engine::Ref<engine::SceneObject> cashUI, cashUI_garage;
  engine::Ref<ExtraTimeHandler> extraTimeHandler;
  engine::Ref<engine::SceneObject> tipContainer;
  engine::Ref<engine::SceneObject> ButtonControlsContainer, TiltControlsContainer;
  bool AskControlSelectionFirstLaunch = false;
  bool AlwaysAskControlSelection = false;
  bool AlwaysAskVehicleSelection = false;
  /// Premium play without fuel limits or banner and interstitial ads.
  bool IsAndroidTVBuild = false;
  bool IsPremiumBuild = false;
  bool DisableIngameBanner = false;
  /// One root object per map, indexed by map id.
  std::vector<engine::Ref<engine::SceneObject>> MapObjects;
  std::vector<engine::Ref<engine::Transform>> SpawnPositions;
  std::vector<engine::Ref<engine::SceneObject>> ControllerInputDisableObjects, ControllerInputEnableObjects;
  std::vector<engine::Ref<engine::SceneObject>> VehicleModeUI, WalkingModeUI;
  engine::Ref<PlayerHandler> Player;
  engine::Ref<engine::SceneObject> Hose;
  std::vector<engine::Ref<engine::SceneObject>> menuModels;
  engine::Ref<engine::SceneObject> adsButtonOnThePauseScreen, adsButtonOnTheFuelScreen;
  engine::Ref<engine::UILabel> HandedModeLabel;
  std::vector<engine::Ref<engine::SceneObject>> RightHandedObjects, LeftHandedObjects;
  /// Flashing of four in-game buttons; each tweener sits on its button's widget.
  engine::Ref<engine::UITweener> BikeSelectFlash, RespawnButtonFlash, UnlinkTrailerButtonFlash, RepairTrailerButtonFlash;
  float MaxInterstitialWaitTime = 3;  // s

  // --- Runtime state --------------------------------------------------------------------------
  bool IsPaused = false;
  bool IsMuted = false;
  float TimescaleBeforePause = 0;
  bool MutedStateBeforePause = false;
  bool InterstitialWanted = false;
  bool isBackscreenOpen = false;
  int ActiveMapID = 0;
  float TimeSincePaused = 0;  // s, scaled
  bool IsInVehicleMode = false;
  float RotationSensitivity = 2;
  ControlMethods SelectedControlMethod = ControlMethods::Joystick;
  bool IsRightHandedMode = true;
  bool hasPlayerLeftForRate = false;
  bool trackReturningRatePromptPlaySameSession = false;
  bool IsBackButtonBusy = false;
  int AnalyticsTotalRefuels = 0;
  int AnalyticsTotalWaterRefills = 0;
  int AnalyticsTotalInterstitialImpressions = 0;
  int AnalyticsTotalBannerImpressions = 0;
  bool HasTrailerBeenBroke = false;

  bool wasPausedBeforeBackscreen() const { return m_wasPausedBeforeBackscreen; }
  /// Logs "WasPaused? True" or "... False".
  void SetWasPausedBeforeBackscreen(bool value);

  GameManager() = default;

  // --- Start-up, maps and level entry -------------------------------------------------------
  void SetMap(int MapID);
  /// The spawn point of the active map; null when the list has none for it.
  engine::Transform* GetSpawnTransform() const;
  /// What the two map buttons do: promo refresh, interstitial wanted, map, saved vehicle, entry.
  void StartGameMap(int MapID);
  void EnterGame();
  /// Ends the level's play state; traffic stays as it is whatever the argument.
  void CleanupLevel(bool clearTrafic);
  /// What the main-menu button does.
  void GoMainMenu();
  void CarDestroyed();
  void ShowMenuModels();
  void DisableAds();
  void EnableAds();

  // --- Pause, back key and modes --------------------------------------------------------------
  void SetPausedState(bool inState);
  void TogglePausedState() { SetPausedState(!IsPaused); }
  void SetMutedState(bool MutedState);
  void SetBackscreenState(bool inState);
  void ToggleBackscreen() { SetBackscreenState(!isBackscreenOpen); }
  void SetVehicleMode(bool WantVehicleMode);
  void SetTouchUIMode();
  void SetControllerUIMode();
  void SetControlMethod(ControlMethods InMethod);
  void SetHandedMode(bool WantRightHandedMode, bool IsUserAction);
  void ToggleHandedMode() { SetHandedMode(!IsRightHandedMode, true); }
  void SetIngameBikeSelectFlashState(bool IsFlashing);
  void SetIngameRespawnButtonFlashState(bool IsFlashing);
  void SetIngameUnlinkTrailerButtonFlashState(bool IsFlashing);
  void SetIngameRepairTrailerButtonFlashState(bool IsFlashing);
  void OpenRateLink();
  void OpenMoreGamesLink();
  /// Moves the active vehicle and its trailer by an offset in metres without disturbing their motion.
  void SeamlessTeleport(const engine::Vector3& MovementAmount);

  /// The four touch axes back to 0, so no touch input stays held.
  static void ClearTouchAxes();
  /// A time scale remembered at pause that would leave the game frozen on resume.
  static constexpr float kFrozenTimeScale = 1e-6f;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationFocus(bool hasFocus) override;
  void OnApplicationQuit() override;

 private:
  engine::Routine LevelEntry();
  void RespawnTraffic();
  void ShowFirstScreen();
  void UpdateReturningRater();
  void UpdateBackKey();
  void UpdateControllerButtons();
  static void SetAll(const std::vector<engine::Ref<engine::SceneObject>>& objects, bool active);
  void SetFlashState(engine::UITweener* flash, bool IsFlashing);

  bool m_wasPausedBeforeBackscreen = false;
};
