#include "game/jobs/RefuelingButton.h"

engine::Ref<RefuelingButton> RefuelingButton::Instance;

void RefuelingButton::Awake() { Instance = this; }

// Not built yet: there is no timer to wait for and no tank to refuel.
void RefuelingButton::RefuelButtonClick() {}
