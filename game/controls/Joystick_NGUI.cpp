#include "game/controls/Joystick_NGUI.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/ui/UISprite.h"
#include "game/controls/InputManager.h"

void Joystick_NGUI::Awake() {
  if (JoystickObject) JoystickSprite = JoystickObject->GetComponent<engine::UISprite>();
  if (!JoystickSprite) engine::Log::Warning(sceneObject()->name(), "Failed to find the Joystick UISprite!");
}

void Joystick_NGUI::OnDrag(engine::Vector2 Movement) {
  if (!isEnabled) return;
  CurPos = CurPos + Movement;
  SetPosition(CurPos, false);
}

void Joystick_NGUI::OnDragEnd() {
  if (isEnabled) ResetPosition();
}

void Joystick_NGUI::SetPosition(engine::Vector2 p, bool isPercentage) {
  if (isPercentage) p = p * MoveDistance;
  // Limiting each component by its share of the unit direction keeps a point inside the circle
  // and puts one outside on the rim in its own direction.
  float length = std::sqrt(p.x * p.x + p.y * p.y);
  engine::Vector2 u = length < 0.00001f ? engine::Vector2{0, 0} : engine::Vector2{p.x / length, p.y / length};
  float limitX = std::fabs(u.x) * MoveDistance, limitY = std::fabs(u.y) * MoveDistance;
  p.x = engine::Mathf::Clamp(p.x, -limitX, limitX);
  p.y = engine::Mathf::Clamp(p.y, -limitY, limitY);
  // A zero travel radius gives no deflection rather than a division by zero.
  m_percentMovement = MoveDistance != 0 ? engine::Vector2{p.x / MoveDistance, p.y / MoveDistance} : engine::Vector2{0, 0};
  if (JoystickSprite) JoystickSprite->transform()->SetLocalPosition({p.x, p.y, 0});
  if (InputManager* input = InputManager::Instance.get()) {
    input->SetAxis("Horizontal_TouchInput", m_percentMovement.x);
    input->SetAxis("Vertical_TouchInput", m_percentMovement.y);
  }
}

void Joystick_NGUI::ResetPosition() {
  SetPosition({0, 0}, false);
  CurPos = {0, 0};
}

void Joystick_NGUI::ToggleJoystickControl(bool active) {
  isEnabled = active;
  if (JoystickSprite) JoystickSprite->SetEnabled(active);
}
