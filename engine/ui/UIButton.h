#pragma once
// UIButton: turns the pointer events of its object into events others subscribe to. It needs
// a BoxCollider2D on the same object to be reached; isEnabled switches that collider. It shows
// its state on a widget: lighter while the mouse is over it, darker while it is held.

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/ui/UIEventReceiver.h"

namespace engine {

class UIWidget;

class UIButton : public Behaviour, public UIEventReceiver {
  ENGINE_COMPONENT(UIButton)

 public:
  UIButton() = default;
  /// Subscribers are not copied: a clone starts with none.
  UIButton(const UIButton& other)
      : Behaviour(other), hover(other.hover), pressed(other.pressed), tweenTarget(other.tweenTarget) {}

  /// Multipliers on the target's drawn colour (see UIWidget::stateTint) under the mouse and
  /// while held; the widget's own colour is left to the game.
  Color hover{1.25f, 1.25f, 1.25f, 1};
  Color pressed{0.7f, 0.7f, 0.7f, 1};
  /// The widget that shows the state; null: the widget on the button's own object.
  Ref<UIWidget> tweenTarget;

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
  /// The mouse is over it now.
  bool isHovered() const { return m_hovered; }

  void OnPress(bool isDown) override;
  void OnClick() override;
  void OnDoubleClick() override;
  void OnDrag(Vector2 delta) override;
  void OnDragEnd() override;
  void OnScroll(float delta) override;
  void OnHover(bool isOver) override;

 protected:
  void OnDisable() override;

 private:
  UIWidget* target() const;
  void ShowState();

  bool m_pressed = false;
  bool m_hovered = false;
};

}  // namespace engine
