#pragma once
// IAS_Handler: a promo picture of the interface. Declared with the member the framework calls;
// the store link is not built yet (IAS_Handler.cpp).

#include "engine/core/Behaviour.h"

class IAS_Handler : public engine::Behaviour {
  ENGINE_COMPONENT(IAS_Handler)

 public:
  IAS_Handler() = default;

  /// Opens the promoted game's store page. Not built yet: does nothing; virtual for tests.
  virtual void OnControllerSelect();
};
