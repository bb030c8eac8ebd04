#include "game/jobs/BikeSelect.h"

engine::Ref<BikeSelect> BikeSelect::self;

void BikeSelect::Awake() {
  if (!self) self = this;
}

// Not built yet: the garage screen has nothing to redraw.
void BikeSelect::UpdateScreen() {}
