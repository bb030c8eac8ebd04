#pragma once
// BoxCollider2D: the hit area that lets pointers reach a widget. Only objects with an enabled
// collider receive pointer events; disabling the collider makes the widget unpressable while
// it still draws. A zero size follows the widget on the same object.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"

namespace engine {

class UIRoot;

class BoxCollider2D : public Behaviour {
  ENGINE_COMPONENT(BoxCollider2D)

 public:
  BoxCollider2D() = default;
  BoxCollider2D(const BoxCollider2D& other) : Behaviour(other), size(other.size), offset(other.offset) {}

  /// Width and height in the object's own units; (0, 0) takes the widget's rect.
  Vector2 size;
  /// Centre of the box from the object's origin (ignored when following a widget).
  Vector2 offset;

  /// Whether a point in the object's own space lies inside.
  bool ContainsLocal(Vector2 local) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  Ref<Behaviour> m_root;  // a UIRoot
};

}  // namespace engine
