#include "game/vehicles/FlightMonitor.h"

bool FlightMonitor::isShowing1 = false;
bool FlightMonitor::isShowing2 = false;
bool FlightMonitor::isShowing3 = false;
bool FlightMonitor::isShowing4 = false;

// Not built yet: the tutorial panel does not exist, so only the flag is cleared.
void FlightMonitor::Tutorial1Callback() { isShowing1 = false; }

// Not built yet: no tutorial closes for the garage.
void FlightMonitor::UserHitGarageButton() {}
