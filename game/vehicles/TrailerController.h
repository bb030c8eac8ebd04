#pragma once
// TrailerController: a trailer on the vehicle's hitch. Declared for the vehicle record; towing
// and cargo are not built yet and come with the trailer's own work.

#include "engine/core/Behaviour.h"

class TrailerController : public engine::Behaviour {
  ENGINE_COMPONENT(TrailerController)

 public:
  TrailerController() = default;
};
