#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
  ENGINE_COMPONENT(CapsuleCollider)

 public:
  CapsuleCollider() = default;
  const Vector3& center() const { return m_center; }
  void SetCenter(const Vector3& value);
  /// m.
  float radius() const { return m_radius; }
  void SetRadius(float value);
  /// Total length including both caps (m); never less than twice the radius.
  float height() const { return m_height; }
  void SetHeight(float value);
  /// Axis of the capsule in local space: 0 = x, 1 = y, 2 = z.
  int direction() const { return m_direction; }
  void SetDirection(int value);

 private:
  Vector3 m_center{0, 0, 0};
  float m_radius = 0.5f;
  float m_height = 2.0f;
  int m_direction = 1;
};

}  // namespace engine
