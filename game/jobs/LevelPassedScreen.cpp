#include "game/jobs/LevelPassedScreen.h"

engine::Ref<LevelPassedScreen> LevelPassedScreen::self;

void LevelPassedScreen::Awake() {
  if (!self) self = this;
}

// Not built yet: there is no tip to claim and no rewarded ad.
void LevelPassedScreen::Clicked(bool /*inDoubleCoins*/) {}
