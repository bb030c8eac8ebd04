#include "game/jobs/NagManager.h"

engine::Ref<NagManager> NagManager::self;

void NagManager::Awake() { self = this; }

void NagManager::ShowPreRatingDialog() {}
