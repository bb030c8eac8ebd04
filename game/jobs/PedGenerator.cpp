/*
 * Makes a passenger by choosing a template index, cloning that template into the scene and
 * randomising the clone's look. An empty list, a missing template or a failed clone gives null, so
 * callers must check the result.
 */
#include "game/jobs/PedGenerator.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "game/world/Pedestrian.h"

engine::Ref<PedGenerator> PedGenerator::Instance;

namespace {
constexpr int kFemaleTemplates = 2;  // the first entries
constexpr int kDefaultTemplate = 2;
}  // namespace

void PedGenerator::Awake() { Instance = this; }

// Needs a non-empty list, which the caller checks first. The upper bound of Range is exclusive:
// with 5 templates a male draw gives 2 to 4. With 2 there is no male one, so it gives 0 or 1. A
// single template makes the default min(2, 0) = 0.
int PedGenerator::ChooseTemplate(bool forceGender, bool forceMale) const {
  const int count = static_cast<int>(pedestrians.size());
  if (!forceGender) return std::min(kDefaultTemplate, count - 1);
  if (!forceMale) return engine::Random::Range(0, std::min(kFemaleTemplates, count));
  if (count > kFemaleTemplates) return engine::Random::Range(kFemaleTemplates, count);
  return engine::Random::Range(0, count);
}

engine::SceneObject* PedGenerator::GeneratePedUncached(bool forceGender, bool forceMale) {
  if (pedestrians.empty()) {
    engine::Log::Warning("jobs", "PedGenerator: no passenger templates, no passenger made");
    return nullptr;
  }
  Pedestrian* original = pedestrians[static_cast<std::size_t>(ChooseTemplate(forceGender, forceMale))].get();
  if (!original) {
    engine::Log::Warning("jobs", "PedGenerator: a passenger template is missing, no passenger made");
    return nullptr;
  }
  Pedestrian* clone = scene().Instantiate(original);
  if (!clone) return nullptr;
  clone->RandomiseVisuals();
  return clone->sceneObject();
}
