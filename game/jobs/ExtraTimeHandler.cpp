#include "game/jobs/ExtraTimeHandler.h"

// Not built yet: no rewarded ad is shown and no time is added.
void ExtraTimeHandler::AddExtraTime() {}

// Not built yet: there is no offer to close.
void ExtraTimeHandler::Cleanup() {}
