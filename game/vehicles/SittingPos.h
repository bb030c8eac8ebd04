#pragma once
// SittingPos: an empty marker in a vehicle where a carried passenger sits.

#include "engine/core/Behaviour.h"

class SittingPos : public engine::Behaviour {
  ENGINE_COMPONENT(SittingPos)

 public:
  SittingPos() = default;
};
