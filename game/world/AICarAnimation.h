#pragma once
// AICarAnimation: beside a car-shaped AINavAgent, turns heavy damage into a crash.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

class AINavAgent;

class AICarAnimation : public engine::Behaviour {
  ENGINE_COMPONENT(AICarAnimation)

 public:
  AICarAnimation() = default;

  engine::Ref<engine::Transform> SelfVehicle;  ///< carries the agent
  AINavAgent* AgentScript() const { return m_agent.get(); }

  void DoCrash();

 protected:
  void Awake() override;
  /// After all per-frame work.
  void LateUpdate() override;

 private:
  engine::Ref<AINavAgent> m_agent;
};
