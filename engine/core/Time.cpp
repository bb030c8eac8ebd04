/*
 * Setters that check the time settings before storing them, and the lookup that every accessor
 * goes through. A refused value is logged and the old one stays.
 */
#include "engine/core/Time.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

TimeState& Time::State() {
  if (Runtime* r = Runtime::CurrentOrNull()) return r->time();
  // Used while no Runtime is current; values set here stay in this fallback.
  static TimeState idle;
  return idle;
}

void Time::SetTimeScale(float scale) {
  // Negated so that NaN, which fails every comparison, is refused too.
  if (!(scale >= 0.0f) || !std::isfinite(scale)) {
    Log::Error("core", "time scale " + std::to_string(scale) + " refused: it must be a finite value >= 0");
    return;
  }
  State().timeScale = scale;
}

void Time::SetFixedDeltaTime(float seconds) {
  if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
    Log::Error("core", "fixed delta time must be a finite value > 0");
    return;
  }
  State().fixedDeltaTime = seconds;
}

void Time::SetMaximumDeltaTime(float seconds) {
  if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
    Log::Error("core", "maximum delta time must be a finite value > 0");
    return;
  }
  State().maximumDeltaTime = seconds;
}

}  // namespace engine
