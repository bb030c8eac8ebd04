#pragma once
// StuntManager: the tip adjuster of a passenger job (fast-driving bonus, penalties for hits).
// Declared with the member the vehicle manager calls; the tip account is not built yet
// (StuntManager.cpp).

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"

class StuntManager : public MonoBase {
  ENGINE_COMPONENT(StuntManager)

 public:
  /// The last instance created.
  static engine::Ref<StuntManager> Instance;

  StuntManager() = default;

  /// The player hit a traffic car. Not built yet: the tip is not cut; virtual so tests can
  /// record it.
  virtual void HitAnotherCar();

 protected:
  void Awake() override;
};

inline engine::Ref<StuntManager> StuntManager::Instance;
