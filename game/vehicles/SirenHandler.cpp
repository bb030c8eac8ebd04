/*
 * Advances a separate counter per light each frame while the siren is on and switches the light
 * objects to match. Switching off keeps the counters, so the cycles resume where they stopped
 * unless CounterReset runs.
 */
#include "game/vehicles/SirenHandler.h"

#include <cstddef>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace {
// A missing timing counts as 0.
float At(const std::vector<float>& values, std::size_t i) { return i < values.size() ? values[i] : 0.0f; }
}  // namespace

void SirenHandler::SetSirenState(bool state) {
  SirenActive = state;
  if (!state) LightsOff();
}

void SirenHandler::CounterReset() {
  for (float& counter : SirenCounters) counter = 0;
  LightsOff();
}

void SirenHandler::LightsOff() {
  for (auto& light : SirenLights)
    if (light) light->SetActive(false);
}

void SirenHandler::Update() {
  if (!SirenActive) return;
  if (SirenCounters.size() < SirenLights.size()) SirenCounters.resize(SirenLights.size(), 0.0f);
  const float dt = engine::Time::deltaTime();
  for (std::size_t i = 0; i < SirenLights.size(); ++i) {
    const float start = At(SirenTimingsStart, i), end = At(SirenTimingsEnd, i), wait = At(SirenTimingsWait, i);
    float& counter = SirenCounters[i];
    // With start 0.2, end 0.3 and wait 0.5, the light is lit from 0.2 to 0.5 and the counter
    // restarts after reaching 1.0.
    if (counter >= start + end + wait) counter = 0;
    else counter += dt;
    engine::SceneObject* light = SirenLights[i].get();
    if (!light) continue;
    const bool on = counter >= start && counter <= start + end;
    if (light->activeSelf() != on) light->SetActive(on);
  }
}
