#pragma once
// Joystick_NGUI: the on-screen joystick. A drag area whose accumulated drag places a knob inside
// a circle and writes the touch axes "Horizontal_TouchInput" and "Vertical_TouchInput".

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/ui/UIEventReceiver.h"

namespace engine {
class SceneObject;
class UISprite;
}  // namespace engine

class Joystick_NGUI : public engine::Behaviour, public engine::UIEventReceiver {
  ENGINE_COMPONENT(Joystick_NGUI)

 public:
  /// The enabled joystick: set when enabled and none is set, cleared when disabled.
  static engine::Ref<Joystick_NGUI> Instance;

  // --- Scene data -----------------------------------------------------------------------------
  /// The knob object.
  engine::Ref<engine::SceneObject> JoystickObject;
  /// Radius of the knob's travel, widget units.
  float MoveDistance = 50;
  /// Drag input accepted.
  bool isEnabled = true;

  // --- Runtime state --------------------------------------------------------------------------
  /// The knob sprite, found on JoystickObject when created.
  engine::Ref<engine::UISprite> JoystickSprite;
  /// Drag accumulated since the last reset, widget units; not limited.
  engine::Vector2 CurPos;

  Joystick_NGUI() = default;

  /// The knob's deflection, each component in [-1, 1].
  engine::Vector2 PercentMovement() const { return m_percentMovement; }

  void OnDrag(engine::Vector2 Movement) override;
  void OnDragEnd() override;
  /// Places the knob (p times MoveDistance when isPercentage) and writes both axes.
  void SetPosition(engine::Vector2 Position, bool isPercentage);
  // Virtual so tests can record the call.
  /// Centres the knob and zeroes both axes.
  virtual void ResetPosition();
  /// Accepts drags or not, and shows or hides the knob.
  void ToggleJoystickControl(bool active);

 protected:
  void Awake() override;
  void OnEnable() override {
    if (!Instance) Instance = this;
  }
  void OnDisable() override {
    if (Instance.get() == this) Instance = nullptr;
  }

 private:
  engine::Vector2 m_percentMovement;
};

inline engine::Ref<Joystick_NGUI> Joystick_NGUI::Instance;
