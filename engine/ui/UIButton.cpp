/*
 * Pointer events update the pressed and hovered flags, retint the target widget and then go on to
 * subscribers. ShowState picks a single tint, with pressed winning over hovered. Without a
 * collider on the same object, isEnabled is false and SetIsEnabled does nothing.
 */
#include "engine/ui/UIButton.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/BoxCollider2D.h"
#include "engine/ui/UIWidget.h"

namespace engine {

bool UIButton::isEnabled() const {
  const BoxCollider2D* c = GetComponent<BoxCollider2D>();
  return enabled() && c && c->enabled();
}

void UIButton::SetIsEnabled(bool value) {
  if (BoxCollider2D* c = GetComponent<BoxCollider2D>()) c->SetEnabled(value);
}

UIWidget* UIButton::target() const {
  if (UIWidget* w = tweenTarget.get()) return w;
  return GetComponent<UIWidget>();
}

void UIButton::ShowState() {
  UIWidget* w = target();
  if (!w) return;
  w->SetStateTint(m_pressed ? pressed : m_hovered ? hover : Color::white);
}

void UIButton::OnDisable() {
  // A button shown again starts idle: the pointer that held it or hovered it is gone.
  m_pressed = false;
  m_hovered = false;
  ShowState();
}

void UIButton::OnPress(bool isDown) {
  m_pressed = isDown;
  ShowState();
  // Flag and tint are updated first, so subscribers already see the new state. A release raises
  // onPress(false) before onRelease.
  onPress.Invoke(isDown);
  if (!isDown) onRelease.Invoke();
}

void UIButton::OnClick() { onClick.Invoke(); }
void UIButton::OnDoubleClick() { onDoubleClick.Invoke(); }
void UIButton::OnDrag(Vector2 delta) { onDrag.Invoke(delta); }
void UIButton::OnDragEnd() { onDragEnd.Invoke(); }
void UIButton::OnScroll(float delta) { onScroll.Invoke(delta); }
void UIButton::OnHover(bool isOver) {
  m_hovered = isOver;
  ShowState();
  onHover.Invoke(isOver);
}

}  // namespace engine
