/*
 * Keeps a widget's size, pivot and transform position in step with one another and converts them
 * to corners and sides. Size changes go through SetDimensions, which applies the aspect ratio, the
 * clamp and the resize hook, while SetPivot and ApplyAnchorSides also move the transform. The
 * geometry readers here call EnsureSize first, because a derived widget may bring its size up to
 * date only when asked.
 */
#include "engine/ui/UIWidget.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIRoot.h"

namespace engine {

// The state tint and the panel cache keep their defaults, so a copy starts untinted and looks up
// its own panel.
UIWidget::UIWidget(const UIWidget& other)
    : UIRect(other),
      keepAspectRatio(other.keepAspectRatio),
      aspectRatio(other.aspectRatio),
      m_color(other.m_color),
      m_depth(other.m_depth),
      m_width(other.m_width),
      m_height(other.m_height),
      m_pivot(other.m_pivot),
      m_drawRegion(other.m_drawRegion) {}

void UIWidget::SetDimensions(int w, int h) {
  if (aspectRatio > 0.0f) {
    // With a ratio of 2, a request for 100 x 80 becomes 100 x 50 when based on width and 160 x 80
    // when based on height.
    if (keepAspectRatio == AspectRatioSource::BasedOnWidth) h = Mathf::RoundToInt(static_cast<float>(w) / aspectRatio);
    if (keepAspectRatio == AspectRatioSource::BasedOnHeight) w = Mathf::RoundToInt(static_cast<float>(h) * aspectRatio);
  }
  w = Mathf::Max(w, 0);
  h = Mathf::Max(h, 0);
  // Compared after the ratio and the clamp, so a request that ends at the current size does not
  // reach OnResize.
  if (w == m_width && h == m_height) return;
  m_width = w;
  m_height = h;
  OnResize();
}

Vector2 UIWidget::PivotOffset(Pivot p) {
  switch (p) {
    case Pivot::TopLeft: return {0.0f, 1.0f};
    case Pivot::Top: return {0.5f, 1.0f};
    case Pivot::TopRight: return {1.0f, 1.0f};
    case Pivot::Left: return {0.0f, 0.5f};
    case Pivot::Center: return {0.5f, 0.5f};
    case Pivot::Right: return {1.0f, 0.5f};
    case Pivot::BottomLeft: return {0.0f, 0.0f};
    case Pivot::Bottom: return {0.5f, 0.0f};
    case Pivot::BottomRight: return {1.0f, 0.0f};
  }
  return {0.5f, 0.5f};
}

void UIWidget::SetPivot(Pivot p) {
  if (p == m_pivot) return;
  EnsureSize();
  // Keep the rect in place: move the transform by the pivot's shift.
  const Vector2 before = pivotOffset();
  const Vector2 after = PivotOffset(p);
  // From Center to TopLeft on a 100 x 40 widget the shift is (-50, 20). It is then scaled and
  // rotated, because localPosition is measured in the parent's space.
  const Vector3 shiftLocal{(after.x - before.x) * m_width, (after.y - before.y) * m_height, 0.0f};
  Transform* t = transform();
  const Vector3 shiftParent = t->localRotation() * Vector3::Scale(shiftLocal, t->localScale());
  t->SetLocalPosition(t->localPosition() + shiftParent);
  m_pivot = p;
}

std::array<Vector3, 4> UIWidget::localCorners() const {
  EnsureSize();
  const Vector2 po = pivotOffset();
  const float x0 = -po.x * m_width;
  const float y0 = -po.y * m_height;
  const float x1 = x0 + m_width;
  const float y1 = y0 + m_height;
  return {Vector3{x0, y0, 0}, Vector3{x0, y1, 0}, Vector3{x1, y1, 0}, Vector3{x1, y0, 0}};
}

std::array<Vector3, 4> UIWidget::worldCorners() const {
  auto corners = localCorners();
  const Matrix4x4& m = transform()->localToWorldMatrix();
  for (auto& c : corners) c = m.MultiplyPoint3x4(c);
  return corners;
}

Vector3 UIWidget::localCenter() const {
  EnsureSize();
  const Vector2 po = pivotOffset();
  return {(0.5f - po.x) * m_width, (0.5f - po.y) * m_height, 0.0f};
}

UIPanel* UIWidget::panel() const {
  const Transform* parent = transform()->parent();
  // A null result is cached too, so a widget without a panel does not search on each call. Only
  // the direct parent is compared; a panel that was found and has since gone also triggers a new
  // search.
  if (!m_panelResolved || parent != m_panelParent || (m_panelFound && !m_panel)) {
    m_panelParent = parent;
    m_panelResolved = true;
    m_panel = static_cast<Behaviour*>(sceneObject()->GetComponentInParent<UIPanel>());
    m_panelFound = m_panel.get() != nullptr;
  }
  return static_cast<UIPanel*>(m_panel.get());
}

void UIWidget::FillDrawItem(UIDrawItem& item) const { item.kind = UIDrawKind::Widget; }

void UIWidget::ApplyAnchorSides(const UISides& s, bool horizontal, bool vertical) {
  // An axis that is not anchored passes its present size, though a kept aspect ratio can still
  // change it.
  SetDimensions(horizontal ? Mathf::RoundToInt(s.right - s.left) : m_width,
                vertical ? Mathf::RoundToInt(s.top - s.bottom) : m_height);
  // Placed with the size it got, which a kept aspect ratio may have changed.
  const Vector2 po = pivotOffset();
  Vector3 pos = transform()->localPosition();
  // Sides 10 and 110 with a centred pivot give width 100 and x = 60.
  if (horizontal) pos.x = s.left + po.x * static_cast<float>(m_width);
  if (vertical) pos.y = s.bottom + po.y * static_cast<float>(m_height);
  transform()->SetLocalPosition(pos);
}

UISides UIWidget::CurrentSides() const {
  EnsureSize();
  const Vector2 po = pivotOffset();
  const Vector3 pos = transform()->localPosition();
  UISides s;
  s.left = pos.x - po.x * m_width;
  s.right = s.left + m_width;
  s.bottom = pos.y - po.y * m_height;
  s.top = s.bottom + m_height;
  return s;
}

void UIWidget::RegisterWithRoot(UIRoot& root) {
  m_panelResolved = false;
  root.AddWidget(this);
  MarkAsChanged();  // the new root may bring other metrics
}

void UIWidget::UnregisterFromRoot(UIRoot& root) { root.RemoveWidget(this); }

}  // namespace engine
