/*
 * Each frame compares the shared tip label alpha with a small threshold and switches two object
 * lists in opposite directions, touching only objects whose state differs.
 */
#include "game/jobs/MonitorLabelAlpha.h"

#include "engine/core/SceneObject.h"
#include "game/jobs/TipUpdate.h"

namespace {
void SetAll(const std::vector<engine::Ref<engine::SceneObject>>& objects, bool active) {
  for (const auto& o : objects)
    if (o && o->activeSelf() != active) o->SetActive(active);
}
}  // namespace

void MonitorLabelAlpha::Update() {
  // Without a tip display both lists keep their last state.
  if (!TipUpdate::Instance) return;
  const bool visible = TipUpdate::labelAlpha > kVisibleAlpha;
  SetAll(whenVisible, visible);
  SetAll(whenHidden, !visible);
}
