#pragma once
// VehicleTireEffects: skid marks and dust or smoke under each wheel. Declared with the reader the
// vehicle manager uses for the drift camera; marks and particles are not built yet
// (VehicleTireEffects.cpp).

#include "engine/core/Behaviour.h"

namespace Tandrel {

class VehicleTireEffects : public engine::Behaviour {
  ENGINE_COMPONENT(VehicleTireEffects)

 public:
  VehicleTireEffects() = default;

  /// Some wheel is skidding. Not built yet: never.
  bool IsTiresSkidding() const;
};

}  // namespace Tandrel
