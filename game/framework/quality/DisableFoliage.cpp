/*
 * Applies its settings at Start and again whenever ReCheck is called. Nothing here restores the
 * terrain or the object once quality returns to normal.
 */
#include "game/framework/quality/DisableFoliage.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Terrain.h"
#include "game/framework/quality/QualityThingie.h"

void DisableFoliage::Start() {
  Instance = this;
  ReCheck();
}

void DisableFoliage::ReCheck() {
  if (!QualityThingie::lowQuality) return;
  if (auto* terrain = GetComponent<engine::Terrain>()) {
    terrain->detailObjectDensity = 0;
    terrain->detailObjectDistance = 0;
    terrain->basemapDistance = 130;
  } else {
    sceneObject()->SetActive(false);
  }
}
