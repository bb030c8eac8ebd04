/*
 * Polls the job manager on each update and drives the two lists to opposite states, calling
 * SetActive just on objects whose own flag differs.
 */
#include "game/jobs/DisableInMission.h"

#include "engine/core/SceneObject.h"
#include "game/jobs/MishMan.h"

namespace {
void SetAll(const std::vector<engine::Ref<engine::SceneObject>>& objects, bool active) {
  for (const auto& o : objects)
    if (o && o->activeSelf() != active) o->SetActive(active);
}
}  // namespace

void DisableInMission::Update() {
  MishMan* jobs = MishMan::Instance.get();
  if (!jobs || objectsInMission.empty()) return;
  SetAll(objectsInMission, jobs->IsInMission);
  SetAll(objectsOutsideMission, !jobs->IsInMission);
}
