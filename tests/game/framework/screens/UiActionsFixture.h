#pragma once
// The framework's scene with recording stand-ins for every manager the UI actions call, and a
// count of haptic pulses (one log line each on the desktop).

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/input/InputDevices.h"
#include "engine/ui/UIButton.h"
#include "game/content/FrameworkContent.h"
#include "game/controls/AccelerometerManager.h"
#include "game/controls/CameraManager.h"
#include "game/framework/screens/ButtonHandler.h"
#include "game/framework/save/GameStore.h"
#include "game/framework/feedback/MessagePopupManager.h"
#include "game/jobs/BikeSelect.h"
#include "game/jobs/CashManager.h"
#include "game/jobs/GarageManager.h"
#include "game/jobs/LevelPassedScreen.h"
#include "game/jobs/MishMan.h"
#include "game/jobs/RefuelScreen.h"
#include "game/jobs/RefuelingButton.h"
#include "game/vehicles/FlightMonitor.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/WingStateHandler.h"
#include "tests/support/SceneFixture.h"

namespace zindle::test {

struct CallList {
  std::vector<std::string> list;
  void Add(std::string c) { list.push_back(std::move(c)); }
  int Count(const std::string& c) const {
    int n = 0;
    for (const auto& x : list) n += x == c;
    return n;
  }
};

#define ZINDLE_RECORDER(Name, Base, ...) \
  class Name : public Base {              \
    ENGINE_COMPONENT(Name)                \
   public:                                \
    CallList* calls = nullptr;              \
    Name() = default;                     \
    __VA_ARGS__                           \
  };

ZINDLE_RECORDER(UiGarage, GarageManager,
                void FlipButton() override { calls->Add("FlipButton"); }
                void SelectBike(bool o) override { calls->Add(o ? "SelectBike true" : "SelectBike false"); }
                void GarageButton() override { calls->Add("GarageButton"); }
                void NextWing() override { calls->Add("NextWing"); }
                void PreviousWing() override { calls->Add("PreviousWing"); }
                void NextCar() override { calls->Add("NextCar"); }
                void PreviousCar() override { calls->Add("PreviousCar"); })
ZINDLE_RECORDER(UiCamera, CameraManager, void NextCameraAngle() override { calls->Add("NextCameraAngle"); })
ZINDLE_RECORDER(UiTilt, AccelerometerManager, void SetCalibrationAngle() override { calls->Add("Calibrate"); })
ZINDLE_RECORDER(UiJobs, MishMan,
                void AcceptMission() override { calls->Add("AcceptMission"); }
                void DeclineMission() override { calls->Add("DeclineMission"); })
ZINDLE_RECORDER(UiCash, CashManager, protected: void Award(int v) override { calls->Add("Cash " + std::to_string(v)); })
ZINDLE_RECORDER(UiRefuel, RefuelScreen,
                void Clicked(bool d) override { calls->Add(d ? "Refuel double" : "Refuel single"); })
ZINDLE_RECORDER(UiRefuelButton, RefuelingButton, void RefuelButtonClick() override { calls->Add("RefuelButtonClick"); })
ZINDLE_RECORDER(UiLevelPassed, LevelPassedScreen,
                void Clicked(bool d) override { calls->Add(d ? "Claim double" : "Claim single"); })
ZINDLE_RECORDER(UiBikeSelect, BikeSelect, void UpdateScreen() override { calls->Add("UpdateScreen"); })
ZINDLE_RECORDER(UiPopups, MessagePopupManager,
                void ShowMessage(const std::string& t, const std::string& b) override {
                  calls->Add("Popup " + t);
                  lastBody = b;
                } std::string lastBody;)
ZINDLE_RECORDER(UiVehicles, VehicleManager,
                bool HasActiveVehicleGotSiren() override { return hasSiren; } bool hasSiren = false;)

#undef ZINDLE_RECORDER

class UiActionsFixture : public SceneFixture {
 protected:
  CallList calls;
  content::FrameworkScene fw;
  engine::Ref<UiPopups> popups;
  engine::Ref<UiVehicles> vehicles;
  engine::Ref<WingStateHandler> wings;
  engine::Ref<ButtonHandler> probe;  // a handler on a plain object, to run any action

  UiActionsFixture() {
    FlightMonitor::isShowing1 = FlightMonitor::isShowing2 = FlightMonitor::isShowing3 = false;
    GameStore::Attach(runtime, engine::KeyValueStore::InMemory());
    Build([&](engine::Scene& s) {
      fw = content::BuildFramework(s);
      engine::Transform* m = fw.managers->transform();
      Add<UiGarage>(s);
      Add<UiCamera>(s);
      Add<UiTilt>(s);
      Add<UiJobs>(s);
      Add<UiCash>(s);
      Add<UiRefuel>(s);
      Add<UiRefuelButton>(s);
      Add<UiLevelPassed>(s);
      Add<UiBikeSelect>(s);
      popups = Add<UiPopups>(s);
      vehicles = Add<UiVehicles>(s);
      wings = s.CreateObject("Wings", m)->AddComponent<WingStateHandler>();
      probe = s.CreateObject("Probe")->AddComponent<ButtonHandler>();
    });
    Step(1);
    log.Clear();
  }
  ~UiActionsFixture() override { FlightMonitor::isShowing1 = FlightMonitor::isShowing2 = FlightMonitor::isShowing3 = false; }

  template <class T>
  T* Add(engine::Scene& s) {
    T* t = s.CreateObject("Recorder", fw.managers->transform())->template AddComponent<T>();
    t->calls = &calls;
    return t;
  }

  int Pulses() const { return log.Count("haptic 1"); }
  void Run(ButtonHandler::ButtonType type) { probe->CallEventX(type); }
  engine::UIButton* ButtonOn(ScreenManager::ScreenType screen, const char* path) {
    engine::Transform* t = fw.Screen(screen)->transform()->Find(path);
    return t ? t->sceneObject()->GetComponent<engine::UIButton>() : nullptr;
  }
  engine::InputDevices& input() { return engine::InputDevices::Of(runtime); }
};

}  // namespace zindle::test
