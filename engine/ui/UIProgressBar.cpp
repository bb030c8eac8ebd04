/*
 * Turns a value between 0 and 1 into a drawn part of the foreground and a thumb position, and
 * turns a held pointer back into a value. Press and drag both go through SetFromPointer, which
 * ends in Set. Set clamps, snaps and redraws before it raises onChange.
 */
#include "engine/ui/UIProgressBar.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/ui/UIRoot.h"

namespace engine {

// m_dragging stays false, so a copy made in mid-drag ignores drags until it is pressed itself.
UIProgressBar::UIProgressBar(const UIProgressBar& other)
    : Behaviour(other),
      foregroundWidget(other.foregroundWidget),
      backgroundWidget(other.backgroundWidget),
      thumb(other.thumb),
      fillDirection(other.fillDirection),
      numberOfSteps(other.numberOfSteps),
      m_value(other.m_value) {}

void UIProgressBar::Set(float v, bool notify) {
  v = Mathf::Clamp01(v);
  // The steps include both ends: 5 steps are 0.25 apart, so 0.6 becomes Round(2.4) / 4 = 0.5.
  // Requiring more than 1 also keeps the divisor above zero.
  if (numberOfSteps > 1) {
    const float steps = static_cast<float>(numberOfSteps - 1);
    v = Mathf::Round(v * steps) / steps;
  }
  const bool changed = v != m_value;
  m_value = v;
  // Runs even for an unchanged value, and before onChange so that handlers find the bar already
  // redrawn.
  ForceUpdate();
  if (changed && notify) onChange.Invoke();
}

UIWidget* UIProgressBar::measuringWidget() const {
  if (UIWidget* bg = backgroundWidget.get()) return bg;
  if (UIWidget* fg = foregroundWidget.get()) return fg;
  return GetComponent<UIWidget>();
}

void UIProgressBar::UpdateForeground() {
  UIWidget* fg = foregroundWidget.get();
  if (!fg) return;
  const float v = m_value;
  switch (fillDirection) {
    case FillDirection::LeftToRight: fg->SetDrawRegion({0, 0, v, 1}); break;
    case FillDirection::RightToLeft: fg->SetDrawRegion({1 - v, 0, 1, 1}); break;
    case FillDirection::BottomToTop: fg->SetDrawRegion({0, 0, 1, v}); break;
    case FillDirection::TopToBottom: fg->SetDrawRegion({0, 1 - v, 1, 1}); break;
  }
}

void UIProgressBar::ForceUpdate() {
  UpdateForeground();
  Transform* t = thumb.get();
  UIWidget* bar = measuringWidget();
  if (!t || !bar) return;
  const auto c = bar->worldCorners();  // bottom-left, top-left, top-right, bottom-right
  float f = ThumbFraction();
  // The corners run left to right and bottom to top, so inverted directions count from the far
  // end: 0.25 with RightToLeft puts the thumb at 0.75.
  if (isInverted()) f = 1.0f - f;
  const Vector3 mid = isHorizontal() ? Vector3::Lerp((c[0] + c[1]) * 0.5f, (c[2] + c[3]) * 0.5f, f)
                                     : Vector3::Lerp((c[0] + c[3]) * 0.5f, (c[1] + c[2]) * 0.5f, f);
  t->SetPosition(mid);
}

void UIProgressBar::SetFromPointer() {
  UIRoot* root = UIRoot::Find(sceneObject());
  UIWidget* bar = measuringWidget();
  const UITouch* touch = root ? root->currentTouch() : nullptr;
  if (!touch || !bar) return;
  // The pointer is brought into the bar's local space, so a moved, scaled or rotated bar still
  // measures along its own axis.
  const Vector3 local = bar->transform()->InverseTransformPoint(root->VirtualToWorld(touch->pos));
  const auto c = bar->localCorners();
  float f = isHorizontal() ? Mathf::InverseLerp(c[0].x, c[2].x, local.x) : Mathf::InverseLerp(c[0].y, c[2].y, local.y);
  if (isInverted()) f = 1.0f - f;
  SetValue(ValueAtFraction(f));
}

void UIProgressBar::OnPress(bool isDown) {
  if (!interactive()) return;
  if (isDown) {
    m_dragging = true;
    SetFromPointer();
  } else if (m_dragging) {
    m_dragging = false;
    onDragFinished.Invoke();
  }
}

void UIProgressBar::OnDrag(Vector2 /*delta*/) {
  if (interactive() && m_dragging) SetFromPointer();
}

}  // namespace engine
