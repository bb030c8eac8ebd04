#pragma once
// SetTitleText: writes the game's title into its label whenever the label is shown.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/UILabel.h"

class SetTitleText : public engine::Behaviour {
  ENGINE_COMPONENT(SetTitleText)

 public:
  static constexpr const char* kTitle = "[FFFF00]Zindle[-]";

  /// The label on the same object, found at creation.
  engine::Ref<engine::UILabel> SelfLabel;

  SetTitleText() = default;

 protected:
  void Awake() override { SelfLabel = GetComponent<engine::UILabel>(); }
  void OnEnable() override {
    if (SelfLabel) SelfLabel->SetText(kTitle);
  }
};
