#pragma once
// LevelPassedScreen: the job-complete screen. Declared with the members the framework calls; the
// screen is not built yet (LevelPassedScreen.cpp).

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"

class LevelPassedScreen : public MonoBase {
  ENGINE_COMPONENT(LevelPassedScreen)

 public:
  static engine::Ref<LevelPassedScreen> self;

  LevelPassedScreen() = default;

  /// Claims the tip, or doubles it by a rewarded ad. Not built yet: does nothing.
  virtual void Clicked(bool inDoubleCoins);

 protected:
  void Awake() override;
};
