#pragma once
// UIProgressBar: shows a value in [0, 1] by drawing that part of its foreground widget (and
// placing an optional thumb). Setting the value raises onChange when it changes. Sliders and
// scroll bars derive from it and take the value from a pointer held on their object; they
// raise onDragFinished when that pointer comes up.

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/ui/UIEventReceiver.h"
#include "engine/ui/UIWidget.h"

namespace engine {

class UIProgressBar : public Behaviour, public UIEventReceiver {
  ENGINE_COMPONENT(UIProgressBar)

 public:
  enum class FillDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  UIProgressBar() = default;
  /// Subscribers are not copied.
  UIProgressBar(const UIProgressBar& other);

  /// The widget that shows the value (drawn in part).
  Ref<UIWidget> foregroundWidget;
  /// The full length of the bar; pointers are measured against it (the foreground when null).
  Ref<UIWidget> backgroundWidget;
  /// Moved along the bar to the value, optional.
  Ref<Transform> thumb;
  FillDirection fillDirection = FillDirection::LeftToRight;
  /// Values snap to this many evenly spaced steps when above 1.
  int numberOfSteps = 0;

  Event<> onChange;
  Event<> onDragFinished;

  float value() const { return m_value; }
  /// Limited to [0, 1] (and snapped to the steps); raises onChange when it changes.
  void SetValue(float v) { Set(v, true); }
  void Set(float v, bool notify);
  /// Redraws the foreground and thumb for the current value.
  void ForceUpdate();

  void OnPress(bool isDown) override;
  void OnDrag(Vector2 delta) override;

 protected:
  void Start() override { ForceUpdate(); }
  /// Whether pointers change the value (sliders and scroll bars).
  virtual bool interactive() const { return false; }
  /// The value for a point at `fraction` (0..1 along the fill direction) of the bar.
  virtual float ValueAtFraction(float fraction) const { return fraction; }
  /// Draws the foreground for the value.
  virtual void UpdateForeground();
  /// Fraction along the fill direction (0 at its start) that the thumb sits at.
  virtual float ThumbFraction() const { return m_value; }
  bool isHorizontal() const {
    return fillDirection == FillDirection::LeftToRight || fillDirection == FillDirection::RightToLeft;
  }
  bool isInverted() const {
    return fillDirection == FillDirection::RightToLeft || fillDirection == FillDirection::TopToBottom;
  }
  UIWidget* measuringWidget() const;

 private:
  void SetFromPointer();

  float m_value = 1.0f;
  bool m_dragging = false;
};

}  // namespace engine
