#pragma once
// QualityThingie: one switch, lowQuality, that tells every subsystem to save work. It is on for
// the engine's lowest graphics tier and once the frame-rate watch has seen the game run too
// slowly; on each change the component applies the state (terrain detail, fences, camera step,
// frame-rate cap).

#include "engine/core/Behaviour.h"

class QualityThingie : public engine::Behaviour {
  ENGINE_COMPONENT(QualityThingie)

 public:
  /// Reads as forceLow or the lowest graphics tier. Assigning sets forceLow, which is how the
  /// frame-rate watch (and tests) write the switch.
  struct LowQualityFlag {
    operator bool() const;
    LowQualityFlag& operator=(bool value);
  };

  /// Set by the frame-rate watch; nothing in the game clears it.
  inline static bool forceLow = false;
  /// Lowest graphics tier, or a low average frame rate.
  inline static LowQualityFlag lowQuality;
  /// The engine's active graphics tier, 0 the lowest.
  static int quality();

  bool lastLowQuality = false;
  bool firstRun = true;

  QualityThingie() = default;

  /// Applies a quality state: terrain detail, fence colliders, camera in the physics step and
  /// the frame-rate cap (half the physics rate when low, else 60).
  static void DispatchQualityUpdate(bool inLowVal);

 protected:
  void Update() override;
};
