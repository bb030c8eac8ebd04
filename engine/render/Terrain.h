#pragma once
// Draw settings of a terrain: how densely and how far its detail objects (grass, small
// foliage) are drawn, and from what distance the ground is drawn from its low-detail base map.
// The ground itself is an ordinary mesh on the same object; the renderer reads these settings.

#include "engine/core/Behaviour.h"

namespace engine {

class Terrain : public Behaviour {
  ENGINE_COMPONENT(Terrain)

 public:
  Terrain() = default;

  float detailObjectDensity = 1;    // 0 (none) to 1 (all)
  float detailObjectDistance = 80;  // m beyond which detail objects are not drawn
  float basemapDistance = 1000;     // m beyond which the base map is drawn
};

}  // namespace engine
