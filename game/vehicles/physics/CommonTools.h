#pragma once
// CommonTools: small shaping helpers shared by the vehicle-physics classes.

namespace Tandrel {

class CommonTools {
 public:
  /// The exponent of the last bias, kept by the caller so a fixed bias costs no logarithm.
  struct BiasLerpContext {
    float lastBias = -1.0f;
    float lastExponent = 0.0f;
  };

  /// x shaped by `bias` in 0..1: 0.5 leaves x as it is, below bends it down, above up.
  /// Odd in x; |x| >= 1 gives +-1.
  static float BiasedLerp(float x, float bias, BiasLerpContext& context);
  /// x in 0..1 raised so that Bias(0.5, b) = b.
  static float Bias(float x, float bias, BiasLerpContext& context);
};

}  // namespace Tandrel
