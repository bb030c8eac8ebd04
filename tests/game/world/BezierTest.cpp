// Lane curves: points, lengths by the traffic's chord rule, headings and the cached geometry.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "game/world/Bezier.h"
#include "game/world/LaneBezierHandler.h"
#include "tests/support/GameFixture.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

class BezierTest : public zindle::test::GameFixture {
 protected:
  /// A lane along z from the origin to (0, 0, 100) with `controls` control points on the line.
  LaneBezierHandler* Lane(int controls) {
    LaneBezierHandler* curve = nullptr;
    Build([&](engine::Scene& s) {
      engine::SceneObject* start = s.CreateObject("Lane");
      engine::SceneObject* end = s.CreateObject("End", start->transform());
      end->transform()->SetPosition({0, 0, 100});
      curve = start->AddComponent<LaneBezierHandler>();
      curve->IsStartPoint = true;
      curve->EndPoint = end->transform();
      for (int i = 0; i < controls; ++i) {
        engine::SceneObject* point = s.CreateObject("Bezier", start->transform());
        point->transform()->SetPosition({0, 0, 100.0f * static_cast<float>(i + 1) / static_cast<float>(controls + 1)});
        curve->BezierPoints.emplace_back(point->transform());
      }
    });
    return curve;
  }
};

TEST_F(BezierTest, AStraightHundredMetreLaneMeasuresNinetyAtAccuracyTen) {
  // The last stretch, from t = 0.9 to 1, is left out of the sum.
  EXPECT_NEAR(Bezier::GetLength({0, 0, 0}, {0, 0, 100.0f / 3}, {0, 0, 200.0f / 3}, {0, 0, 100}, 10), 90, 1e-3f);
  EXPECT_NEAR(Bezier::GetLength({0, 0, 0}, {0, 0, 50}, {0, 0, 100}, 10), 90, 1e-3f);
  EXPECT_NEAR(Lane(2)->GetLength(10, false), 90, 1e-3f);
  EXPECT_NEAR(Lane(1)->GetLength(10, false), 90, 1e-3f);
  // Without control points the lane is measured as the straight distance.
  EXPECT_NEAR(Lane(0)->GetLength(10, false), 100, 1e-3f);
}

TEST_F(BezierTest, AccuracyOfOneLogsAndMeasuresNothing) {
  EXPECT_EQ(Bezier::GetLength({0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}, 1), 0);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "GetLength accuracy must be higher than 1!"));
  EXPECT_EQ(Bezier::GetLength({0, 0, 0}, {0, 0, 1}, {0, 0, 2}, 0), 0);
}

TEST_F(BezierTest, QuadraticAndCubicPointsAndDerivatives) {
  const Vector3 p0{0, 0, 0}, p1{10, 0, 0}, p2{10, 0, 10}, p3{0, 0, 10};
  EXPECT_EQ(Bezier::GetPoint(p0, p1, p2, 0.5f), Vector3(7.5f, 0, 2.5f));
  EXPECT_EQ(Bezier::GetPoint(p0, p1, p2, 2), p2) << "t is clamped";
  EXPECT_EQ(Bezier::GetFirstDerivative(p0, p1, p2, 0), Vector3(20, 0, 0));
  EXPECT_EQ(Bezier::GetFirstDerivative(p0, p1, p2, 2), Vector3(-20, 0, 40)) << "t is not clamped";
  EXPECT_EQ(Bezier::GetPoint(p0, p1, p2, p3, 0.5f), Vector3(7.5f, 0, 5));
  EXPECT_EQ(Bezier::GetPoint(p0, p1, p2, p3, -1), p0);
  EXPECT_EQ(Bezier::GetFirstDerivative(p0, p1, p2, p3, 0.5f), Vector3(0, 0, 15));
  EXPECT_EQ(Bezier::GetFirstDerivative(p0, p1, p2, p3, 3), Vector3(-30, 0, 0)) << "clamped to t = 1";
}

TEST_F(BezierTest, PositionsAtTheEndsAndBeyond) {
  struct Row {
    int controls;
    float t;
    Vector3 expected;
  };
  const Row rows[] = {
      {0, 0, {0, 0, 0}},      // the start exactly
      {0, 1, {0, 0, 100}},    // the end exactly
      {0, 1.2f, {0, 0, 120}}, // no control points: the straight line runs on past the end
      {2, 0, {0, 0, 0}},
      {2, 1, {0, 0, 100}},
      {2, 1.2f, {0, 0, 100}}, // on the curve t is clamped
  };
  for (const Row& r : rows) {
    LaneBezierHandler* lane = Lane(r.controls);
    EXPECT_EQ(lane->GetPosition(r.t, true), r.expected) << r.controls << " control points at t " << r.t;
  }
  // The straight chord whatever the control points.
  LaneBezierHandler* lane = Lane(2);
  lane->SetPoint(1, {30, 0, 30});
  EXPECT_EQ(lane->GetPosition(0.5f, false), Vector3(0, 0, 50));
  EXPECT_NE(lane->GetPosition(0.5f, true), Vector3(0, 0, 50));
}

TEST_F(BezierTest, HeadingsComeFromTheSixBakedDirections) {
  LaneBezierHandler* lane = Lane(2);
  for (int k = 0; k < 6; ++k) lane->CachedDir[static_cast<std::size_t>(k)] = Quaternion::Euler(0, 10.0f * k, 0);
  struct Row {
    float t;
    int k;
  };
  // t times 5, rounded with halves to even, after clamping to [0, 1].
  const Row rows[] = {{0.1f, 0}, {0.5f, 2}, {0.7f, 4}, {-1, 0}, {0.95f, 5}, {2, 5}};
  for (const Row& r : rows)
    EXPECT_EQ(lane->GetDirection(r.t), lane->CachedDir[static_cast<std::size_t>(r.k)]) << "t " << r.t;
}

TEST_F(BezierTest, CachedGeometryStaysUntilAskedToChange) {
  LaneBezierHandler* lane = Lane(1);
  EXPECT_EQ(lane->GetPoint(1), Vector3(0, 0, 50));
  EXPECT_EQ(lane->GetPoint(2), Vector3::zero) << "one control point: P2 reads zero";
  EXPECT_EQ(lane->GetPosition(0.5f, true), Vector3(0, 0, 50)) << "quadratic through P0, P1, P3";
  const float measured = lane->GetLength(10, false);
  lane->BezierPoints[0]->SetPosition({40, 0, 50});
  lane->UpdateCachedPoints();
  EXPECT_EQ(lane->GetLength(10, false), measured) << "a measured length is kept";
  EXPECT_GT(lane->GetLength(10, true), measured) << "until it is measured again";
  EXPECT_EQ(lane->GetVelocity(0), Vector3(80, 0, 100));
}

}  // namespace
