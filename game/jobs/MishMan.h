#pragma once
// MishMan: the passenger-job manager. Declared with the members the framework calls; the jobs are
// not built yet (MishMan.cpp).

#include <string>

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"

class MishMan : public MonoBase {
  ENGINE_COMPONENT(MishMan)

 public:
  static engine::Ref<MishMan> Instance;

  /// A job is running.
  bool IsInMission = false;

  MishMan() = default;

  /// Fails the running job. Not built yet: only the running flag is cleared.
  virtual void MissionFailed(const std::string& Reason, bool Silent);
  /// Clears job state. Not built yet: does nothing.
  virtual void Cleanup();
  /// Starts the offered job. Not built yet: does nothing.
  virtual void AcceptMission();
  /// Turns the offered job down. Not built yet: does nothing.
  virtual void DeclineMission();

 protected:
  void Awake() override;
};
