/*
 * Builds a ray's text by joining the ToString results of its origin and direction.
 */
#include "engine/math/Ray.h"

namespace engine {

std::string Ray::ToString() const {
  return "Origin: " + origin.ToString() + ", Dir: " + direction.ToString();
}

}  // namespace engine
