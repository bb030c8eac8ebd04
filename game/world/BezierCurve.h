#pragma once
// BezierCurve: a path of cubic segments (segment s uses points 3s to 3s+3, offsets from this
// object). Nothing in the game drives along it; the display settings are for the scene editor.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

class BezierCurve : public engine::Behaviour {
  ENGINE_COMPONENT(BezierCurve)

 public:
  BezierCurve() = default;

  std::vector<engine::Vector3> Points;  ///< m, offsets from this object's position
  bool ScriptDisabled = false;
  bool IsPlayerPath = false;
  bool DrawLinkLines = false;
  int DisplayMargin = 0;
  int DisplayCenter = 0;
  float OpacityOfHidden = 0;

  engine::Vector3 GetPointPos(int i) const;
  /// A segment whose two inner points are both zero (a jump), from segment 1 on.
  bool IsTeleportPoint(int StartingPoint) const;
  engine::Vector3 GetPoint(float t, int StartingPoint, bool InWorldSpace) const;
  float GetLength(int StartingPoint, int Accuracy) const;
  engine::Vector3 GetVelocity(float t, int StartingPoint) const;
  /// Looking along the normalised velocity with world up; no rotation for a zero velocity.
  engine::Quaternion GetDirection(float t, int StartingPoint) const;

 private:
  /// False, with the log line, when segment StartingPoint runs past the last point.
  bool HasSegment(int StartingPoint) const;
};
