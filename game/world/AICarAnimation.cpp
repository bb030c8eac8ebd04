/*
 * Looks up the agent once when created, then marks it crashed when its damage reaches the limit or
 * DoCrash is called.
 */
#include "game/world/AICarAnimation.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/world/AINavAgent.h"

namespace {
constexpr float kCrashDamage = 1000;
}

void AICarAnimation::Awake() {
  // Without an assigned vehicle the agent is sought on this object.
  engine::Transform* vehicle = SelfVehicle ? SelfVehicle.get() : transform();
  m_agent = vehicle->sceneObject()->GetComponent<AINavAgent>();
}

void AICarAnimation::LateUpdate() {
  if (AINavAgent* agent = m_agent.get(); agent && agent->DamageAmount() >= kCrashDamage) agent->SetCrashed(true);
}

void AICarAnimation::DoCrash() {
  if (AINavAgent* agent = m_agent.get()) agent->SetCrashed(true);
}
