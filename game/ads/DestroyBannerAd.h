#pragma once
// DestroyBannerAd: a scene hook kept for screens that bind it; it schedules DoItAgain 2 s after
// it is enabled, and DoItAgain does nothing.

#include "engine/core/Behaviour.h"

class DestroyBannerAd : public engine::Behaviour {
  ENGINE_COMPONENT(DestroyBannerAd)

 public:
  DestroyBannerAd() = default;

  void DoItAgain() {}
  const engine::CallTable* Calls() const override;

 protected:
  void OnEnable() override;
};
