#pragma once
// GroundMaterial: what a surface means to the tyres, keyed on the surface collider's shared
// physics material. A plain record held in GroundMaterialManager's table. Only the members the
// vehicle controller reads are here so far; the marks and particle links come with the tyre
// effects.

#include <memory>

namespace engine {
class PhysicMaterial;
}

namespace Tandrel {

class GroundMaterial {
 public:
  enum class SurfaceType { Hard = 0, Soft = 1 };

  /// The key; null matches colliders without a material.
  std::shared_ptr<engine::PhysicMaterial> physicMaterial;
  float grip = 1.0f;  ///< tyre grip factor
  float drag = 0.1f;  ///< rolling-drag factor
  SurfaceType surfaceType = SurfaceType::Hard;
};

}  // namespace Tandrel
