#include "game/vehicles/physics/GroundMaterial.h"

// A plain record: the table's lookup is GroundMaterialManager's.
