#pragma once
// Small enumerations shared by the physics components and queries.

#include <cstdint>

namespace engine {

/// How AddForce and AddTorque read their argument.
enum class ForceMode {
  Force,           ///< N (or N m), spread over the step, scaled by 1 / mass
  Acceleration,    ///< m/s^2 (or rad/s^2), independent of mass
  Impulse,         ///< N s, an instant change of momentum
  VelocityChange,  ///< m/s (or rad/s), an instant change of velocity, independent of mass
};

/// Whether a query answers trigger colliders.
enum class QueryTriggerInteraction {
  UseGlobal,  ///< the world's queriesHitTriggers setting (true by default)
  Ignore,
  Collide,
};

/// Axes a rigid body may not move or turn along (world axes). Combine with |.
enum class RigidbodyConstraints : std::uint32_t {
  None = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
  FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
  FreezeAll = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6),
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) == static_cast<std::uint32_t>(flag);
}

/// Pose smoothing between physics steps for rendering; kept as a setting only.
enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };

enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };

/// Layer masks for queries.
namespace LayerMasks {
constexpr int kIgnoreRaycastLayer = 2;
constexpr int kAllLayers = ~0;
/// Every layer but the ignore-raycast one.
constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
}  // namespace LayerMasks

}  // namespace engine
