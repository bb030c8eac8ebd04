/*
 * Answers position, velocity and length queries for one lane from four cached points instead of
 * the live transforms. The number of control points picks the shape: none is a straight line, one
 * a quadratic, two or more a cubic. A transform moved directly has no effect on the queries until
 * UpdateCachedPoints runs, and a length already measured stays until GetLength is called with
 * ForceRegen.
 */
#include "game/world/LaneBezierHandler.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "game/world/Bezier.h"

using engine::Transform;
using engine::Vector3;

namespace {
constexpr const char* kTag = "world";
}

void LaneBezierHandler::Awake() {
  if (IsStartPoint && EndPoint) UpdateCachedPoints();
}

void LaneBezierHandler::UpdateCachedPoints() {
  if (!IsStartPoint || !EndPoint) return;
  auto controlPoint = [&](int i) {
    Transform* t = i < ControlPointCount() ? BezierPoints[i].get() : nullptr;
    return t ? t->position() : Vector3::zero;
  };
  // With one control point P2 stays (0, 0, 0); the quadratic branches skip it and pass p[0], p[1]
  // and p[3].
  CachedPoints = {transform()->position(), controlPoint(0), controlPoint(1), EndPoint->position()};
}

Vector3 LaneBezierHandler::GetPoint(int i) const {
  if (i < 0 || i > 3) return Vector3::zero;
  return CachedPoints[static_cast<std::size_t>(i)];
}

void LaneBezierHandler::SetPoint(int i, Vector3 NewPos) {
  Transform* target = nullptr;
  if (i == 0) target = transform();
  else if (i == 1 || i == 2) target = i - 1 < ControlPointCount() ? BezierPoints[i - 1].get() : nullptr;
  else if (i == 3) target = EndPoint.get();
  // A missing target moves nothing, but the cache is still refreshed from the transforms.
  if (target) target->SetPosition(NewPos);
  UpdateCachedPoints();
}

Vector3 LaneBezierHandler::GetPosition(float t, bool UseBezierCurve) const {
  const auto& p = CachedPoints;
  if (t == 0.0f) return p[0];
  if (t == 1.0f) return p[3];
  const int controls = ControlPointCount();
  if (!UseBezierCurve || controls == 0) return p[0] + (p[3] - p[0]) * t;
  if (controls == 1) return Bezier::GetPoint(p[0], p[1], p[3], t);
  return Bezier::GetPoint(p[0], p[1], p[2], p[3], t);
}

float LaneBezierHandler::GetLength(int Accuracy, bool ForceRegen) {
  // Accuracy matters only when measuring: a length cached at accuracy 10 is also the answer to a
  // later request for 50.
  if (CachedLength > 0 && !ForceRegen) return CachedLength;
  const auto& p = CachedPoints;
  const int controls = ControlPointCount();
  if (controls >= 2) CachedLength = Bezier::GetLength(p[0], p[1], p[2], p[3], Accuracy);
  else if (controls == 1) CachedLength = Bezier::GetLength(p[0], p[1], p[3], Accuracy);
  else CachedLength = Vector3::Distance(p[0], p[3]);
  return CachedLength;
}

// Change of position per unit of t, not a unit vector: a straight 100 m lane gives a vector 100 m
// long at every t.
Vector3 LaneBezierHandler::GetVelocity(float t) const {
  const auto& p = CachedPoints;
  const int controls = ControlPointCount();
  if (controls >= 2) return Bezier::GetFirstDerivative(p[0], p[1], p[2], p[3], t);
  if (controls == 1) return Bezier::GetFirstDerivative(p[0], p[1], p[3], t);
  return p[3] - p[0];
}

engine::Quaternion LaneBezierHandler::GetDirection(float t) const {
  // The nearest of the six headings, without blending: t = 0.33 gives 1.65, so entry 2 (the
  // heading at 0.4). Clamping t first keeps k within 0 to 5.
  const int k = engine::Mathf::RoundToInt(engine::Mathf::Clamp01(t) * 5.0f);
  return CachedDir[static_cast<std::size_t>(k)];
}

// --- Authoring --------------------------------------------------------------------------------
void LaneBezierHandler::SwapStartAndEndPositions() {
  Transform* end = EndPoint.get();
  if (!end) return;
  Transform* self = transform();
  // The end and the control points are detached first, so that moving this object does not drag
  // them along.
  end->SetParent(nullptr, true);
  for (const auto& point : BezierPoints)
    if (Transform* t = point.get()) t->SetParent(nullptr, true);
  // Saved before the move below overwrites it.
  const Vector3 start = self->position();
  self->SetPosition(end->position());
  end->SetPosition(start);
  end->SetParent(self, true);
  for (const auto& point : BezierPoints)
    if (Transform* t = point.get()) t->SetParent(self, true);
}

void LaneBezierHandler::SnapPointsToRoadSurface() {
  const int roadLayer = engine::Layers::NameToLayer("Road");
  // Without a "Road" layer the mask is 0, no ray is cast and each point only logs the failure.
  const int mask = roadLayer >= 0 ? 1 << roadLayer : 0;
  auto snap = [&](Transform* t) {
    if (!t) return;
    engine::RaycastHit hit;
    // The ray starts 10 m above the point, so a point sunk less than 10 m under the road still
    // finds the surface.
    if (mask && engine::Physics::Raycast(t->position() + Vector3(0, 10, 0), Vector3::down, hit, 1000, mask)) {
      t->SetPosition(hit.point);
      engine::Log::Info(kTag, t->sceneObject()->name() + " snapped to road surface!");
    } else {
      engine::Log::Info(kTag, "Could not find any valid surfaces below " + t->sceneObject()->name() + " to snap to!");
    }
  };
  // This object goes first: moving it carries its children along, which would spoil points snapped
  // earlier.
  snap(transform());
  snap(EndPoint.get());
  for (const auto& point : BezierPoints) snap(point.get());
}

void LaneBezierHandler::AddBezierPoint() {
  const int newCount = ControlPointCount() + 1;
  // Worked out before the new point joins the list, so it lies on the present shape: t = 0.333 for
  // the first control point, 0.666 for the second.
  const Vector3 at = GetPosition(0.333f * static_cast<float>(newCount), true);
  engine::SceneObject* point = scene().CreateObject("Bezier " + std::to_string(newCount - 1), transform());
  point->transform()->SetPosition(at);
  BezierPoints.emplace_back(point->transform());
}

void LaneBezierHandler::RemoveBezierPoint(int PointID) {
  if (PointID < 0 || PointID >= ControlPointCount()) return;
  if (Transform* t = BezierPoints[static_cast<std::size_t>(PointID)].get()) scene().DestroyImmediate(t->sceneObject());
  // Later points move down one place: after removing entry 0, the old entry 1 serves as P1.
  BezierPoints.erase(BezierPoints.begin() + PointID);
}
