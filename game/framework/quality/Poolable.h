#pragma once
// Poolable: base of every pooled effect. The pool calls resetPoolable() each time it hands the
// object out again.

#include "engine/core/Behaviour.h"

class Poolable : public engine::Behaviour {
  ENGINE_COMPONENT(Poolable)

 public:
  Poolable() = default;
  virtual void resetPoolable() {}
};
