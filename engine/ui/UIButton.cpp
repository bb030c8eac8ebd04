#include "engine/ui/UIButton.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/BoxCollider2D.h"

namespace engine {

bool UIButton::isEnabled() const {
  const BoxCollider2D* c = GetComponent<BoxCollider2D>();
  return enabled() && c && c->enabled();
}

void UIButton::SetIsEnabled(bool value) {
  if (BoxCollider2D* c = GetComponent<BoxCollider2D>()) c->SetEnabled(value);
}

void UIButton::OnPress(bool isDown) {
  m_pressed = isDown;
  onPress.Invoke(isDown);
  if (!isDown) onRelease.Invoke();
}

void UIButton::OnClick() { onClick.Invoke(); }
void UIButton::OnDoubleClick() { onDoubleClick.Invoke(); }
void UIButton::OnDrag(Vector2 delta) { onDrag.Invoke(delta); }
void UIButton::OnDragEnd() { onDragEnd.Invoke(); }
void UIButton::OnScroll(float delta) { onScroll.Invoke(delta); }
void UIButton::OnHover(bool isOver) { onHover.Invoke(isOver); }

}  // namespace engine
