#pragma once
// A scene with the framework's content and recording stand-ins for the managers of the later
// subsystems, so tests can see what the framework asked of them.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/input/InputDevices.h"
#include "game/content/FrameworkContent.h"
#include "game/controls/InputManager.h"
#include "game/jobs/NagManager.h"
#include "tests/support/GameFixture.h"
#include "tests/support/GameRecorders.h"

namespace zindle::test {

/// Options a test sets before BuildScene().
struct SceneOptions {
  bool androidTV = false;
  bool premium = false;
  /// Store contents before start-up (key, text).
  std::vector<std::pair<std::string, std::string>> stored;
};

class FrameworkFixture : public GameFixture {
 protected:
  content::FrameworkScene fw;
  engine::Ref<RecordingAds> ads;
  engine::Ref<RecordingTraffic> traffic;
  engine::Ref<RecordingVehicles> vehicles;
  engine::Ref<RecordingFuel> fuel;
  engine::Ref<RecordingGarage> garage;
  engine::Ref<RecordingJobs> jobs;
  engine::Ref<RecordingCamera> camera;
  SceneOptions options;

  engine::InputDevices& input() { return engine::InputDevices::Of(runtime); }

  template <class T>
  T* Add(engine::Scene& s, const char* name) {
    return AddRecorder<T>(s, name, fw.managers->transform());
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
