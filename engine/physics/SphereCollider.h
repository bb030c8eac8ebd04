#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
  ENGINE_COMPONENT(SphereCollider)

 public:
  SphereCollider() = default;
  const Vector3& center() const { return m_center; }
  void SetCenter(const Vector3& value);
  /// m, scaled by the largest axis of the object's scale.
  float radius() const { return m_radius; }
  void SetRadius(float value);

 private:
  Vector3 m_center{0, 0, 0};
  float m_radius = 0.5f;
};

}  // namespace engine
