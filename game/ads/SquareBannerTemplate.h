#pragma once
// SquareBannerTemplate: a placeholder that lays a square banner out when it is activated.
// Declared so screens can nudge it; the layout comes with the banner placement work.

#include "engine/core/Behaviour.h"

class SquareBannerTemplate : public engine::Behaviour {
  ENGINE_COMPONENT(SquareBannerTemplate)

 public:
  SquareBannerTemplate() = default;
};
