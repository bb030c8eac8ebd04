#pragma once
// ConfigurableJoint: each of the three linear and three angular axes is locked, limited or
// free; drives pull towards a target position or velocity with a spring and damper. Axes are
// the joint frame: x = axis, y = secondaryAxis, z = their cross product. Angles in degrees.

#include <limits>

#include "engine/physics/Joint.h"

namespace engine {

enum class ConfigurableJointMotion { Locked, Limited, Free };

struct SoftJointLimit {
  float limit = 0.0f;       ///< m for linear limits, degrees for angular ones
  float bounciness = 0.0f;  ///< 0..1
};

struct JointDrive {
  float positionSpring = 0.0f;                                  ///< N/m (or N m/rad)
  float positionDamper = 0.0f;                                  ///< N s/m (or N m s/rad)
  float maximumForce = std::numeric_limits<float>::infinity();  ///< N (or N m)
};

class ConfigurableJoint : public Joint {
  ENGINE_COMPONENT(ConfigurableJoint)

 public:
  ConfigurableJoint() = default;

  // Changing a public setting takes effect after MarkDirty() (or any setter of the base).
  ConfigurableJointMotion xMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion yMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion zMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularXMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularYMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularZMotion = ConfigurableJointMotion::Free;
  /// Distance limit of the limited linear axes (m).
  SoftJointLimit linearLimit;
  SoftJointLimit lowAngularXLimit;
  SoftJointLimit highAngularXLimit;
  /// Symmetric limits (degrees).
  SoftJointLimit angularYLimit;
  SoftJointLimit angularZLimit;
  Vector3 secondaryAxis{0, 1, 0};
  JointDrive xDrive, yDrive, zDrive;
  JointDrive angularXDrive, angularYZDrive;
  /// Joint frame, m and m/s.
  Vector3 targetPosition{0, 0, 0};
  Vector3 targetVelocity{0, 0, 0};
  /// Joint frame, rad/s.
  Vector3 targetAngularVelocity{0, 0, 0};
};

}  // namespace engine
