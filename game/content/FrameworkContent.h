#pragma once
// Scene data of the framework: the managers, the 13 screen roots with their buttons and labels,
// the two map roots and spawn points, the HUD lists, the player on foot and the input rows.
// The default scene and the test fixtures build it with the same functions.

#include <array>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/controls/InputManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/save/SaveDataManager.h"
#include "game/framework/screens/ScreenManager.h"

namespace engine {
class InputDevices;
}

namespace content {

/// What BuildFramework made, for tests and for the builders of later parts.
struct FrameworkScene {
  engine::Ref<engine::SceneObject> managers;
  engine::Ref<SaveDataManager> save;
  engine::Ref<GameManager> game;
  engine::Ref<ScreenManager> screens;
  engine::Ref<InputManager> input;
  std::array<engine::Ref<engine::SceneObject>, ScreenManager::kScreenCount> screenRoots;
  engine::Ref<engine::SceneObject> uiRoot;

  engine::SceneObject* Screen(ScreenManager::ScreenType type) const {
    return screenRoots[static_cast<int>(type)].get();
  }
};

/// Builds the framework's managers and scene data into `scene`.
FrameworkScene BuildFramework(engine::Scene& scene);

/// The managers of the later subsystems as far as they are declared: one object each.
void BuildLaterManagers(engine::Scene& scene, engine::Transform* parent);

/// The engine axes the input manager reads: the touch axes, the keyboard axes and the
/// controller axes named by the mapping rows.
void DefineInputAxes(engine::InputDevices& devices);

/// The logical button rows, one column per controller family.
std::vector<InputManager::ButtonMapping> DefaultButtonMap();

/// Engine axis name of controller axis `index` (0-based), as the mapping rows name it.
std::string ControllerAxisName(int index);

}  // namespace content
