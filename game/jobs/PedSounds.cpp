#include "game/jobs/PedSounds.h"

engine::Ref<PedSounds> PedSounds::Instance;

void PedSounds::Awake() { Instance = this; }
