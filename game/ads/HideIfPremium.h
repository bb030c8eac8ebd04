#pragma once
// HideIfPremium: switches its object off in the premium build (ad buttons, banner room). It looks
// again every 2 s of real time, since the premium flag can be set after the screen opened.

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"

class HideIfPremium : public engine::Behaviour {
  ENGINE_COMPONENT(HideIfPremium)

 public:
  static constexpr float kCheckInterval = 2;  // s, real time

  HideIfPremium() = default;

 protected:
  void OnEnable() override;

 private:
  engine::Routine Watch();
};
