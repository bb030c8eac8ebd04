#include "game/jobs/ExtraTimeHandler.h"

// Not built yet: no rewarded ad is shown and no time is added.
void ExtraTimeHandler::AddExtraTime() {}
