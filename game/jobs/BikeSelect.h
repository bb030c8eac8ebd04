#pragma once
// BikeSelect: the garage screen. Declared with the member the framework calls; the screen is not
// built yet (BikeSelect.cpp).

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"

class BikeSelect : public MonoBase {
  ENGINE_COMPONENT(BikeSelect)

 public:
  /// The first created.
  static engine::Ref<BikeSelect> self;

  BikeSelect() = default;

  /// Redraws the garage screen. Not built yet: does nothing.
  virtual void UpdateScreen();

 protected:
  void Awake() override;
};
