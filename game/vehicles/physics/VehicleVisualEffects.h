#pragma once
// VehicleVisualEffects: the steering wheel turns with the steering, and the brake lights come
// on while the brake or the handbrake is pressed more than half way.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace Tandrel {

class VehicleController;

class VehicleVisualEffects : public engine::Behaviour {
  ENGINE_COMPONENT(VehicleVisualEffects)

 public:
  engine::Ref<engine::Transform> steeringWheel;
  float degreesOfRotation = 420.0f;  ///< lock to lock
  engine::Ref<engine::SceneObject> brakeLightObject;

  VehicleVisualEffects() = default;

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  // Runtime state
  engine::Ref<VehicleController> m_vehicle;
  bool m_prevBrakes = false;
};

}  // namespace Tandrel
