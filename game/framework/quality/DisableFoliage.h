#pragma once
// DisableFoliage: on low quality, strips a terrain's detail objects and draws its base map from
// 130 m; on any object without a terrain, hides the object.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class DisableFoliage : public engine::Behaviour {
  ENGINE_COMPONENT(DisableFoliage)

 public:
  /// The last one started.
  static engine::Ref<DisableFoliage> Instance;

  DisableFoliage() = default;

  /// Applies the low-quality settings; does nothing while quality is normal.
  void ReCheck();

 protected:
  void Start() override;
};

inline engine::Ref<DisableFoliage> DisableFoliage::Instance;
