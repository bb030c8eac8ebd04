#include "game/jobs/ExtraTimeHandler.h"

// Not built yet: no rewarded ad is shown and no time is added.
void ExtraTimeHandler::AddExtraTime() {}

// Not built yet: there is no ad handshake to leave, only the offer to hide.
void ExtraTimeHandler::Cleanup() {
  isShowing = false;
  processingReward = false;
  SetActive(false);
}
