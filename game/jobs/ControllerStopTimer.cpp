/*
 * Counts the hold down in frame time, stopping at exactly 0, while static callers set and query it
 * through self.
 */
#include "game/jobs/ControllerStopTimer.h"

#include "engine/core/Time.h"

void ControllerStopTimer::SetStopTime(float seconds) {
  if (self) self->stopTimer = seconds;
}

bool ControllerStopTimer::DoStopController() { return self && self->stopTimer > 0; }

void ControllerStopTimer::Update() {
  self = this;
  if (stopTimer > 0) {
    stopTimer -= engine::Time::deltaTime();
    if (stopTimer < 0) stopTimer = 0;
  }
}
