#include "game/controls/VehicleAccelButtonHandler.h"

#include "game/controls/InputManager.h"
// The flight tutorials may not be declared yet in a tree being built up.
#if __has_include("game/vehicles/FlightMonitor.h")
#include "game/vehicles/FlightMonitor.h"
#define ZINDLE_HAS_FLIGHT_MONITOR 1
#endif

namespace {
#ifdef ZINDLE_HAS_FLIGHT_MONITOR
// The flight monitor's completion call, wherever its declaration puts it; nothing while the
// flight tutorials do not declare one.
template <class F>
void CompleteAirBrakeTutorial() {
  if constexpr (requires { F::Tutorial2Callback(); }) {
    F::Tutorial2Callback();
  } else if constexpr (requires { F::Instance.get()->Tutorial2Callback(); }) {
    if (F* flight = F::Instance.get()) flight->Tutorial2Callback();
  }
}

template <class F>
bool AirBrakeTutorialShowing() {
  if constexpr (requires { F::Instance.get()->isShowing2; }) {
    F* flight = F::Instance.get();
    return flight && flight->isShowing2;
  } else {
    return F::isShowing2;
  }
}
#endif
}  // namespace

void VehicleAccelButtonHandler::OnPress(bool IsDown) {
  InputManager* input = InputManager::Instance.get();
  if (!input) return;
  float on = IsDown ? 1.0f : 0.0f;
  switch (ButtonType) {
    case Type::Accelerator: input->SetAxis("Vertical_TouchInput", on); break;
    case Type::Break: input->SetAxis("Vertical_TouchInput", IsDown ? -1.0f : 0.0f); break;
    case Type::LeftTurn: input->SetAxis("Horizontal_TouchInput", IsDown ? -1.0f : 0.0f); break;
    case Type::RightTurn: input->SetAxis("Horizontal_TouchInput", on); break;
    case Type::LeanForward: input->SetAxis("Lean_TouchInput", IsDown ? -1.0f : 0.0f); break;
    case Type::LeanBackward: input->SetAxis("Lean_TouchInput", on); break;
    case Type::Handbrake:
      input->touchHandbrakeValue = on;
      // The air-brake tutorial waits for this button, pressed or released.
#ifdef ZINDLE_HAS_FLIGHT_MONITOR
      if (AirBrakeTutorialShowing<FlightMonitor>()) CompleteAirBrakeTutorial<FlightMonitor>();
#endif
      break;
  }
}
