/*
 * Turns a widget's designed position into anchors on the UI root, so that it follows the window as
 * that changes shape. PinToWindow measures the widget first and stores whole-unit offsets from the
 * chosen edges; FillWindow ties it to the root as a whole.
 */
#include "game/content/WindowLayout.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UIWidget.h"

namespace content {
namespace {

constexpr float kHalfWidth = engine::UIRoot::kDefaultWidth * 0.5f;
constexpr float kHalfHeight = engine::UIRoot::kDefaultHeight * 0.5f;

int Units(float v) { return static_cast<int>(std::lround(v)); }

}  // namespace

void PinToWindow(engine::UIWidget& widget, engine::Transform& uiRoot, Pin pin) {
  // Sides in the root's space as laid out for the design size, before any anchor moves them.
  const engine::UISides s = widget.GetSides(&uiRoot);
  // A corner sets one flag per axis; a plain edge leaves the other axis without a flag, which
  // selects the centre branch below. With Pin::Right, a right side at 600 gives 600 - 640 = -40,
  // so it stays 40 units inside the edge.
  const bool left = pin == Pin::Left || pin == Pin::TopLeft || pin == Pin::BottomLeft;
  const bool right = pin == Pin::Right || pin == Pin::TopRight || pin == Pin::BottomRight;
  const bool top = pin == Pin::Top || pin == Pin::TopLeft || pin == Pin::TopRight;
  const bool bottom = pin == Pin::Bottom || pin == Pin::BottomLeft || pin == Pin::BottomRight;
  // One side per axis: the widget keeps its size and moves with that side.
  if (left) widget.leftAnchor.Set(&uiRoot, 0, Units(s.left + kHalfWidth));
  else if (right) widget.rightAnchor.Set(&uiRoot, 1, Units(s.right - kHalfWidth));
  else widget.leftAnchor.Set(&uiRoot, 0.5f, Units(s.left));
  if (bottom) widget.bottomAnchor.Set(&uiRoot, 0, Units(s.bottom + kHalfHeight));
  else if (top) widget.topAnchor.Set(&uiRoot, 1, Units(s.top - kHalfHeight));
  else widget.bottomAnchor.Set(&uiRoot, 0.5f, Units(s.bottom));
  widget.updateAnchors = engine::UIAnchorUpdate::OnUpdate;
}

void FillWindow(engine::UIWidget& widget, engine::Transform& uiRoot) {
  widget.SetAnchor(&uiRoot);
  widget.updateAnchors = engine::UIAnchorUpdate::OnUpdate;
}

engine::Transform& UiRootOf(engine::Transform* t) { return *t->root(); }

engine::Transform& UiRootOf(engine::SceneObject* o) { return UiRootOf(o->transform()); }

}  // namespace content
