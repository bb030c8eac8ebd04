#pragma once
// LevelPassedScreen: the job-complete screen. Declared with the members the framework calls.

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"

class LevelPassedScreen : public MonoBase {
  ENGINE_COMPONENT(LevelPassedScreen)

 public:
  static engine::Ref<LevelPassedScreen> self;

  LevelPassedScreen() = default;

  /// Claims the tip, or doubles it by a rewarded ad. Not built yet: does nothing.
  virtual void Clicked(bool /*inDoubleCoins*/) {}

 protected:
  void Awake() override {
    if (!self) self = this;
  }
};

inline engine::Ref<LevelPassedScreen> LevelPassedScreen::self;
