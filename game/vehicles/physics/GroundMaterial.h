#pragma once
// GroundMaterial: what a surface means to the tyres, keyed on the surface collider's shared
// physics material. A plain record held in GroundMaterialManager's table: the grip and drag the
// controller's tyre model uses, where the marks and particles of tyres on it go, and whether
// contacts with it sound and count as hard or soft.

#include <memory>

#include "engine/core/Ref.h"

namespace engine {
class PhysicMaterial;
}

namespace Tandrel {

class TireMarksRenderer;
class TireParticleEmitter;

class GroundMaterial {
 public:
  enum class SurfaceType { Hard = 0, Soft = 1 };

  /// The key; null matches colliders without a material.
  std::shared_ptr<engine::PhysicMaterial> physicMaterial;
  float grip = 1.0f;  ///< tyre grip factor
  float drag = 0.1f;  ///< rolling-drag factor
  /// Where tyre marks on this surface go; null: none.
  engine::Ref<TireMarksRenderer> marksRenderer;
  /// The particles tyres raise here; null: none.
  engine::Ref<TireParticleEmitter> particleEmitter;
  SurfaceType surfaceType = SurfaceType::Hard;
};

}  // namespace Tandrel
