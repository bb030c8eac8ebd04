#include "engine/core/Scene.h"
#include "app/Program.h"
#include "game/content/CameraContent.h"
#include "game/content/FrameworkContent.h"
#include "game/content/Maps.h"
#include "game/content/SystemContent.h"

namespace zindle::app {

void BuildStartScene(engine::Scene& scene) {
  content::FrameworkScene framework = content::BuildFramework(scene);
  content::BuildLaterManagers(scene, framework.managers->transform());
  content::BuildMapWorlds(scene);
  content::FitMainCameraWaterTrigger(scene);
  content::AttachTerrainDetail(scene);
}

}  // namespace zindle::app
