#include "game/vehicles/WaterCollisionHandler.h"

// Not built yet: wading, splashes and flooding come with the water hazard's own work.
