#pragma once
// DebugPanelButton: one command button of the debug panel; a click runs its command.

#include "engine/core/Behaviour.h"
#include "engine/ui/UIEventReceiver.h"
#include "game/framework/debug/DebugPanel.h"

class DebugPanelButton : public engine::Behaviour, public engine::UIEventReceiver {
  ENGINE_COMPONENT(DebugPanelButton)

 public:
  DebugPanelCommand myCommand = DebugPanelCommand::unknown;
  int myParam = 0;

  DebugPanelButton() = default;

  // See: UIEventReceiver
  void OnClick() override;
};
