/*
 * Tests points against a box in local space, and registers the collider with the UIRoot found for
 * its object while enabled.
 */
#include "engine/ui/BoxCollider2D.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UIWidget.h"

namespace engine {

bool BoxCollider2D::ContainsLocal(Vector2 p) const {
  float x0, y0, x1, y1;
  const UIWidget* w = (size.x == 0.0f && size.y == 0.0f) ? GetComponent<UIWidget>() : nullptr;
  if (w) {
    const auto c = w->localCorners();
    x0 = c[0].x;
    y0 = c[0].y;
    x1 = c[2].x;
    y1 = c[2].y;
  } else {
    // Size (4, 2) at offset (1, 0) spans x -1 to 3 and y -1 to 1, edges included.
    x0 = offset.x - size.x * 0.5f;
    x1 = offset.x + size.x * 0.5f;
    y0 = offset.y - size.y * 0.5f;
    y1 = offset.y + size.y * 0.5f;
  }
  return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}

void BoxCollider2D::OnEnable() {
  UIRoot* r = UIRoot::Find(sceneObject());
  m_root = static_cast<Behaviour*>(r);
  if (r) r->AddCollider(this);
}

void BoxCollider2D::OnDisable() {
  // Uses the root remembered by OnEnable instead of searching again.
  if (auto* r = static_cast<UIRoot*>(m_root.get())) r->RemoveCollider(this);
  m_root = nullptr;
}

}  // namespace engine
