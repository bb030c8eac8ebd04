#pragma once
// AdjustAtMinDistance: keeps one side of a widget at least MarginDistance units from a target
// widget (a button beside a banner placeholder, say). When the side reaches into the margin it is
// anchored to the target's facing edge; when the widget has grown past its first size the side
// goes back to its first anchor.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {
class UIWidget;
struct UIAnchorPoint;
}  // namespace engine

class AdjustAtMinDistance : public engine::Behaviour {
  ENGINE_COMPONENT(AdjustAtMinDistance)

 public:
  enum class Sides { Left = 0, Right = 1, Top = 2, Bottom = 3 };
  /// When the check runs.
  enum class RunOn { Awake = 0, Start = 1, OnEnable = 2, Update = 3 };

  // --- Scene data -----------------------------------------------------------------------------
  engine::Ref<engine::UIWidget> TargetWidget;
  int MarginDistance = 0;  // units
  Sides SelfSideToAdjust = Sides::Left;
  RunOn SelectedRunOn = RunOn::OnEnable;

  // --- Computed -------------------------------------------------------------------------------
  engine::Ref<engine::UIWidget> SelfWidget;
  engine::Ref<engine::Transform> InitialAnchorTransform;
  float InitialAnchorRelative = 0;
  int InitialAnchorAbsolute = 0;
  int InitialWidth = 0;
  int InitialHeight = 0;
  Sides SelectedAnchor = Sides::Left;

  AdjustAtMinDistance() = default;

  /// Runs the check now.
  void Adjust();

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void Update() override;

 private:
  engine::UIAnchorPoint* Anchor();
};
