#pragma once
// GDPRHandler: a simpler consent screen. Its toggle picks the action of the continue button
// (personalised or not) and which body text and caption show; an edit button fades the
// preferences container in and out.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class UIButton;
class UIToggle;
class UIWidget;
}  // namespace engine

class GDPRHandler : public engine::Behaviour {
  ENGINE_COMPONENT(GDPRHandler)

 public:
  /// The actions the continue button can carry, named as the UI actions they stand for.
  enum class ContinueAction { ContinuePersonalised, ContinueUnpersonalised };

  /// The handler enabled last.
  static engine::Ref<GDPRHandler> lastInstance;

  // Scene data
  engine::Ref<engine::UIButton> continueButton;
  /// The action the continue button runs; follows the toggle.
  ContinueAction continueAction = ContinueAction::ContinuePersonalised;
  /// Faded by the alpha tween on its object.
  engine::Ref<engine::UIWidget> containerPrefs;
  engine::Ref<engine::UIWidget> bodyTextEnabled;
  engine::Ref<engine::UIWidget> bodyTextDisabled;
  engine::Ref<engine::UIWidget> buttonTextEnabled;
  engine::Ref<engine::UIWidget> buttonTextDisabled;

  // Runtime state
  bool prefsShowing = false;
  bool usePersonalAds = true;

  GDPRHandler() = default;

  /// The toggle's change handler: takes the value of the toggle that was clicked.
  void ToggleClicked(engine::UIToggle* clicked);
  void SetVal(bool on);
  /// Fades the preferences in when hidden, out when shown.
  void EditClicked();

 protected:
  void OnEnable() override;
};
