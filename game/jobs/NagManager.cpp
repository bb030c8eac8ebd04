/*
 * Keeps one clock, held at zero during a job and otherwise adding frame time, also before the
 * first job or without a job manager.
 */
#include "game/jobs/NagManager.h"

#include "engine/core/Time.h"
#include "game/jobs/MishMan.h"

engine::Ref<NagManager> NagManager::self;

void NagManager::Awake() { self = this; }

void NagManager::Update() {
  const MishMan* jobs = mishMan();
  if (jobs && jobs->IsInMission) m_timeSinceMission = 0;
  else m_timeSinceMission += engine::Time::deltaTime();
}
