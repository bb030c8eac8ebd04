#pragma once
// The framework's content, the game's vehicle roster and HUD, the camera, labels, traffic and
// garage managers, on a flat road; recording stand-ins for the fuel tank, the voices and the tip
// adjuster, which the vehicle manager calls. One physics step per frame.

#include <functional>
#include <string>

#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "game/content/CameraContent.h"
#include "game/content/EconomyContent.h"
#include "game/content/FeedbackContent.h"
#include "game/content/FrameworkContent.h"
#include "game/content/Vehicles.h"
#include "game/controls/CameraManager.h"
#include "game/framework/feedback/IngameLabelManager.h"
#include "game/jobs/FuelManager.h"
#include "game/jobs/GarageManager.h"
#include "game/jobs/MishMan.h"
#include "game/jobs/PedSounds.h"
#include "game/jobs/StuntManager.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/physics/VehicleController.h"
#include "game/world/TrafficLaneManager.h"
#include "tests/support/GameFixture.h"

namespace zindle::test {

/// Drains of the tank and the water bar.
class RecordingTank : public FuelManager, public Recorder {
  ENGINE_COMPONENT(RecordingTank)
 public:
  float drained = 0;  // miles
  float water = 0;
  int drains = 0;
  RecordingTank() = default;
  void DrainFuel(float miles) override {
    drained += miles;
    ++drains;
  }
  void DrainWater(float amount) override { water += amount; }
};

/// Voice lines, by kind and gender.
class RecordingVoices : public PedSounds, public Recorder {
  ENGINE_COMPONENT(RecordingVoices)
 public:
  RecordingVoices() = default;
  void PlayClip(engine::Transform*, SOUNDTYPE kind, bool female) override {
    Record(std::string("Voice ") + (kind == SOUNDTYPE::OUCH ? "OUCH" : kind == SOUNDTYPE::POLICE ? "POLICE" : "other") +
           (female ? " female" : " male"));
  }
};

class RecordingStunts : public StuntManager, public Recorder {
  ENGINE_COMPONENT(RecordingStunts)
 public:
  RecordingStunts() = default;
  void HitAnotherCar() override { Record("Stunts.HitAnotherCar"); }
};

/// A vehicle manager whose active vehicle reports a speed the test sets, while it has one.
class SteadyVehicles : public VehicleManager {
  ENGINE_COMPONENT(SteadyVehicles)
 public:
  float mph = 0;
  SteadyVehicles() = default;
  float GetSpeed() const override { return activeVehicle ? mph : 0.0f; }
};

class VehicleScene : public GameFixture {
 protected:
  VehicleScene() { frameTime = 0.02; }

  /// Builds everything; `before` may change the roster or managers before the scene starts.
  /// With `steady`, the manager is a SteadyVehicles.
  void BuildScene(const std::function<void(engine::Scene&)>& before = nullptr, bool steady = false) {
    Build([&](engine::Scene& s) {
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) {
          engine::SceneObject* tile = s.CreateObject("road");
          tile->transform()->SetPosition({(i - 1) * 200.0f, -0.5f, j * 200.0f - 100});
          tile->AddComponent<engine::BoxCollider>()->SetSize({200, 1, 200});
        }
      engine::SceneObject* eye = s.CreateObject("Main Camera");
      eye->SetTag("MainCamera");
      eye->transform()->SetPosition({0, 40, -300});
      eye->AddComponent<engine::Camera>();
      fw = content::BuildFramework(s);
      engine::Transform* managers = fw.managers->transform();
      engine::Transform* hud = fw.Screen(ScreenManager::ScreenType::Ingame)->transform();
      labels = content::BuildIngameLabels(s, hud);
      camera = content::BuildCameraManager(s, managers, fw.uiRoot->transform());
      traffic = s.CreateObject("Traffic", managers)->AddComponent<TrafficLaneManager>();
      garage = s.CreateObject("Garage", managers)->AddComponent<GarageManager>();
      content::BuildGarageSet(s, *garage);
      jobs = s.CreateObject("Jobs", managers)->AddComponent<MishMan>();
      tank = AddRecorder<RecordingTank>(s, "Fuel", managers);
      voices = AddRecorder<RecordingVoices>(s, "Voices", managers);
      stunts = AddRecorder<RecordingStunts>(s, "Stunts", managers);
      engine::SceneObject* manager = s.CreateObject("VehicleManager", managers);
      if (steady) vehicles = steadyVehicles = manager->AddComponent<SteadyVehicles>();
      else vehicles = manager->AddComponent<VehicleManager>();
      content::BuildVehicles(s);
      if (before) before(s);
    });
    Step(1);
  }

  /// Shows the in-game screen alone, in vehicle mode.
  void Play() {
    fw.screens->SetScreen(ScreenManager::ScreenType::Ingame);
    fw.game->IsInVehicleMode = true;
  }

  /// Takes the active vehicle off the road before a spawn in its place. The game spawns from a
  /// frame's update, after its physics step, and the old clone goes at the end of that frame; a
  /// test spawning between frames would have the next physics step see both.
  void ClearRoad() {
    vehicles->HideAllVehicles("test");
    Step(1);
  }

  VehicleHandler* active() const { return vehicles->activeVehicle.get(); }
  engine::Rigidbody* activeBody() const { return active() ? active()->myBody.get() : nullptr; }
  VehicleData& entry(int id) { return vehicles->sourceVehicles[static_cast<std::size_t>(id)]->data; }
  /// Roster ids by name.
  static int Id(const std::string& name) {
    const auto& roster = content::Roster();
    for (std::size_t i = 0; i < roster.size(); ++i)
      if (roster[i].name == name) return static_cast<int>(i);
    return -1;
  }

  content::FrameworkScene fw;
  IngameLabelManager* labels = nullptr;
  CameraManager* camera = nullptr;
  TrafficLaneManager* traffic = nullptr;
  GarageManager* garage = nullptr;
  MishMan* jobs = nullptr;
  RecordingTank* tank = nullptr;
  RecordingVoices* voices = nullptr;
  RecordingStunts* stunts = nullptr;
  VehicleManager* vehicles = nullptr;
  SteadyVehicles* steadyVehicles = nullptr;
};

}  // namespace zindle::test
