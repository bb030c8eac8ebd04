#include "game/jobs/NagManager.h"

#include "engine/core/SceneObject.h"

engine::Ref<NagManager> NagManager::self;

void NagManager::Awake() { self = this; }

void NagManager::ShowPreRatingDialog() {
  if (engine::SceneObject* screen = ratingHandler.get()) screen->SetActive(true);
}
