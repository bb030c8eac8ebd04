#pragma once
// AICarGenerator: makes navigation-mesh agents from its templates. Nothing in the game calls it.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

class AINavAgent;

class AICarGenerator : public engine::Behaviour {
  ENGINE_COMPONENT(AICarGenerator)

 public:
  /// The last generator created.
  static engine::Ref<AICarGenerator> Instance;

  AICarGenerator() = default;

  std::vector<engine::Ref<engine::SceneObject>> aiVehicles;  ///< agent templates

  /// A copy of a template picked at random; its agent, or null without templates.
  AINavAgent* GenerateAIVehicleUncached();

 protected:
  void Awake() override;
};
