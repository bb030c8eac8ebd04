#pragma once
// VehicleDamage: mesh, collider and node damage from impacts, and repair. Declared with the
// operation the vehicle's hub calls; the damage itself is not built yet (VehicleDamage.cpp).

#include "engine/core/Behaviour.h"

namespace Tandrel {

class VehicleDamage : public engine::Behaviour {
  ENGINE_COMPONENT(VehicleDamage)

 public:
  VehicleDamage() = default;

  /// Starts the repair. Not built yet: only the flag is set (nothing is damaged).
  void Repair();
  bool isRepairing() const { return m_repairing; }

 private:
  // Runtime state
  bool m_repairing = false;
};

}  // namespace Tandrel
