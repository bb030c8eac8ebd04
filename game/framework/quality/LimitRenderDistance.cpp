/*
 * Turns the rows into one array indexed by layer number and hands it to the camera in a single
 * assignment on waking.
 */
#include "game/framework/quality/LimitRenderDistance.h"

#include <array>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"

void LimitRenderDistance::Awake() {
  if (!isEnabled) return;
  SelfCamera = GetComponent<engine::Camera>();
  if (!SelfCamera) {
    engine::Log::Error("framework", name() + ": LimitRenderDistance was not attached to a camera!");
    return;
  }
  std::array<float, 32> distances{};  // 0: the far plane
  for (const LayerRenderLimitData& row : RenderLimitData) {
    const int layer = engine::Layers::NameToLayer(row.LayerName);
    if (layer < 0) continue;
    // When two rows name the same layer, the later one wins.
    distances[static_cast<std::size_t>(layer)] = row.RenderDistance;
  }
  SelfCamera->layerCullDistances = distances;
}
