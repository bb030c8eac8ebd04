#include "engine/core/Scene.h"
#include "app/Program.h"

namespace zindle::app {

void BuildStartScene(engine::Scene& scene) {
  // The game's content builders take over here as they land.
  scene.CreateObject("Main");
}

}  // namespace zindle::app
