#pragma once
// PedGenerator: the passenger templates and the making of a new passenger from them.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}
class Pedestrian;

class PedGenerator : public engine::Behaviour {
  ENGINE_COMPONENT(PedGenerator)

 public:
  /// The last instance created.
  static engine::Ref<PedGenerator> Instance;

  // --- Scene data -----------------------------------------------------------------------------
  /// Passenger templates: the first two female, the rest male.
  std::vector<engine::Ref<Pedestrian>> pedestrians;
  float seatingAdjustment = 0;  // m the passenger sits above the seat marker

  PedGenerator() = default;

  /// A new passenger with a random look: from entry 2, or with `forceGender` from the male
  /// (`forceMale`) or female templates. A list too short for the choice falls back on what it
  /// has (any template when there is no male one, the last one for entry 2); null when empty.
  engine::SceneObject* GeneratePedUncached(bool forceGender, bool forceMale);

 protected:
  // The last instance wins.
  void Awake() override;

 private:
  int ChooseTemplate(bool forceGender, bool forceMale) const;
};
