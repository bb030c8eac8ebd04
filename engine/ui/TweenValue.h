#pragma once
// TweenValue<T>: the shared shape of the property tweens. Each one blends a value of type T
// from `from` to `to` (unclamped, so curves may overshoot) and writes it to its property; the
// subclass says how the property is read and written.

#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"
#include "engine/ui/UITweener.h"

namespace engine {

namespace detail {
inline float TweenBlend(float a, float b, float t) { return Mathf::LerpUnclamped(a, b, t); }
inline Vector3 TweenBlend(const Vector3& a, const Vector3& b, float t) { return Vector3::LerpUnclamped(a, b, t); }
inline Color TweenBlend(const Color& a, const Color& b, float t) { return Color::LerpUnclamped(a, b, t); }
}  // namespace detail

template <class T>
class TweenValue : public UITweener {
 public:
  T from;
  T to;

  /// The property as it is now.
  virtual T value() const = 0;
  void SetStartToCurrentValue() { from = value(); }
  void SetEndToCurrentValue() { to = value(); }

 protected:
  explicit TweenValue(const T& initial) : from(initial), to(initial) {}
  TweenValue(const TweenValue& other) = default;

  /// Writes the blended value to the property.
  virtual void Apply(const T& v) = 0;
  void OnUpdate(float t, bool /*isFinished*/) override { Apply(detail::TweenBlend(from, to, t)); }
};

}  // namespace engine
