#pragma once
// Controller prompts: labels that name the right button for the main controller's family.
// ControllerPrompt sits on a job-offer button's label (accept or decline) and fires the button
// from the pad; ControllerButtonPromptTutorial fills in the button of an on-foot hint.

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"

namespace engine {
class UILabel;
}

class ControllerPrompt : public MonoBase {
  ENGINE_COMPONENT(ControllerPrompt)

 public:
  enum class ButtonAction { AcceptMission = 0, DeclineMission = 1 };

  // --- Scene data -----------------------------------------------------------------------------
  ButtonAction Action = ButtonAction::AcceptMission;

  // --- Runtime state --------------------------------------------------------------------------
  /// The label on the same object.
  engine::Ref<engine::UILabel> SelfLabel;
  /// The nearest button handler up the hierarchy (null when the handlers are not built).
  engine::Ref<engine::Behaviour> ParentButtonHandler;
  /// The D-pad toast was shown by this prompt.
  bool HasPromptedDpadRequirement = false;

  ControllerPrompt() = default;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Fire();
  void ReleaseBackButton();
};

class ControllerButtonPromptTutorial : public MonoBase {
  ENGINE_COMPONENT(ControllerButtonPromptTutorial)

 public:
  enum class PromptType { GetOut = 0, TurnOnHose = 1, GetBackInPass = 2, GetBackInFail = 3 };

  // --- Scene data -----------------------------------------------------------------------------
  PromptType Type = PromptType::GetOut;

  // --- Runtime state --------------------------------------------------------------------------
  /// The label on the same object.
  engine::Ref<engine::UILabel> SelfLabel;

  ControllerButtonPromptTutorial() = default;

 protected:
  void Awake() override;
  void OnEnable() override;
};
