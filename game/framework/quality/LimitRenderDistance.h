#pragma once
// LimitRenderDistance: gives its camera a cull distance per layer from scene rows; layers
// without a row are drawn out to the far plane.

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
}

struct LayerRenderLimitData {
  std::string LayerName;
  float RenderDistance = 200;  // m
};

class LimitRenderDistance : public engine::Behaviour {
  ENGINE_COMPONENT(LimitRenderDistance)

 public:
  engine::Ref<engine::Camera> SelfCamera;
  std::vector<LayerRenderLimitData> RenderLimitData;
  bool isEnabled = true;

  LimitRenderDistance() = default;

 protected:
  void Awake() override;
};
