#include "engine/core/Scene.h"
#include "app/Program.h"
#include "engine/worlds/Worlds.h"
#include "game/content/CameraContent.h"
#include "game/content/FrameworkContent.h"
#include "game/content/Maps.h"
#include "game/content/SystemContent.h"
#include "game/content/Vehicles.h"

namespace zindle::app {

void BuildStartScene(engine::Scene& scene) {
  // Before anything is built: the colliders of the scene register with the physics world.
  if (engine::Runtime* runtime = scene.runtime()) engine::AttachWorlds(*runtime);
  content::FrameworkScene framework = content::BuildFramework(scene);
  content::BuildLaterManagers(scene, framework.managers->transform());
  content::BuildVehicles(scene);
  content::BuildMapWorlds(scene);
  content::FitMainCameraWaterTrigger(scene);
  content::AttachTerrainDetail(scene);
}

}  // namespace zindle::app
