#include "game/vehicles/physics/GroundMaterialManager.h"

namespace Tandrel {

// Not built yet: answers "no material" for every surface, so tyres use the controller's
// default grip and drag and every contact counts as neither hard nor soft.
const GroundMaterial* GroundMaterialManager::GetGroundMaterial(const engine::PhysicMaterial* /*physicMaterial*/) const {
  return nullptr;
}

}  // namespace Tandrel
