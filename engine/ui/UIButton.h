#pragma once
// UIButton: turns the pointer events of its object into events others subscribe to. It needs
// a BoxCollider2D on the same object to be reached; isEnabled switches that collider.

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/math/Vector2.h"
#include "engine/ui/UIEventReceiver.h"

namespace engine {

class UIButton : public Behaviour, public UIEventReceiver {
  ENGINE_COMPONENT(UIButton)

 public:
  UIButton() = default;
  /// Subscribers are not copied: a clone starts with none.
  UIButton(const UIButton& other) : Behaviour(other) {}

  Event<> onClick;
  /// true when pressed, false when released.
  Event<bool> onPress;
  Event<> onRelease;
  Event<> onDoubleClick;
  Event<Vector2> onDrag;
  Event<> onDragEnd;
  Event<float> onScroll;
  Event<bool> onHover;

  /// Enabled and its collider on.
  bool isEnabled() const;
  /// Switches the collider (and so whether pointers reach the button).
  void SetIsEnabled(bool value);
  /// Held down by a pointer now.
  bool isPressed() const { return m_pressed; }

  void OnPress(bool isDown) override;
  void OnClick() override;
  void OnDoubleClick() override;
  void OnDrag(Vector2 delta) override;
  void OnDragEnd() override;
  void OnScroll(float delta) override;
  void OnHover(bool isOver) override;

 protected:
  void OnDisable() override { m_pressed = false; }

 private:
  bool m_pressed = false;
};

}  // namespace engine
