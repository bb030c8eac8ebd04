#pragma once
// GroundCaster: the landing guide of a flying vehicle. While the player glides with the air
// brake held (wings out, no wheel on the ground), each wheel shows a line straight down to the
// ground and a marker where it lands, up to 16 m below.

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Material;
class Mesh;
class SceneObject;
}  // namespace engine
namespace Tandrel {
class VehicleController;
}

class GroundCaster : public engine::Behaviour {
  ENGINE_COMPONENT(GroundCaster)

 public:
  /// How far below a wheel the guide looks, m.
  static constexpr float kReach = 16;

  engine::Ref<Tandrel::VehicleController> Car;  ///< on the same object, found at creation
  // Scene data: the line runs from y 0 down to y -1 so its y scale is its length.
  std::shared_ptr<engine::Mesh> lineMesh;
  std::shared_ptr<engine::Mesh> bottomMesh;
  std::shared_ptr<engine::Material> casterMaterial;
  /// One line and one marker per wheel, in wheel order.
  std::vector<engine::Ref<engine::SceneObject>> lineObjects;
  std::vector<engine::Ref<engine::SceneObject>> bottomObjects;

  GroundCaster() = default;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  bool Guiding() const;
  void HideAll();
};
