#pragma once
// A named engine axis, as defined in the project's input settings. Several definitions may share
// a name (keyboard and controller); the axis then reads the one with the largest magnitude.

#include <string>

#include "engine/input/KeyCode.h"

namespace engine {

enum class InputAxisType {
  KeyOrMouseButton,  // driven by the positive and negative buttons
  MouseMovement,     // driven by the mouse motion of the frame
  JoystickAxis,      // driven by a controller axis
};

struct InputAxis {
  std::string name;
  KeyCode negativeButton = KeyCode::None;
  KeyCode positiveButton = KeyCode::None;
  KeyCode altNegativeButton = KeyCode::None;
  KeyCode altPositiveButton = KeyCode::None;
  float gravity = 3;      // units per second back to 0 when no button is held
  float dead = 0.001f;    // analog values with a smaller magnitude read 0
  float sensitivity = 3;  // units per second towards the target (buttons); scale (analog)
  bool snap = false;      // a reversed button jumps to 0 before moving on
  bool invert = false;
  InputAxisType type = InputAxisType::KeyOrMouseButton;
  int axis = 0;           // controller axis index (0 = X, 1 = Y, ...) or mouse axis (0 x, 1 y, 2 wheel)
  int joyNum = 0;         // 0 = any controller, n = controller n (1-based)
};

}  // namespace engine
