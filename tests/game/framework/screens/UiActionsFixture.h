/*
 * Builds the framework scene once per test, hangs the recorders under its managers object and runs
 * one frame, so tests begin with every component started. A test then presses a real button found
 * through ButtonOn, or sends an action straight to the probe handler with Run, and checks what the
 * recorders and the log picked up.
 */
#pragma once
// The framework's scene with recording stand-ins for every manager the UI actions call, and a
// count of haptic pulses (one log line each on the desktop).

#include <string>

#include "engine/core/Scene.h"
#include "engine/input/InputDevices.h"
#include "engine/ui/UIButton.h"
#include "game/content/FrameworkContent.h"
#include "game/framework/screens/ButtonHandler.h"
#include "game/vehicles/FlightMonitor.h"
#include "game/vehicles/WingStateHandler.h"
#include "tests/support/GameFixture.h"
#include "tests/support/GameRecorders.h"

namespace zindle::test {

class UiActionsFixture : public GameFixture {
 protected:
  content::FrameworkScene fw;
  engine::Ref<RecordingPopups> popups;
  engine::Ref<RecordingVehicles> vehicles;
  engine::Ref<WingStateHandler> wings;
  engine::Ref<ButtonHandler> probe;  // a handler on a plain object, to run any action

  UiActionsFixture() {
    Build([&](engine::Scene& s) {
      // This must come first: Add and the wings object take their parent from fw.managers.
      fw = content::BuildFramework(s);
      engine::Transform* m = fw.managers->transform();
      Add<RecordingGarage>(s);
      Add<RecordingCamera>(s);
      Add<RecordingTilt>(s);
      Add<RecordingJobs>(s);
      Add<RecordingCash>(s);
      Add<RecordingRefuel>(s);
      Add<RecordingRefuelButton>(s);
      Add<RecordingLevelPassed>(s);
      Add<RecordingBikeSelect>(s);
      popups = Add<RecordingPopups>(s);
      vehicles = Add<RecordingVehicles>(s);
      wings = s.CreateObject("Wings", m)->AddComponent<WingStateHandler>();
      probe = s.CreateObject("Probe")->AddComponent<ButtonHandler>();
    });
    Step(1);
    // Drops whatever start-up logged, so Pulses counts from here, or from a test's own later
    // Clear.
    log.Clear();
  }

  template <class T>
  T* Add(engine::Scene& s) {
    return AddRecorder<T>(s, "Recorder", fw.managers->transform());
  }

  int Pulses() const { return log.Count("haptic 1"); }
  void Run(ButtonHandler::ButtonType type) { probe->CallEventX(type); }
  // Gives null when the path or its button is missing, but the screen itself must exist.
  engine::UIButton* ButtonOn(ScreenManager::ScreenType screen, const char* path) {
    engine::Transform* t = fw.Screen(screen)->transform()->Find(path);
    return t ? t->sceneObject()->GetComponent<engine::UIButton>() : nullptr;
  }
  engine::InputDevices& input() { return engine::InputDevices::Of(runtime); }
};

}  // namespace zindle::test
