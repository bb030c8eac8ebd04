#pragma once
// Surface properties shared by colliders. A collider holds its material by shared pointer;
// game code compares materials by identity (the ground-material table is keyed on them).

#include <string>

namespace engine {

/// How the values of two touching surfaces combine. When the two modes differ, the one
/// later in this list wins (Average < Minimum < Multiply < Maximum).
enum class PhysicMaterialCombine { Average, Minimum, Multiply, Maximum };

class PhysicMaterial {
 public:
  PhysicMaterial() = default;
  explicit PhysicMaterial(std::string inName) : name(std::move(inName)) {}

  std::string name;
  float dynamicFriction = 0.6f;  ///< 0..1 and above; used while sliding
  float staticFriction = 0.6f;   ///< kept as data; the solver has one friction, the dynamic one
  float bounciness = 0.0f;       ///< 0 (no bounce) .. 1 (elastic)
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
  PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

  /// Combines two values by the rule above.
  static float Combine(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB);
};

}  // namespace engine
