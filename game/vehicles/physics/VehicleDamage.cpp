#include "game/vehicles/physics/VehicleDamage.h"

namespace Tandrel {

// Not built yet: no damage is taken, so a repair has nothing to restore.
void VehicleDamage::Repair() { m_repairing = true; }

}  // namespace Tandrel
