#include "game/vehicles/SirenHandler.h"

#include "engine/core/SceneObject.h"

// Not built yet: the lights' timings come with the vehicle audio's own work; the switch is kept
// and switching off puts the lights out.
void SirenHandler::SetSirenState(bool state) {
  SirenActive = state;
  if (state) return;
  for (auto& light : SirenLights)
    if (light) light->SetActive(false);
}
