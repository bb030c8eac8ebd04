#pragma once
// WaterCollisionHandler: slows a vehicle that drives into water and loses it when the engine
// floods. Declared for the vehicle's hub; the water hazard is not built yet
// (WaterCollisionHandler.cpp).

#include "engine/core/Behaviour.h"

class WaterCollisionHandler : public engine::Behaviour {
  ENGINE_COMPONENT(WaterCollisionHandler)

 public:
  WaterCollisionHandler() = default;
};
