#include "engine/core/Scene.h"
#include "app/Program.h"
#include "game/content/FrameworkContent.h"
#include "game/content/Maps.h"

namespace zindle::app {

void BuildStartScene(engine::Scene& scene) {
  content::FrameworkScene framework = content::BuildFramework(scene);
  content::BuildLaterManagers(scene, framework.managers->transform());
  content::BuildMapWorlds(scene);
}

}  // namespace zindle::app
