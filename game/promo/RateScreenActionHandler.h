#pragma once
// RateScreenActionHandler: on the rating screen object; its showing opens the rating prompt and
// its hiding stops the prompt's pending steps.

#include "engine/core/Behaviour.h"

class RateScreenActionHandler : public engine::Behaviour {
  ENGINE_COMPONENT(RateScreenActionHandler)

 public:
  RateScreenActionHandler() = default;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};
