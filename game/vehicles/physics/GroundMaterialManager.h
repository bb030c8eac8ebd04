#pragma once
// GroundMaterialManager: the scene's table of ground materials, looked up by the physics
// material of the surface a tyre or the body touches. The controller caches each wheel's answer
// until the wheel meets another physics material, so the table is read only on a change.

#include <vector>

#include "engine/core/Behaviour.h"
#include "game/vehicles/physics/GroundMaterial.h"

namespace engine {
class PhysicMaterial;
}

namespace Tandrel {

class GroundMaterialManager : public engine::Behaviour {
  ENGINE_COMPONENT(GroundMaterialManager)

 public:
  std::vector<GroundMaterial> groundMaterials;

  GroundMaterialManager() = default;

  /// The first entry keyed on `physicMaterial` (null matches an entry without one); null when
  /// none. The pointer is into groundMaterials and stays valid while the table is not resized.
  const GroundMaterial* GetGroundMaterial(const engine::PhysicMaterial* physicMaterial) const;
};

}  // namespace Tandrel
