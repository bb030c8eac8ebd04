#include "game/jobs/RefuelScreen.h"

engine::Ref<RefuelScreen> RefuelScreen::self;

void RefuelScreen::Awake() {
  if (!self) self = this;
}

// Not built yet: there is no tank to refuel and no rewarded ad.
void RefuelScreen::Clicked(bool /*inDoubleFuel*/) {}
