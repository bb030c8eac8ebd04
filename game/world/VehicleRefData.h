#pragma once
// VehicleRefData: on every traffic car template, names the parts the spawner needs.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
class Rigidbody;
class SceneObject;
class Transform;
}  // namespace engine

class AICarHandler;

class VehicleRefData : public engine::Component {
  ENGINE_COMPONENT(VehicleRefData)

 public:
  VehicleRefData() = default;

  std::vector<engine::Ref<engine::Transform>> Wheels;  ///< visual wheels
  engine::Ref<engine::AudioSource> HornAudio;
  engine::Ref<engine::SceneObject> ColliderObj;  ///< not read
  engine::Ref<AICarHandler> CarHandlerScript;
  engine::Ref<engine::Rigidbody> Rigidbody;
  engine::Ref<engine::Transform> HazardLightsOff;  ///< the unlit hazard-light object
  engine::Ref<engine::Transform> HazardLightsOn;   ///< the lit one
};
