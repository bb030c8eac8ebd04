#pragma once
// ScreenOptionHighlightHandler: lets a game controller (or a TV remote) move a highlight over
// one screen's buttons and confirm one, which runs the same action as a tap.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "game/framework/screens/ScreenManager.h"

namespace engine {
class UISprite;
class UITexture;
class UIWidget;
}  // namespace engine
class ButtonHandler;
class IAS_Handler;

/// One navigable option: a normal button, the sensitivity bar or a promo slot.
struct ScreenButtons {
  engine::Ref<engine::UISprite> ButtonSprite;
  engine::Ref<ButtonHandler> ButtonEvent;
  bool IsTurnSensitivity = false;
  engine::Ref<engine::UITexture> IASTexture;
  engine::Ref<IAS_Handler> IASHandler;

  const engine::Color& defaultColor() const { return DefaultColor; }

 private:
  friend class ScreenOptionHighlightHandler;
  engine::Color DefaultColor = engine::Color::white;
};

class ScreenOptionHighlightHandler : public engine::Behaviour {
  ENGINE_COMPONENT(ScreenOptionHighlightHandler)

 public:
  static constexpr engine::Color kButtonHighlight{0.53f, 0.25f, 0.0f, 0.59f};
  static constexpr engine::Color kPromoHighlight{0.89f, 0.6f, 0.24f, 1.0f};

  // --- Scene data -----------------------------------------------------------------------------
  std::vector<ScreenButtons> Buttons;
  int StartingSelection = 0;
  /// Belongs to the popup box: active only while the box is open.
  bool IsPopupMessage = false;
  ScreenManager::ScreenType ScreenType = ScreenManager::ScreenType::Menu;

  ScreenOptionHighlightHandler() = default;

  int selectedID() const { return SelectedID; }
  bool isSetup() const { return IsSetup; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;

  // What the handler reads from the input manager; virtual so tests can drive it.
  virtual bool ControllerAvailable();
  virtual bool ControllerActive();
  /// The controller's steering value.
  virtual float Steering();
  virtual float MenuStep();
  virtual bool MenuConfirm();

 private:
  bool IsHandlerScreenActive() const;
  void ApplyHighlight();
  void ClearHighlight();
  void Paint();
  /// The option's widget: its sprite, else its promo texture; null for neither.
  static engine::UIWidget* WidgetOf(const ScreenButtons& option);
  void Move(int step);
  void Confirm();

  int SelectedID = -1;
  bool IsSetup = false;
};
