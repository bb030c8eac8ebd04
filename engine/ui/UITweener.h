#pragma once
// UITweener: animates one property of its object from a start to an end value over
// `duration` seconds, after `delay`, shaped by a curve. It plays while enabled: forwards from
// 0 to 1, or in reverse from 1 to 0. A Once tween that reaches its end disables itself and
// raises onFinished; Loop starts over; PingPong turns around at each end.
//
// Time is real (unscaled) time when ignoreTimeScale is set, so the tween runs while the game
// is paused; otherwise game time. Tweens advance in Update.

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/math/AnimationCurve.h"

namespace engine {

class UITweener : public Behaviour {
 public:
  enum class Style { Once, Loop, PingPong };
  enum class Direction { Reverse = -1, Forward = 1 };

  Style style = Style::Once;
  /// Maps the tween's progress (0..1) to the blend between from and to.
  AnimationCurve animationCurve = AnimationCurve::Linear(0, 0, 1, 1);
  bool ignoreTimeScale = true;
  float delay = 0.0f;     ///< seconds before the tween moves, from each start
  float duration = 1.0f;  ///< seconds from one end to the other; 0 jumps
  /// Raised when a Once tween reaches the end it was playing towards.
  Event<> onFinished;

  /// Progress, 0 at the start value and 1 at the end value.
  float tweenFactor() const { return m_factor; }
  void SetTweenFactor(float factor);
  Direction direction() const { return m_direction; }

  /// Plays towards the end value from where it is now.
  void PlayForward() { Play(true); }
  /// Plays back towards the start value from where it is now.
  void PlayReverse() { Play(false); }
  void Play(bool forward);
  /// Turns the direction around and plays.
  void Toggle();
  /// Back to the start of the current direction (0 forwards, 1 in reverse), shown at once;
  /// the delay starts again.
  void ResetToBeginning();
  /// Shows the property at progress `factor`.
  void Sample(float factor, bool isFinished);

 protected:
  UITweener() = default;
  UITweener(const UITweener& other);

  /// Applies the blend `t` (the curve's value) between from and to.
  virtual void OnUpdate(float t, bool isFinished) = 0;
  void OnEnable() override;
  void Update() override;

 private:
  float m_factor = 0.0f;
  Direction m_direction = Direction::Forward;
  float m_delayLeft = 0.0f;
};

}  // namespace engine
