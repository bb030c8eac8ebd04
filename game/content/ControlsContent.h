#pragma once
// Scene data of the controls: the logical button rows with one column per controller family,
// and the HUD's touch controls (joystick, pedals, lean and handbrake buttons).

#include <vector>

#include "game/controls/InputManager.h"

namespace engine {
class Scene;
}
class GameManager;

namespace content {

/// The logical button rows read by the input manager.
std::vector<InputManager::ButtonMapping> ControllerButtonMap();

/// Builds the touch widgets into the game manager's button and tilt containers and their parent.
void BuildTouchControls(engine::Scene& scene, GameManager& game);

}  // namespace content
