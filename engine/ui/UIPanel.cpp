/*
 * Gives a panel its rectangle, which is either its own clip region or the root's virtual screen,
 * and lets anchors rewrite that region. usesRegion picks between the two, and the size and corner
 * getters follow its answer. Anchoring reads CurrentSides and writes back through
 * ApplyAnchorSides, both in the panel's local space.
 */
#include "engine/ui/UIPanel.h"

#include "engine/math/Mathf.h"
#include "engine/ui/UIRoot.h"

namespace engine {

UIPanel::UIPanel(const UIPanel& other)
    : UIRect(other),
      clipping(other.clipping),
      baseClipRegion(other.baseClipRegion),
      clipSoftness(other.clipSoftness),
      clipOffset(other.clipOffset),
      m_alpha(other.m_alpha),
      m_depth(other.m_depth) {}

void UIPanel::SetAlpha(float value) { m_alpha = Mathf::Clamp01(value); }

// A panel without a root has no virtual screen to fall back on, so it uses its region as well.
// worldCorners relies on this when it dereferences root() unchecked.
bool UIPanel::usesRegion() const { return clipping != Clipping::None || isAnchored() || !root(); }

float UIPanel::width() const {
  if (usesRegion()) return baseClipRegion.z;
  return root() ? root()->virtualSize().x : static_cast<float>(UIRoot::kDefaultWidth);
}

float UIPanel::height() const {
  if (usesRegion()) return baseClipRegion.w;
  return root() ? root()->virtualSize().y : static_cast<float>(UIRoot::kDefaultHeight);
}

std::array<Vector3, 4> UIPanel::worldCorners() const {
  if (!usesRegion()) return root()->worldCorners();
  const UISides s = CurrentSides();
  std::array<Vector3, 4> c{Vector3{s.left, s.bottom, 0}, Vector3{s.left, s.top, 0}, Vector3{s.right, s.top, 0},
                           Vector3{s.right, s.bottom, 0}};
  const Matrix4x4& m = transform()->localToWorldMatrix();
  for (auto& v : c) v = m.MultiplyPoint3x4(v);
  return c;
}

UISides UIPanel::CurrentSides() const {
  const float cx = baseClipRegion.x + clipOffset.x;
  const float cy = baseClipRegion.y + clipOffset.y;
  const float w = width();
  const float h = height();
  return {cx - w * 0.5f, cx + w * 0.5f, cy - h * 0.5f, cy + h * 0.5f};
}

// The offset is taken off the centre because CurrentSides adds it back: sides 100 and 300 with
// offset x 20 store centre 180 and width 200. Crossed sides give size 0, not a negative one.
void UIPanel::ApplyAnchorSides(const UISides& s, bool horizontal, bool vertical) {
  if (horizontal) {
    baseClipRegion.x = (s.left + s.right) * 0.5f - clipOffset.x;
    baseClipRegion.z = Mathf::Max(s.right - s.left, 0.0f);
  }
  if (vertical) {
    baseClipRegion.y = (s.bottom + s.top) * 0.5f - clipOffset.y;
    baseClipRegion.w = Mathf::Max(s.top - s.bottom, 0.0f);
  }
}

void UIPanel::RegisterWithRoot(UIRoot& root) { root.AddPanel(this); }
void UIPanel::UnregisterFromRoot(UIRoot& root) { root.RemovePanel(this); }

}  // namespace engine
