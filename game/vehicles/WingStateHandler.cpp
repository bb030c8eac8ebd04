#include "game/vehicles/WingStateHandler.h"

engine::Ref<WingStateHandler> WingStateHandler::Instance;

// Not built yet: only the flag changes; the wings do not fold and make no sound.
void WingStateHandler::ToggleWingState(bool force, bool /*viaPlayerInteraction*/) {
  IsWingsDeployed = force ? true : !IsWingsDeployed;
}

void WingStateHandler::OnEnable() { Instance = this; }

void WingStateHandler::OnDisable() { IsWingsDeployed = false; }
