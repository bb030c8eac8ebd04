#pragma once
// WheelMimic: copies a wheel's pose onto another object every frame (a fork, a mudguard): the
// position of one transform seen from another, and the local angles of a third.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

class WheelMimic : public engine::Behaviour {
  ENGINE_COMPONENT(WheelMimic)

 public:
  engine::Ref<engine::Transform> posSourceTransform;
  /// The space the source position is expressed in before it becomes this object's local one.
  engine::Ref<engine::Transform> posSourceRelative;
  engine::Ref<engine::Transform> rotationSourceTransform;

  WheelMimic() = default;

 protected:
  void Update() override;
};
