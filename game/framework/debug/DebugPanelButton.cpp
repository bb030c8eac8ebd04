/*
 * Passes a click on to the current debug panel, or only logs a warning when none exists.
 */
#include "game/framework/debug/DebugPanelButton.h"

#include "engine/core/Log.h"

void DebugPanelButton::OnClick() {
  if (DebugPanel* panel = DebugPanel::self.get()) panel->ProcessCommand(myCommand, myParam);
  else engine::Log::Warning("framework", "DebugPanelButton: no debug panel");
}
