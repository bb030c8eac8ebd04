#pragma once
// A scene with the framework's content, an in-memory store and recording stand-ins for the
// managers of the later subsystems, so tests can see what the framework asked of them.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/InputDevices.h"
#include "game/ads/AdMob_Manager.h"
#include "game/ads/PersonalisationManager.h"
#include "game/content/FrameworkContent.h"
#include "game/controls/AccelerometerManager.h"
#include "game/controls/CameraManager.h"
#include "game/controls/InputManager.h"
#include "game/framework/save/GameStore.h"
#include "game/framework/feedback/IngameMessageManager.h"
#include "game/framework/feedback/MessagePopupManager.h"
#include "game/framework/quality/QualityThingie.h"
#include "game/framework/feedback/SoundManager.h"
#include "game/jobs/FuelManager.h"
#include "game/jobs/GarageManager.h"
#include "game/jobs/MishMan.h"
#include "game/jobs/NagManager.h"
#include "game/vehicles/VehicleManager.h"
#include "game/world/TrafficLaneManager.h"
#include "tests/support/SceneFixture.h"

namespace zindle::test {

/// Every call the stand-ins receive, in order, as "Manager.Call", with the frame it came in.
struct CallLog {
  std::vector<std::string> calls;
  std::vector<std::int64_t> frames;
  void Add(std::string c) {
    calls.push_back(std::move(c));
    frames.push_back(engine::Time::frameCount());
  }
  void Clear() {
    calls.clear();
    frames.clear();
  }
  /// The frame of the first such call, or -1.
  std::int64_t FrameOf(const std::string& c) const {
    for (std::size_t i = 0; i < calls.size(); ++i)
      if (calls[i] == c) return frames[i];
    return -1;
  }
  bool Has(const std::string& c) const {
    for (const auto& x : calls)
      if (x == c) return true;
    return false;
  }
  int Count(const std::string& c) const {
    int n = 0;
    for (const auto& x : calls) n += x == c;
    return n;
  }
};

class RecordingAds : public AdMob_Manager {
  ENGINE_COMPONENT(RecordingAds)
 public:
  CallLog* log = nullptr;
  /// What a load does to slot 0: nothing, start loading, or become ready at once.
  enum class Load { Nothing, Loading, Ready } onLoad = Load::Nothing;
  RecordingAds() = default;
  void HideBannerAd(bool) override { log->Add("Ads.HideBanner"); }
  void DestroyBannerAd(bool) override { log->Add("Ads.DestroyBanner"); }
  void CancelInterstitialAd() override {
    log->Add("Ads.CancelInterstitial");
    AdMob_Manager::CancelInterstitialAd();
  }
  void SetAdRemovalPurchased(bool v) override {
    log->Add(v ? "Ads.RemovalOn" : "Ads.RemovalOff");
    AdMob_Manager::SetAdRemovalPurchased(v);
  }
  void LoadInterstitialAd(bool, bool) override {
    log->Add("Ads.LoadInterstitial");
    intWantedVisible[0] = true;
    intIsLoading[0] = onLoad == Load::Loading;
    intIsReady[0] = onLoad == Load::Ready;
  }
};

class RecordingTraffic : public TrafficLaneManager {
  ENGINE_COMPONENT(RecordingTraffic)
 public:
  CallLog* log = nullptr;
  int spawnAttempts = 0;
  /// Every how many attempts one spawn succeeds (0: never).
  int succeedEvery = 1;
  RecordingTraffic() = default;
  void SetActiveMap(int id) override { log->Add("Traffic.SetActiveMap " + std::to_string(id)); }
  void DespawnAllTraffic() override {
    log->Add("Traffic.DespawnAll");
    TrafficLaneManager::DespawnAllTraffic();
  }
  void SpawnRandomTrafficVehicle(int, int) override {
    ++spawnAttempts;
    if (succeedEvery > 0 && spawnAttempts % succeedEvery == 0) ++TotalAIVehicles;
  }
};

class RecordingVehicles : public VehicleManager {
  ENGINE_COMPONENT(RecordingVehicles)
 public:
  CallLog* log = nullptr;
  RecordingVehicles() = default;
  void LoadSavedVehicleSelection() override { log->Add("Vehicles.LoadSaved"); }
  void SimpleSpawn(const std::string& source, SpawnLoc, int) override { log->Add("Vehicles.Spawn " + source); }
  void SaveDriveDistance() override { log->Add("Vehicles.SaveDriveDistance"); }
};

class RecordingTilt : public AccelerometerManager {
  ENGINE_COMPONENT(RecordingTilt)
 public:
  CallLog* log = nullptr;
  RecordingTilt() = default;
  void SetCalibrationAngle() override { log->Add("Tilt.Calibrate"); }
};

class RecordingFuel : public FuelManager {
  ENGINE_COMPONENT(RecordingFuel)
 public:
  CallLog* log = nullptr;
  RecordingFuel() = default;
  void SetMinFuel() override { log->Add("Fuel.SetMinFuel"); }
};

class RecordingGarage : public GarageManager {
  ENGINE_COMPONENT(RecordingGarage)
 public:
  CallLog* log = nullptr;
  RecordingGarage() = default;
  void GotoGarage() override { log->Add("Garage.GotoGarage"); }
  void FlipButton() override { log->Add("Garage.FlipButton"); }
};

class RecordingJobs : public MishMan {
  ENGINE_COMPONENT(RecordingJobs)
 public:
  CallLog* log = nullptr;
  RecordingJobs() = default;
  void MissionFailed(const std::string& reason, bool silent) override {
    log->Add("Jobs.MissionFailed " + reason + (silent ? " silent" : " shown"));
    MishMan::MissionFailed(reason, silent);
  }
  void Cleanup() override { log->Add("Jobs.Cleanup"); }
};

class RecordingCamera : public CameraManager {
  ENGINE_COMPONENT(RecordingCamera)
 public:
  CallLog* log = nullptr;
  RecordingCamera() = default;
  void SetCameraMode(CameraMode m) override {
    log->Add("Camera.Mode " + std::to_string(static_cast<int>(m)));
    CameraManager::SetCameraMode(m);
  }
  void SetCameraAngle(int, bool) override { log->Add("Camera.SetAngle"); }
  void SetInitialCamera(engine::Transform*) override { log->Add("Camera.SetInitial"); }
  void ReturnToInitialMenuPosition() override { log->Add("Camera.ReturnToMenu"); }
  void NextCameraAngle() override { log->Add("Camera.NextAngle"); }
  void SeamlessTeleport(const engine::Vector3& m) override {
    lastTeleport = m;
    log->Add("Camera.Teleport");
  }
  engine::Vector3 lastTeleport;
};

class RecordingConsent : public PersonalisationManager {
  ENGINE_COMPONENT(RecordingConsent)
 public:
  CallLog* log = nullptr;
  RecordingConsent() = default;
  void ShowAdPersonalisationScreen() override { log->Add("Consent.Show"); }
};

class RecordingMessages : public IngameMessageManager {
  ENGINE_COMPONENT(RecordingMessages)
 public:
  CallLog* log = nullptr;
  RecordingMessages() = default;
  void ShowMessage(const std::string& m, float, float, bool, bool) override { log->Add("Message " + m); }
};

class RecordingPopups : public MessagePopupManager {
  ENGINE_COMPONENT(RecordingPopups)
 public:
  CallLog* log = nullptr;
  RecordingPopups() = default;
  void ShowMessage(const std::string& title, const std::string&) override { log->Add("Popup " + title); }
};

class RecordingSound : public SoundManager {
  ENGINE_COMPONENT(RecordingSound)
 public:
  CallLog* log = nullptr;
  RecordingSound() = default;
  void PlaySound(SoundList s, const engine::Vector3&, float, float, bool) override {
    log->Add("Sound " + std::to_string(static_cast<int>(s)));
  }
};

/// Options a test sets before BuildScene().
struct SceneOptions {
  bool androidTV = false;
  bool premium = false;
  /// Store contents before start-up (key, text).
  std::vector<std::pair<std::string, std::string>> stored;
};

class FrameworkFixture : public SceneFixture {
 protected:
  CallLog calls;
  content::FrameworkScene fw;
  engine::Ref<RecordingAds> ads;
  engine::Ref<RecordingTraffic> traffic;
  engine::Ref<RecordingVehicles> vehicles;
  engine::Ref<RecordingFuel> fuel;
  engine::Ref<RecordingGarage> garage;
  engine::Ref<RecordingJobs> jobs;
  engine::Ref<RecordingCamera> camera;
  SceneOptions options;

  FrameworkFixture() {
    QualityThingie::lowQuality = false;
    GameStore::Attach(runtime, engine::KeyValueStore::InMemory());
  }

  engine::KeyValueStore& store() { return runtime.GetSystem<GameStore>()->store(); }
  engine::InputDevices& input() { return engine::InputDevices::Of(runtime); }

  template <class T>
  T* Add(engine::Scene& s, const char* name) {
    T* t = s.CreateObject(name, fw.managers->transform())->AddComponent<T>();
    t->log = &calls;
    return t;
  }

  /// Builds the framework and the stand-ins, then runs the first frame (every Start).
  void BuildScene() {
    for (auto& [k, v] : options.stored) store().SetString(k, v);
    Build([&](engine::Scene& s) {
      fw = content::BuildFramework(s);
      fw.game->IsAndroidTVBuild = options.androidTV;
      fw.game->IsPremiumBuild = options.premium;
      ads = Add<RecordingAds>(s, "Ads");
      traffic = Add<RecordingTraffic>(s, "Traffic");
      vehicles = Add<RecordingVehicles>(s, "Vehicles");
      fuel = Add<RecordingFuel>(s, "Fuel");
      fuel->FuelContainer = s.CreateObject("FuelBar");
      fuel->WaterbarContainer = s.CreateObject("WaterBar");
      garage = Add<RecordingGarage>(s, "Garage");
      jobs = Add<RecordingJobs>(s, "Jobs");
      camera = Add<RecordingCamera>(s, "Camera");
      Add<RecordingConsent>(s, "Consent");
      Add<RecordingMessages>(s, "Messages");
      Add<RecordingPopups>(s, "Popups");
      Add<RecordingSound>(s, "Sound");
      Add<RecordingTilt>(s, "Tilt");
      s.CreateObject("Nag", fw.managers->transform())->AddComponent<NagManager>();
    });
    Step(1);
  }

  GameManager& game() { return *fw.game; }
  ScreenManager& screens() { return *fw.screens; }
  SaveDataManager& save() { return *fw.save; }
  InputManager& im() { return *fw.input; }

  /// Connects a controller and waits for the name list to be read again.
  void Connect(const std::string& name) {
    input().QueueControllerName(0, name);
    Step(60);
  }
  void Button(int b, bool down) {
    input().QueueControllerButton(0, b, down);
    Step(1);
  }
  void Axis(int a, float v) {
    input().QueueControllerAxis(0, a, v);
    Step(1);
  }
  void Key(engine::KeyCode k, bool down) {
    if (down) input().QueueKeyDown(k);
    else input().QueueKeyUp(k);
    Step(1);
  }
  /// Connected and switched to controller mode by a press of "btn_bottom".
  void ControllerMode(const std::string& name = "Xbox Wireless Controller") {
    Connect(name);
    Button(0, true);
    Button(0, false);
    ASSERT_TRUE(im().IsControllerActive());
  }
};

}  // namespace zindle::test
