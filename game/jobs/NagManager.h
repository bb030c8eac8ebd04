#pragma once
// NagManager: gifts and prompts on timers. Declared with the members the framework uses; the
// gifts and prompts are not built yet (NagManager.cpp).

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"

namespace engine {
class SceneObject;
}

class NagManager : public MonoBase {
  ENGINE_COMPONENT(NagManager)

 public:
  static engine::Ref<NagManager> self;

  /// Game time of the last level entry, s.
  float levelEnterTime = 0;
  /// The rating screen, activated to start the rating prompt.
  engine::Ref<engine::SceneObject> ratingHandler;

  NagManager() = default;

  /// The rating gift, then the rating prompt. The gift is not built yet: opens the rating
  /// screen at once.
  virtual void ShowPreRatingDialog();

 protected:
  // The last instance wins.
  void Awake() override;
};
