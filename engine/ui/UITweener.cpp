/*
 * Moves a progress factor between 0 and 1 and passes it through the curve to the subclass's
 * OnUpdate. Play sets the direction, restarts the delay and enables the component. Update then
 * uses up the delay, advances the factor and applies the style's rule at the ends.
 */
#include "engine/ui/UITweener.h"

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"

namespace engine {

UITweener::UITweener(const UITweener& other)
    : Behaviour(other),
      style(other.style),
      animationCurve(other.animationCurve),
      ignoreTimeScale(other.ignoreTimeScale),
      delay(other.delay),
      duration(other.duration),
      m_factor(other.m_factor),
      m_direction(other.m_direction) {}

void UITweener::SetTweenFactor(float factor) { m_factor = Mathf::Clamp01(factor); }

void UITweener::OnEnable() { m_delayLeft = delay; }

void UITweener::Play(bool forward) {
  m_direction = forward ? Direction::Forward : Direction::Reverse;
  m_delayLeft = delay;
  SetEnabled(true);
}

void UITweener::Toggle() { Play(m_direction != Direction::Forward); }

void UITweener::ResetToBeginning() {
  m_factor = m_direction == Direction::Forward ? 0.0f : 1.0f;
  m_delayLeft = delay;
  Sample(m_factor, false);
}

void UITweener::Sample(float factor, bool isFinished) {
  OnUpdate(animationCurve.Evaluate(Mathf::Clamp01(factor)), isFinished);
}

void UITweener::Update() {
  float dt = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
  if (m_delayLeft > 0.0f) {
    m_delayLeft -= dt;
    if (m_delayLeft > 0.0f) return;
    // With 0.01 s of delay left and a 0.03 s frame, m_delayLeft is -0.02, so the tween moves by
    // 0.02 s.
    dt = -m_delayLeft;  // what is left of this frame after the delay ran out
    m_delayLeft = 0.0f;
  }
  const float sign = m_direction == Direction::Forward ? 1.0f : -1.0f;
  const float step = duration > 0.0f ? dt / duration : 1.0f;
  m_factor += sign * step;

  switch (style) {
    case Style::Loop:
      if (m_factor > 1.0f) m_factor -= Mathf::Floor(m_factor);
      // Floor rounds down, so -0.25 becomes 0.75.
      if (m_factor < 0.0f) m_factor -= Mathf::Floor(m_factor);
      break;
    case Style::PingPong:
      if (m_factor > 1.0f) {
        // Reflects the overshoot, 1.2 becoming 0.8; the clamp covers steps that pass 2.
        m_factor = Mathf::Clamp01(2.0f - m_factor);
        m_direction = Direction::Reverse;
      } else if (m_factor < 0.0f) {
        m_factor = Mathf::Clamp01(-m_factor);
        m_direction = Direction::Forward;
      }
      break;
    case Style::Once:
      if (m_factor >= 1.0f || m_factor <= 0.0f) {
        // A forward tween still at 0 after a zero time step also gets here, so the direction
        // decides whether it has finished.
        const bool reachedEnd = sign > 0.0f ? m_factor >= 1.0f : m_factor <= 0.0f;
        if (reachedEnd) {
          m_factor = Mathf::Clamp01(m_factor);
          Sample(m_factor, true);
          // Disabled before the event, so a listener that calls Play leaves the tween enabled.
          SetEnabled(false);
          onFinished.Invoke();
          return;
        }
        m_factor = Mathf::Clamp01(m_factor);
      }
      break;
  }
  Sample(m_factor, false);
}

}  // namespace engine
