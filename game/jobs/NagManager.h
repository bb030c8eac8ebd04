#pragma once
// NagManager: gifts and prompts on timers. Declared with the members the framework uses; the
// gifts and prompts are not built yet (NagManager.cpp).

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"

class NagManager : public MonoBase {
  ENGINE_COMPONENT(NagManager)

 public:
  static engine::Ref<NagManager> self;

  /// Game time of the last level entry, s.
  float levelEnterTime = 0;

  NagManager() = default;

  /// Seconds since the last job ended; 0 while a job runs.
  float timeSinceMission() const { return m_timeSinceMission; }

 protected:
  // The last instance wins.
  void Awake() override;
  void Update() override;

 private:
  // Runtime state
  float m_timeSinceMission = 0;
};
