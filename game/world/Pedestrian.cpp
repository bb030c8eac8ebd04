#include "game/world/Pedestrian.h"

// Not built yet: the walkers come with the population's own work; the class holds its fields only.
