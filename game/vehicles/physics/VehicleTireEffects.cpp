#include "game/vehicles/physics/VehicleTireEffects.h"

namespace Tandrel {

// Not built yet: without the tyre effects no wheel keeps a skid time.
bool VehicleTireEffects::IsTiresSkidding() const { return false; }

}  // namespace Tandrel
