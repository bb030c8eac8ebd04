#include "game/vehicles/physics/VehicleAudio.h"

// Not built yet: the engine, tyre, drag, wind and impact sounds come with the vehicle audio's
// own work; the component holds its siren sources only.
