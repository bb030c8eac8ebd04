/*
 * Shapes a value along a power curve; the signed form works on the magnitude, and the caller's
 * context carries the exponent between calls.
 */
#include "game/vehicles/physics/CommonTools.h"

#include <cmath>

namespace Tandrel {

float CommonTools::BiasedLerp(float x, float bias, BiasLerpContext& context) {
  const float ax = std::fabs(x);
  // Above 0.5 the curve is the lower one turned about its centre: x 0.5 with bias 0.75 gives 1 -
  // 0.25 = 0.75.
  const float result = bias <= 0.5f ? Bias(ax, bias, context) : 1.0f - Bias(1.0f - ax, 1.0f - bias, context);
  return x < 0.0f ? -result : result;
}

float CommonTools::Bias(float x, float bias, BiasLerpContext& context) {
  if (x <= 0.0f) return 0.0f;
  if (x >= 1.0f) return 1.0f;
  if (bias <= 0.0f) return 0.0f;
  if (bias >= 1.0f) return 1.0f;
  if (bias == 0.5f) return x;
  // -1.4427 = -1 / ln 2: the exponent that maps 0.5 to `bias`.
  if (bias != context.lastBias) {
    context.lastBias = bias;
    context.lastExponent = std::log(bias) * -1.4427f;
  }
  return std::pow(x, context.lastExponent);
}

}  // namespace Tandrel
