#pragma once
// QualityThingie: quality tiers and frame-rate control. Declared with the flag the framework
// reads; the tier and frame-rate measurement come with its own work.

#include "engine/core/Behaviour.h"

class QualityThingie : public engine::Behaviour {
  ENGINE_COMPONENT(QualityThingie)

 public:
  /// Lowest graphics tier, or a low average frame rate.
  inline static bool lowQuality = false;

  QualityThingie() = default;
};
