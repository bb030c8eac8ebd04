/*
 * Scans the table in order and compares materials by address, so two materials with equal values
 * are different keys.
 */
#include "game/vehicles/physics/GroundMaterialManager.h"

namespace Tandrel {

const GroundMaterial* GroundMaterialManager::GetGroundMaterial(const engine::PhysicMaterial* physicMaterial) const {
  for (const GroundMaterial& entry : groundMaterials)
    if (entry.physicMaterial.get() == physicMaterial) return &entry;
  return nullptr;
}

}  // namespace Tandrel
