#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
  ENGINE_COMPONENT(BoxCollider)

 public:
  BoxCollider() = default;
  /// Centre in the object's local space (m).
  const Vector3& center() const { return m_center; }
  void SetCenter(const Vector3& value);
  /// Full edge lengths in local space (m), scaled by the object's scale.
  const Vector3& size() const { return m_size; }
  void SetSize(const Vector3& value);

 private:
  Vector3 m_center{0, 0, 0};
  Vector3 m_size{1, 1, 1};
};

}  // namespace engine
