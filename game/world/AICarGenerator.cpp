/*
 * Publishes itself as the shared instance on waking and, on request, copies a random template into
 * the scene and returns the agent found on the copy.
 */
#include "game/world/AICarGenerator.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/world/AINavAgent.h"

engine::Ref<AICarGenerator> AICarGenerator::Instance;

void AICarGenerator::Awake() { Instance = this; }

AINavAgent* AICarGenerator::GenerateAIVehicleUncached() {
  if (aiVehicles.empty()) {
    engine::Log::Warning("world", name() + ": no agent templates");
    return nullptr;
  }
  const engine::SceneObject* chosen =
      aiVehicles[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(aiVehicles.size())))].get();
  // An empty template slot yields no vehicle instead of an attempted copy.
  if (!chosen) return nullptr;
  engine::SceneObject* copy = scene().Instantiate(chosen);
  return copy ? copy->GetComponent<AINavAgent>() : nullptr;
}
