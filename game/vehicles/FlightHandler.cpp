#include "game/vehicles/FlightHandler.h"

void FlightHandler::OnEnable() { Instance = this; }

// Not built yet: the flight model comes with the wings' own work; the component publishes
// itself and holds its flags only.
