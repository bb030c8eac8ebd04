#pragma once
// MonitorLabelAlpha: swaps scene objects while a tip change is on show: one set shows while the
// tip's change labels are visible, the other while they are not.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

class MonitorLabelAlpha : public engine::Behaviour {
  ENGINE_COMPONENT(MonitorLabelAlpha)

 public:
  /// Above it the change labels count as visible.
  static constexpr float kVisibleAlpha = 0.01f;

  std::vector<engine::Ref<engine::SceneObject>> whenVisible;
  std::vector<engine::Ref<engine::SceneObject>> whenHidden;

  MonitorLabelAlpha() = default;

 protected:
  void Update() override;
};
