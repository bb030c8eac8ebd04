#include "game/jobs/ControllerStopTimer.h"

// Not built yet: nothing publishes `self` or counts the hold down; both come with the job
// manager's work. The two statics already answer as the job manager will rely on.

void ControllerStopTimer::SetStopTime(float seconds) {
  if (self) self->stopTimer = seconds;
}

bool ControllerStopTimer::DoStopController() { return self && self->stopTimer > 0; }
