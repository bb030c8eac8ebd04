#pragma once
// A light source of the scene.

#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"

namespace engine {

enum class LightType { Spot, Directional, Point };
enum class LightShadows { None, Hard, Soft };

class Light : public Behaviour {
  ENGINE_COMPONENT(Light)

 public:
  Light() = default;

  LightType type = LightType::Point;
  Color color = Color::white;
  float intensity = 1;     // 0 and up
  float range = 10;        // m (point and spot)
  float spotAngle = 30;    // degrees, full cone
  LightShadows shadows = LightShadows::None;
  int cullingMask = -1;
};

}  // namespace engine
