/*
 * Each press or release event becomes one write to InputManager, which holds the value until
 * another write replaces it, so nothing here runs per frame.
 */
#include "game/controls/VehicleAccelButtonHandler.h"

#include "game/controls/InputManager.h"
#include "game/vehicles/FlightMonitor.h"

void VehicleAccelButtonHandler::OnPress(bool IsDown) {
  InputManager* input = InputManager::Instance.get();
  if (!input) return;
  float on = IsDown ? 1.0f : 0.0f;
  switch (ButtonType) {
    case Type::Accelerator: input->SetAxis("Vertical_TouchInput", on); break;
    // Shares its axis with Accelerator at the opposite sign, so the last event from either button
    // decides the value.
    case Type::Break: input->SetAxis("Vertical_TouchInput", IsDown ? -1.0f : 0.0f); break;
    case Type::LeftTurn: input->SetAxis("Horizontal_TouchInput", IsDown ? -1.0f : 0.0f); break;
    case Type::RightTurn: input->SetAxis("Horizontal_TouchInput", on); break;
    case Type::LeanForward: input->SetAxis("Lean_TouchInput", IsDown ? -1.0f : 0.0f); break;
    case Type::LeanBackward: input->SetAxis("Lean_TouchInput", on); break;
    case Type::Handbrake:
      input->touchHandbrakeValue = on;
      // The air-brake tutorial closes on this button.
      if (IsDown && FlightMonitor::isShowing2) FlightMonitor::Tutorial2Callback();
      break;
  }
}
