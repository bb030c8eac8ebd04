#pragma once
// Pedestrian: a walker or passenger figure. Declared with the member the vehicle manager reads
// for a hit's voice line; walking, fleeing and ragdolls are not built yet (Pedestrian.cpp).

#include "game/framework/MonoBase.h"

class Pedestrian : public MonoBase {
  ENGINE_COMPONENT(Pedestrian)

 public:
  /// Selects the voices and titles.
  bool isFemale = true;

  Pedestrian() = default;
};
