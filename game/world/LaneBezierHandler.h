#pragma once
// LaneBezierHandler: the curve of one traffic lane, on the lane's start object. The lane runs
// from this object (P0) past up to two control points (P1, P2) to EndPoint (P3); the four points
// are cached when the component is created, and so is the length once measured. The six headings
// along the lane (CachedDir) are authored with the curve.
//
// The authoring operations at the bottom are for the scene tools; nothing calls them in play.

#include <array>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {
class Transform;
}

class LaneBezierHandler : public engine::Behaviour {
  ENGINE_COMPONENT(LaneBezierHandler)

 public:
  LaneBezierHandler() = default;

  engine::Ref<engine::Transform> EndPoint;  ///< the lane's end
  bool IsStartPoint = false;                ///< this component describes a curve
  std::vector<engine::Ref<engine::Transform>> BezierPoints;  ///< control points; the first two count
  std::vector<engine::Ref<engine::Transform>> JointLanes;    ///< authoring: successor lane starts
  bool IsIntersection = false;              ///< authoring, copied into the network records
  bool WaitForClearIntersection = false;    ///< authoring
  bool DontWaitForThisLane = false;         ///< authoring
  float CachedLength = 0;                   ///< m; 0 or less: not measured yet
  std::array<engine::Vector3, 4> CachedPoints{};  ///< P0 start, P1, P2, P3 end
  /// Lane heading at t = 0, 0.2, 0.4, 0.6, 0.8 and 1.
  std::array<engine::Quaternion, 6> CachedDir{};

  /// Caches the four points (a missing control point reads (0, 0, 0)); only on a start point
  /// with an end point.
  void UpdateCachedPoints();
  engine::Vector3 GetPoint(int i) const;
  /// Moves point i (0 this object, 1 and 2 the control points, 3 the end) and re-caches.
  void SetPoint(int i, engine::Vector3 NewPos);
  /// t exactly 0 gives P0 and exactly 1 gives P3. Otherwise a straight line (not clamped) when
  /// UseBezierCurve is false or there is no control point, else the quadratic (one control
  /// point) or cubic curve (clamped).
  engine::Vector3 GetPosition(float t, bool UseBezierCurve) const;
  /// The cached length unless it is 0 or less or ForceRegen is set; then measures and caches.
  float GetLength(int Accuracy, bool ForceRegen);
  engine::Vector3 GetVelocity(float t) const;
  /// CachedDir[round(clamp01(t) * 5)], halves to even.
  engine::Quaternion GetDirection(float t) const;

  // --- Authoring ----------------------------------------------------------------------------
  /// Exchanges the lane's start and end, keeping the control points' order.
  void SwapStartAndEndPositions();
  /// Drops this object, the end and the control points onto the "Road" layer below them.
  void SnapPointsToRoadSurface();
  /// Appends a control point along the current curve.
  void AddBezierPoint();
  void RemoveBezierPoint(int PointID);

 protected:
  void Awake() override;

 private:
  int ControlPointCount() const { return static_cast<int>(BezierPoints.size()); }
};
