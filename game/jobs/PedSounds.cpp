#include "game/jobs/PedSounds.h"

engine::Ref<PedSounds> PedSounds::Instance;

void PedSounds::Awake() { Instance = this; }

// Not built yet: the voice clips come with the passengers' own work.
void PedSounds::PlayClip(engine::Transform* /*sourceTransform*/, SOUNDTYPE /*inSound*/, bool /*isFemale*/) {}
