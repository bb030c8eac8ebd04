#pragma once
// SittingPos: an empty marker that a vehicle template carries at its passenger seat. A seated
// passenger is placed on it every frame.

#include "engine/core/Behaviour.h"

class SittingPos : public engine::Behaviour {
  ENGINE_COMPONENT(SittingPos)

 public:
  SittingPos() = default;
};
