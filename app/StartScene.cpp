/*
 * Fills a scene for the start of a run, with one ordered builder behind both entry points; the map
 * life they pass decides whether vehicles are built and is handed on to the map builder.
 */
#include "engine/core/Scene.h"
#include "app/Program.h"
#include "engine/worlds/Worlds.h"
#include "game/content/CameraContent.h"
#include "game/content/FrameworkContent.h"
#include "game/content/Maps.h"
#include "game/content/SystemContent.h"
#include "game/content/Vehicles.h"

namespace zindle::app {

namespace {

void Build(engine::Scene& scene, content::MapLife life) {
  // Before anything is built: the colliders of the scene register with the physics world.
  if (engine::Runtime* runtime = scene.runtime()) engine::AttachWorlds(*runtime);
  content::FrameworkScene framework = content::BuildFramework(scene);
  // Needs the managers object that BuildFramework returned, so it cannot move above that call.
  content::BuildLaterManagers(scene, framework.managers->transform());
  if (life == content::MapLife::Full) content::BuildVehicles(scene);
  content::BuildMapWorlds(scene, life);
  content::FitMainCameraWaterTrigger(scene);
  content::AttachTerrainDetail(scene);
}

}  // namespace

void BuildStartScene(engine::Scene& scene) { Build(scene, content::MapLife::Full); }

void BuildBareStartScene(engine::Scene& scene) { Build(scene, content::MapLife::Bare); }

}  // namespace zindle::app
