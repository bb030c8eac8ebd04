#include "game/vehicles/physics/GroundMaterial.h"

// Not built yet: the record has no behaviour of its own so far; the tyre-effect links (marks
// renderer, particle emitter) come with the tyre effects.
