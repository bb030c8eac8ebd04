#pragma once
// ExtraTimeHandler: the extra-time offer of a job. Declared for the game manager's field.

#include "game/framework/MonoBase.h"

class ExtraTimeHandler : public MonoBase {
  ENGINE_COMPONENT(ExtraTimeHandler)

 public:
  ExtraTimeHandler() = default;
};
