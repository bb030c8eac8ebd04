/*
 * Evaluates a chain of cubic segments by handing four consecutive entries of Points to the static
 * functions of Bezier. Neighbouring segments share an end point, so a segment index times 3 finds
 * its first entry. The point, length and velocity queries pass HasSegment first and give zero when
 * the segment does not fit.
 */
#include "game/world/BezierCurve.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/world/Bezier.h"

using engine::Vector3;

Vector3 BezierCurve::GetPointPos(int i) const {
  if (i < 0 || i >= static_cast<int>(Points.size())) return Vector3::zero;
  return Points[static_cast<std::size_t>(i)];
}

bool BezierCurve::IsTeleportPoint(int StartingPoint) const {
  const int first = 3 * StartingPoint;
  if (first < 3 || first + 2 >= static_cast<int>(Points.size())) return false;
  // A squared length below 1e-10 is an offset shorter than 0.00001 m, so rounding noise still
  // counts as zero.
  return Points[first + 1].sqrMagnitude() < 1e-10f && Points[first + 2].sqrMagnitude() < 1e-10f;
}

bool BezierCurve::HasSegment(int StartingPoint) const {
  // Segment 1 reads entries 3 to 6, so it needs at least 7 points.
  if (StartingPoint >= 0 && 3 * StartingPoint + 3 < static_cast<int>(Points.size())) return true;
  engine::Log::Warning("world", "Invalid wanted point, there isn't enough points available!");
  return false;
}

Vector3 BezierCurve::GetPoint(float t, int StartingPoint, bool InWorldSpace) const {
  if (!HasSegment(StartingPoint)) return Vector3::zero;
  const int s = 3 * StartingPoint;
  const Vector3 p = Bezier::GetPoint(Points[s], Points[s + 1], Points[s + 2], Points[s + 3], t);
  // Only the position is added: turning or scaling the object does not turn or scale the path.
  return InWorldSpace ? p + transform()->position() : p;
}

float BezierCurve::GetLength(int StartingPoint, int Accuracy) const {
  if (!HasSegment(StartingPoint)) return 0;
  const int s = 3 * StartingPoint;
  return Bezier::GetLength(Points[s], Points[s + 1], Points[s + 2], Points[s + 3], Accuracy);
}

Vector3 BezierCurve::GetVelocity(float t, int StartingPoint) const {
  if (!HasSegment(StartingPoint)) return Vector3::zero;
  const int s = 3 * StartingPoint;
  return Bezier::GetFirstDerivative(Points[s], Points[s + 1], Points[s + 2], Points[s + 3], t);
}

engine::Quaternion BezierCurve::GetDirection(float t, int StartingPoint) const {
  const Vector3 direction = GetVelocity(t, StartingPoint).normalized();
  // Zero also arrives here for a missing segment, and LookRotation needs a real direction.
  if (direction == Vector3::zero) return engine::Quaternion::identity;
  return engine::Quaternion::LookRotation(direction, Vector3::up);
}
