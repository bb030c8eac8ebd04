#pragma once
// UIEventReceiver: what a behaviour implements to hear the pointer events of the widget kit.
// The UI root delivers each event to every active and enabled behaviour on the object whose
// collider was hit (or pressed) that also derives from this interface, in component order.
//
//   class Knob : public engine::Behaviour, public engine::UIEventReceiver {
//     void OnDrag(engine::Vector2 delta) override { ... }
//   };

#include "engine/math/Vector2.h"

namespace engine {

class UIEventReceiver {
 public:
  virtual ~UIEventReceiver() = default;
  /// The mouse entered (true) or left (false) the object. Mouse only.
  virtual void OnHover(bool /*isOver*/) {}
  /// A pointer went down on the object (true) or the pointer that went down on it came up (false).
  virtual void OnPress(bool /*isDown*/) {}
  /// Released over the object it went down on, without dragging.
  virtual void OnClick() {}
  /// A second click on the same object within the double-click time (after its OnClick).
  virtual void OnDoubleClick() {}
  /// The pressed pointer moved past the drag threshold.
  virtual void OnDragStart() {}
  /// The pressed pointer moved while dragging; `delta` in virtual-screen units. The first call
  /// carries the whole movement since the press.
  virtual void OnDrag(Vector2 /*delta*/) {}
  /// The dragging pointer came up (or was cancelled).
  virtual void OnDragEnd() {}
  /// Mouse wheel over the object; positive away from the user.
  virtual void OnScroll(float /*delta*/) {}
};

}  // namespace engine
