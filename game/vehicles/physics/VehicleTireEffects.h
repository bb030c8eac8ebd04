#pragma once
// VehicleTireEffects: skid marks and dust or smoke under each wheel. Every frame each wheel
// lays its marks on the marks renderer of the ground material under it and raises particles
// through that material's emitter; a wheel's accumulated slip time also says whether the tyres
// are skidding (the vehicle manager's drift camera reads it).

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Tandrel {

class VehicleController;
class TireMarksRenderer;
class TireParticleEmitter;

class VehicleTireEffects : public engine::Behaviour {
  ENGINE_COMPONENT(VehicleTireEffects)

 public:
  /// Per-wheel state, in the controller's wheel order.
  struct TireFxData {
    engine::Ref<TireMarksRenderer> lastRenderer;
    int lastMarksIndex = -1;      ///< -1: no strip running
    float marksDelta = 0.0f;      ///< s since the last mark
    engine::Ref<TireParticleEmitter> lastEmitter;
    float lastParticleTime = -1.0f;  ///< s of game time; -1: none
    float slipTime = 0.0f;           ///< s
  };

  // --- Scene data -----------------------------------------------------------------------------
  float tireWidth = 0.2f;          ///< m; mark width and particle spread
  float minSlip = 1.0f;            ///< m/s of combined slip where marks and skid start
  float maxSlip = 5.0f;            ///< m/s at full skid
  float intensity = 1.0f;          ///< mark pressure factor
  float updateInterval = 0.02f;    ///< s between marks while a strip runs
  float minIntensityTime = 0.5f;   ///< s of slip where particle intensity starts
  float maxIntensityTime = 6.0f;   ///< s of slip at full particle intensity
  float limitIntensityTime = 10.0f;  ///< s; cap of the accumulated slip time

  VehicleTireEffects() = default;

  /// Some wheel has slip time left.
  bool IsTiresSkidding() const;
  const std::vector<TireFxData>& fxData() const { return m_fxData; }

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void UpdateMarks(std::size_t wheel, TireFxData& fx);
  void UpdateParticles(std::size_t wheel, TireFxData& fx);
  float SlipRatio(float combinedTireSlip) const;

  // Runtime state
  engine::Ref<VehicleController> m_vehicle;
  std::vector<TireFxData> m_fxData;
};

}  // namespace Tandrel
