/*
 * Polls the quality flag every frame and applies a change to foliage, fences, camera and
 * frame-rate cap. The first update dispatches as well, so the starting state is applied too. The
 * flag stores nothing itself and is worked out on each read, which is why Update remembers the
 * last result.
 */
#include "game/framework/quality/QualityThingie.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/render/RenderWorld.h"
#include "game/controls/CameraManager.h"
#include "game/framework/quality/DisableFoliage.h"
#include "game/world/CObjectManager.h"

QualityThingie::LowQualityFlag::operator bool() const { return forceLow || quality() == 0; }

QualityThingie::LowQualityFlag& QualityThingie::LowQualityFlag::operator=(bool value) {
  // Assigning false clears only forceLow; on tier 0 the flag still reads true.
  forceLow = value;
  return *this;
}

int QualityThingie::quality() { return engine::QualitySettings::graphicsTier(); }

void QualityThingie::Update() {
  const bool low = lowQuality;
  if (firstRun || low != lastLowQuality) DispatchQualityUpdate(low);
  firstRun = false;
  lastLowQuality = low;
}

void QualityThingie::DispatchQualityUpdate(bool inLowVal) {
  engine::Log::Info("framework", std::string("Dispatched Quality? ") + (inLowVal ? "True" : "False"));
  if (DisableFoliage::Instance)
    DisableFoliage::Instance->ReCheck();
  else
    engine::Log::Warning("framework", "no DisableFoliage in the scene, terrain detail left as it is");
  // Going back to normal quality has no matching step here that restores the colliders.
  if (inLowVal) CObjectManager::DeleteFenceColliders();
  // Both states run the camera in the physics step.
  if (CameraManager::Instance)
    CameraManager::Instance->UseFixedUpdate = true;
  else
    engine::Log::Warning("framework", "no CameraManager in the scene, camera step left as it is");

  if (inLowVal) {
    // Half the physics rate: each rendered frame then carries two physics steps.
    const float physicsRate = 1.0f / engine::Time::fixedDeltaTime();
    // A fixed step of 0.02 s gives 50 steps a second and a cap of 25; the cast drops any fraction.
    engine::Application::SetTargetFrameRate(static_cast<int>(physicsRate * 0.5f));
  } else {
    engine::Application::SetTargetFrameRate(60);
  }
}
