#include "game/jobs/MishMan.h"

engine::Ref<MishMan> MishMan::Instance;

void MishMan::Awake() {
  if (!Instance) Instance = this;
}

// Not built yet: no job runs, so failing one only clears the flag.
void MishMan::MissionFailed(const std::string& /*Reason*/, bool /*Silent*/) { IsInMission = false; }

// Not built yet: there is no job state, offer or acceptance.
void MishMan::Cleanup() {}
void MishMan::AcceptMission() {}
void MishMan::DeclineMission() {}
