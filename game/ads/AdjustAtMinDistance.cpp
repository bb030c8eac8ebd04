/*
 * Moves one anchored side of a widget to the facing edge of a target widget when the two come
 * within a margin, and puts the first anchor back once the widget outgrows its first size. Awake
 * records the side, anchor and size that Adjust relies on, and the run setting picks the lifecycle
 * callback that calls Adjust.
 */
#include "game/ads/AdjustAtMinDistance.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/ui/UIWidget.h"

// Points into the widget itself, so a Set through the result changes the live anchor. Null without
// a widget.
engine::UIAnchorPoint* AdjustAtMinDistance::Anchor() {
  engine::UIWidget* w = SelfWidget.get();
  if (!w) return nullptr;
  switch (SelectedAnchor) {
    case Sides::Left: return &w->leftAnchor;
    case Sides::Right: return &w->rightAnchor;
    case Sides::Top: return &w->topAnchor;
    case Sides::Bottom: return &w->bottomAnchor;
  }
  return nullptr;
}

void AdjustAtMinDistance::Awake() {
  SelfWidget = GetComponent<engine::UIWidget>();
  SelectedAnchor = SelfSideToAdjust;
  // Recorded before the Adjust call below, which may overwrite this anchor.
  if (engine::UIAnchorPoint* anchor = Anchor()) {
    InitialAnchorTransform = anchor->target;
    InitialAnchorRelative = anchor->relative;
    InitialAnchorAbsolute = anchor->absolute;
  }
  if (engine::UIWidget* w = SelfWidget.get()) {
    InitialWidth = w->width();
    InitialHeight = w->height();
  }
  if (SelectedRunOn == RunOn::Awake) Adjust();
}

void AdjustAtMinDistance::Start() {
  if (SelectedRunOn == RunOn::Start) Adjust();
}

void AdjustAtMinDistance::OnEnable() {
  if (SelectedRunOn == RunOn::OnEnable) Adjust();
}

void AdjustAtMinDistance::Update() {
  if (SelectedRunOn == RunOn::Update) Adjust();
}

void AdjustAtMinDistance::Adjust() {
  engine::UIWidget* self = SelfWidget.get();
  engine::UIWidget* target = TargetWidget.get();
  engine::UIAnchorPoint* anchor = Anchor();
  if (!self || !target || !anchor) return;
  // A widget grown past its first size has been laid out anew: the first anchor stands again.
  if (self->width() > InitialWidth || self->height() > InitialHeight) {
    // Growth on either axis is enough, whichever side is selected.
    anchor->Set(InitialAnchorTransform.get(), InitialAnchorRelative, InitialAnchorAbsolute);
    self->ResetAndUpdateAnchors();
    return;
  }
  // Measured in the target's space, so these sides compare directly with the target's edges worked
  // out from its pivot.
  const engine::UISides own = self->GetSides(target->transform());
  const engine::Vector2 pivot = target->pivotOffset();
  const int targetLeft = engine::Mathf::RoundToInt(-pivot.x * target->width());
  const int targetRight = targetLeft + target->width();
  const int targetBottom = engine::Mathf::RoundToInt(-pivot.y * target->height());
  const int targetTop = targetBottom + target->height();
  const int margin = MarginDistance;
  bool change = false;
  float relative = 0;
  int absolute = 0;
  switch (SelectedAnchor) {
    case Sides::Left:
      // A centred target 200 wide has its right edge at 100; with a margin of 10, a left side at
      // 110 or less is caught. Equality counts, so a widget already resting at the margin still
      // gets its anchors updated.
      change = own.left <= targetRight + margin;
      relative = 1;
      absolute = margin;
      break;
    case Sides::Bottom:
      change = own.bottom <= targetTop + margin;
      relative = 1;
      absolute = margin;
      break;
    case Sides::Right:
      // The mirror case: the same target's left edge is -100, so a right side at -110 or more is
      // caught.
      change = own.right >= targetLeft - margin;
      relative = 0;
      absolute = -margin;
      break;
    case Sides::Top:
      change = own.top >= targetBottom - margin;
      relative = 0;
      absolute = -margin;
      break;
  }
  // Moving out of range does not restore the first anchor; only the growth check above does.
  if (!change) return;
  // Kept at the target already (every frame, once it has moved there): the anchors are placed
  // again, but the hierarchy the widget found its parent in has not changed and is not walked.
  if (anchor->target.get() == target->transform() && anchor->relative == relative && anchor->absolute == absolute) {
    self->UpdateAnchors();
    return;
  }
  anchor->Set(target->transform(), relative, absolute);
  self->ResetAndUpdateAnchors();
}
