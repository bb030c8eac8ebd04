#pragma once
// DisplayMilesDriven: a label that shows the total distance driven and this run's share each
// time it is shown.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class UILabel;
}

class DisplayMilesDriven : public engine::Behaviour {
  ENGINE_COMPONENT(DisplayMilesDriven)

 public:
  /// The label on its own object, found when created.
  engine::Ref<engine::UILabel> SelfUILabel;

  DisplayMilesDriven() = default;

 protected:
  void Awake() override;
  void OnEnable() override;
};
