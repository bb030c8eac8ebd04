#pragma once
// Recording stand-ins for the game's managers: each writes the calls a test wants to see to the
// fixture's CallLog, as "Manager.Call" (popups, messages and sounds by what they show or play),
// and does no more of the real work than the comment on it says.

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "game/ads/AdMob_Manager.h"
#include "game/ads/PersonalisationManager.h"
#include "game/controls/AccelerometerManager.h"
#include "game/controls/CameraManager.h"
#include "game/framework/feedback/AdBannerOverlay.h"
#include "game/framework/feedback/IngameMessageManager.h"
#include "game/framework/feedback/MessagePopupManager.h"
#include "game/framework/feedback/SoundManager.h"
#include "game/jobs/BikeSelect.h"
#include "game/jobs/CashManager.h"
#include "game/jobs/FuelManager.h"
#include "game/jobs/GarageManager.h"
#include "game/jobs/LevelPassedScreen.h"
#include "game/jobs/MishMan.h"
#include "game/jobs/RefuelScreen.h"
#include "game/jobs/RefuelingButton.h"
#include "game/vehicles/VehicleManager.h"
#include "game/world/TrafficLaneManager.h"
#include "tests/support/CallLog.h"

namespace zindle::test {

/// Banner and interstitial calls; the removal switch and the cancel still reach the real manager,
/// and so do rewarded ads (given a configuration with rewarded slots).
class RecordingAds : public AdMob_Manager, public Recorder {
  ENGINE_COMPONENT(RecordingAds)
 public:
  /// What a load does to slot 0: nothing, start loading, or become ready at once.
  enum class Load { Nothing, Loading, Ready } onLoad = Load::Nothing;
  RecordingAds() = default;
  void HideBannerAd(bool) override { Record("Ads.HideBanner"); }
  void DestroyBannerAd(bool) override { Record("Ads.DestroyBanner"); }
  void CancelInterstitialAd() override {
    Record("Ads.CancelInterstitial");
    AdMob_Manager::CancelInterstitialAd();
  }
  void SetAdRemovalPurchased(bool v) override {
    Record(v ? "Ads.RemovalOn" : "Ads.RemovalOff");
    AdMob_Manager::SetAdRemovalPurchased(v);
  }
  void LoadInterstitialAd(bool, bool) override {
    Record("Ads.LoadInterstitial");
    // Slot 0's flags are the recorder's own: the manager has no interstitial slot to load.
    for (auto* flags : {&intIsReady, &intIsLoading, &intWantedVisible, &intIsVisible})
      if (flags->empty()) flags->Resize(1);
    intWantedVisible[0] = true;
    intIsLoading[0] = onLoad == Load::Loading;
    intIsReady[0] = onLoad == Load::Ready;
  }
};

/// The ad manager as the reward screens and banner widgets meet it, with no service behind it:
/// rewarded shows and banner requests are recorded, and the test answers as the manager would
/// on the main thread (Rewarded, Closed, FailedToShow). Slot 0 of each kind exists, and banner
/// slot 1; a rewarded ad is ready until one is shown.
class ScriptedAds : public RecordingAds {
  ENGINE_COMPONENT(ScriptedAds)
 public:
  int rewardShows = 0;
  ScriptedAds() = default;
  void ShowRewardAd(int slot) override {
    Record("Ads.ShowReward " + std::to_string(slot));
    ++rewardShows;
  }
  void LoadBannerAd(engine::AdSize size, engine::AdPosition position, bool, int slot) override {
    Record("Ads.LoadBanner " + size.ToString() + " " + std::string(engine::AdPositionName(position)) + " slot " +
           std::to_string(slot));
  }
  void ShowBannerAd(int slot, bool force) override {
    Record("Ads.ShowBanner " + std::to_string(slot) + (force ? " forced" : ""));
  }
  /// The service's answers, as the manager raises them.
  void Rewarded() { OnRewardAdRewarded.Invoke(engine::AdReward{"coins", 1}); }
  void Closed() {
    rewardIsReady[0] = rewardIsVisible[0] = false;
    OnRewardAdClosed.Invoke();
  }
  void FailedToShow() {
    rewardIsReady[0] = false;
    OnRewardAdFailedToShow.Invoke();
  }

 protected:
  // No service start-up: the slots are laid out by hand.
  void Start() override {
    for (auto* t : {&rewardIsReady, &rewardIsLoading, &rewardIsVisible, &rewardWantedVisible, &intIsReady, &intIsLoading,
                    &intIsVisible, &intWantedVisible})
      t->Resize(1);
    for (auto* t : {&bannerIsReady, &bannerIsLoading, &bannerIsVisible, &bannerWantedVisible}) t->Resize(2);
    rewardIsReady[0] = true;
  }
};

/// Map and despawn calls; spawn attempts are counted, every `succeedEvery`-th one adds a car.
class RecordingTraffic : public TrafficLaneManager, public Recorder {
  ENGINE_COMPONENT(RecordingTraffic)
 public:
  int spawnAttempts = 0;
  /// Every how many attempts one spawn succeeds (0: never).
  int succeedEvery = 1;
  RecordingTraffic() = default;
  void SetActiveMap(int id) override { Record("Traffic.SetActiveMap " + std::to_string(id)); }
  /// The stand-in has no network: despawning only empties the count.
  void DespawnAllTraffic() override {
    Record("Traffic.DespawnAll");
    TotalAIVehicles = 0;
  }
  void SpawnRandomTrafficVehicle(int, int) override {
    ++spawnAttempts;
    if (succeedEvery > 0 && spawnAttempts % succeedEvery == 0) ++TotalAIVehicles;
  }
};

/// Spawn and mileage calls; the active vehicle has a siren when the test says so.
class RecordingVehicles : public VehicleManager, public Recorder {
  ENGINE_COMPONENT(RecordingVehicles)
 public:
  bool hasSiren = false;
  RecordingVehicles() = default;
  void LoadSavedVehicleSelection() override { Record("Vehicles.LoadSaved"); }
  void SimpleSpawn(const std::string& source, SpawnLoc, int) override { Record("Vehicles.Spawn " + source); }
  void SaveDriveDistance() override { Record("Vehicles.SaveDriveDistance"); }
  bool HasActiveVehicleGotSiren() override { return hasSiren; }
  void PlayerCollisionRegistered(engine::SceneObject* other) override {
    Record("Vehicles.PlayerCollision " + (other ? other->name() : std::string("none")));
  }
  void RestoreLastPlayerVelocities() override { Record("Vehicles.RestoreVelocities"); }
};

class RecordingTilt : public AccelerometerManager, public Recorder {
  ENGINE_COMPONENT(RecordingTilt)
 public:
  RecordingTilt() = default;
  void SetCalibrationAngle() override { Record("Tilt.Calibrate"); }
};

class RecordingFuel : public FuelManager, public Recorder {
  ENGINE_COMPONENT(RecordingFuel)
 public:
  RecordingFuel() = default;
  void SetMinFuel() override { Record("Fuel.SetMinFuel"); }
};

class RecordingGarage : public GarageManager, public Recorder {
  ENGINE_COMPONENT(RecordingGarage)
 public:
  RecordingGarage() = default;
  void GotoGarage() override { Record("Garage.GotoGarage"); }
  void FlipButton() override { Record("Garage.FlipButton"); }
  void SelectBike(bool doOverride) override { Record(doOverride ? "Garage.SelectBike true" : "Garage.SelectBike false"); }
  void GarageButton() override { Record("Garage.GarageButton"); }
  void NextWing() override { Record("Garage.NextWing"); }
  void PreviousWing() override { Record("Garage.PreviousWing"); }
  void NextCar() override { Record("Garage.NextCar"); }
  void PreviousCar() override { Record("Garage.PreviousCar"); }

 protected:
  // Publishes itself only; the launch count is the real garage's.
  void Start() override {
    if (!Instance) Instance = this;
  }
};

/// Mission calls; a failure still ends the mission in the real manager.
class RecordingJobs : public MishMan, public Recorder {
  ENGINE_COMPONENT(RecordingJobs)
 public:
  RecordingJobs() = default;
  void MissionFailed(const std::string& reason, bool silent) override {
    Record("Jobs.MissionFailed " + reason + (silent ? " silent" : " shown"));
    MishMan::MissionFailed(reason, silent);
  }
  void Cleanup() override { Record("Jobs.Cleanup"); }
  void AcceptMission() override { Record("Jobs.AcceptMission"); }
  void DeclineMission() override { Record("Jobs.DeclineMission"); }
};

/// Camera calls; a mode change still reaches the real manager, the rest only are recorded.
class RecordingCamera : public CameraManager, public Recorder {
  ENGINE_COMPONENT(RecordingCamera)
 public:
  engine::Vector3 lastTeleport;
  RecordingCamera() = default;
  void SetCameraMode(CameraMode m) override {
    Record("Camera.Mode " + std::to_string(static_cast<int>(m)));
    CameraManager::SetCameraMode(m);
  }
  void SetCameraAngle(int, bool) override { Record("Camera.SetAngle"); }
  void SetInitialCamera(engine::Transform*) override { Record("Camera.SetInitial"); }
  void ReturnToInitialMenuPosition() override { Record("Camera.ReturnToMenu"); }
  void NextCameraAngle() override { Record("Camera.NextAngle"); }
  void SeamlessTeleport(const engine::Vector3& m) override {
    lastTeleport = m;
    Record("Camera.Teleport");
  }
};

class RecordingConsent : public PersonalisationManager, public Recorder {
  ENGINE_COMPONENT(RecordingConsent)
 public:
  RecordingConsent() = default;
  void ShowAdPersonalisationScreen() override { Record("Consent.Show"); }
};

/// An in-game message as it was asked for.
struct ShownMessage {
  std::string text;
  float stay, fade;
  bool forced, cameraIcon;
};

/// In-game messages, as "Message <text>" and with every argument in `shown`.
class RecordingMessages : public IngameMessageManager, public Recorder {
  ENGINE_COMPONENT(RecordingMessages)
 public:
  std::vector<ShownMessage> shown;
  RecordingMessages() = default;
  void ShowMessage(const std::string& Message, float TimeUntilFade, float TimeOfFadeInOut, bool ForceShow,
                   bool useCameraIcon) override {
    shown.push_back({Message, TimeUntilFade, TimeOfFadeInOut, ForceShow, useCameraIcon});
    Record("Message " + Message);
  }
};

/// Popups, as "Popup <title>", keeping the last body.
class RecordingPopups : public MessagePopupManager, public Recorder {
  ENGINE_COMPONENT(RecordingPopups)
 public:
  std::string lastBody;
  RecordingPopups() = default;
  void ShowMessage(const std::string& title, const std::string& body) override {
    Record("Popup " + title);
    lastBody = body;
  }
};

/// Sounds, as "Sound <number in the sound list>"; nothing plays.
class RecordingSound : public SoundManager, public Recorder {
  ENGINE_COMPONENT(RecordingSound)
 public:
  RecordingSound() = default;
  void PlaySound(SoundList s, const engine::Vector3&, float, float, bool) override {
    Record("Sound " + std::to_string(static_cast<int>(s)));
  }
};

class RecordingCash : public CashManager, public Recorder {
  ENGINE_COMPONENT(RecordingCash)
 public:
  RecordingCash() = default;

 protected:
  void Award(int v) override { Record("Cash.Award " + std::to_string(v)); }
};

class RecordingRefuel : public RefuelScreen, public Recorder {
  ENGINE_COMPONENT(RecordingRefuel)
 public:
  RecordingRefuel() = default;
  void Clicked(bool isDouble) override { Record(isDouble ? "Refuel.Clicked double" : "Refuel.Clicked single"); }
};

class RecordingRefuelButton : public RefuelingButton, public Recorder {
  ENGINE_COMPONENT(RecordingRefuelButton)
 public:
  RecordingRefuelButton() = default;
  void RefuelButtonClick() override { Record("RefuelButton.Click"); }
};

class RecordingLevelPassed : public LevelPassedScreen, public Recorder {
  ENGINE_COMPONENT(RecordingLevelPassed)
 public:
  RecordingLevelPassed() = default;
  void Clicked(bool isDouble) override { Record(isDouble ? "LevelPassed.Clicked double" : "LevelPassed.Clicked single"); }
};

class RecordingBikeSelect : public BikeSelect, public Recorder {
  ENGINE_COMPONENT(RecordingBikeSelect)
 public:
  RecordingBikeSelect() = default;
  void UpdateScreen() override { Record("BikeSelect.UpdateScreen"); }

 protected:
  // Redraws only when asked: the real screen's own redraws would be recorded too.
  void OnEnable() override {}
  void Update() override {}
};

/// The banner as the ad manager answers the overlay: the first push remembers whether the
/// banner was wanted, the last pop restores it. Counts its pushes and pops.
class RecordingBanner : public AdBannerOverlay {
 public:
  bool adManager = true;
  bool wanted = true;
  int depth = 0;
  bool previous = false;
  int hides = 0;
  int shows = 0;

  bool HasAdManager() const override { return adManager; }
  bool IsActiveBannerWanted() const override { return wanted; }
  void HideAsOverlay() override {
    ++hides;
    if (depth == 0) previous = wanted;
    ++depth;
    wanted = false;
  }
  void ShowActiveBanner() override {
    ++shows;
    if (depth <= 0) {
      wanted = true;
      depth = 0;
      return;
    }
    if (--depth == 0) wanted = previous;
  }
};

}  // namespace zindle::test
