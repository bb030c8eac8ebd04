/*
 * Builds navigation meshes from small road-like triangle meshes and checks paths, nearest points
 * and nearest edges on them. Each test lays out geometry with RoadMesh, passes it to
 * NavMeshData::Build with the shared Settings, and queries the result directly; the last test goes
 * through the static NavMesh calls instead. Expected positions carry tolerances because the mesh
 * is made from cells and its border is pulled in from the road edge by the agent radius.
 */
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/nav/NavMesh.h"
#include "tests/support/LogCapture.h"

using namespace engine;

namespace zindle::test {
namespace {

/// Road surfaces as flat rectangles, split into 5 m squares like a road mesh.
struct RoadMesh {
  std::vector<Vector3> vertices;
  std::vector<int> triangles;

  // Appends a rectangle, so repeated calls build up one mesh. Each square gets four vertices of
  // its own, which means neighbouring squares meet by position and not by shared indices. Rect(0,
  // 0, 10, 60) adds 2 * 12 = 24 squares, or 96 vertices and 48 triangles.
  void Rect(float x0, float z0, float x1, float z1, float y = 0.0f) {
    const float step = 5.0f;
    // The small margin keeps float error in x from adding a sliver square at the far edge.
    for (float x = x0; x < x1 - 1e-3f; x += step)
      for (float z = z0; z < z1 - 1e-3f; z += step) {
        // The last square is cut off at the edge when the side is not a multiple of 5.
        const float xe = std::min(x + step, x1), ze = std::min(z + step, z1);
        // Must be read before the insert, while the size is still the index of the first new
        // vertex.
        const int base = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), {{x, y, z}, {xe, y, z}, {xe, y, ze}, {x, y, ze}});
        // This winding makes the cross product of each triangle's edges point up, so the road
        // faces upwards.
        triangles.insert(triangles.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
      }
  }
};

// Fields not set here keep their defaults, among them the agent radius that the edge margins below
// depend on.
NavMeshBuildSettings Settings() {
  NavMeshBuildSettings s;
  s.cellSize = 0.5f;
  s.cellHeight = 0.2f;
  return s;
}

TEST(NavMeshTest, PathAroundACornerIsCompleteAndStartsAtTheStart) {
  RoadMesh road;
  road.Rect(0, 0, 10, 60);    // north
  road.Rect(10, 50, 70, 60);  // then east
  auto nav = NavMeshData::Build(road.vertices, road.triangles, Settings());
  ASSERT_TRUE(nav);
  NavMeshPath path;
  ASSERT_TRUE(nav->CalculatePath(Vector3(5, 0, 5), Vector3(65, 0, 55), NavMesh::AllAreas, path));
  EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
  // Start and end alone would be two corners. The straight line between them leaves the road, so
  // at least one more is needed where the path bends around the inside of the turn.
  ASSERT_GE(path.corners().size(), 3u) << "turns the corner";
  EXPECT_NEAR((path.corners().front() - Vector3(5, 0, 5)).magnitude(), 0.0f, 0.3f);
  EXPECT_NEAR((path.corners().back() - Vector3(65, 0, 55)).magnitude(), 0.0f, 0.3f);
  for (const Vector3& c : path.corners()) EXPECT_NEAR(c.y, 0.0f, 0.3f);
}

TEST(NavMeshTest, GapInTheRoadGivesAPartialPathToItsEdge) {
  RoadMesh road;
  road.Rect(0, 0, 10, 40);
  road.Rect(0, 45, 10, 85);
  auto nav = NavMeshData::Build(road.vertices, road.triangles, Settings());
  ASSERT_TRUE(nav);
  NavMeshPath path;
  // The call still returns true for a partial path, so a caller has to read the status to learn
  // whether the goal was reached.
  EXPECT_TRUE(nav->CalculatePath(Vector3(5, 0, 5), Vector3(5, 0, 80), NavMesh::AllAreas, path));
  EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial);
  ASSERT_FALSE(path.corners().empty());
  EXPECT_NEAR(path.corners().front().z, 5.0f, 0.3f);
  // The first strip ends at z 40, less the margin and up to a cell of rounding, hence the wider
  // tolerance.
  EXPECT_NEAR(path.corners().back().z, 40.0f, 1.0f) << "as close as the first strip gets";
}

TEST(NavMeshTest, QueriesOffTheMeshFindNothing) {
  RoadMesh road;
  road.Rect(0, 0, 10, 40);
  auto nav = NavMeshData::Build(road.vertices, road.triangles, Settings());
  ASSERT_TRUE(nav);
  NavMeshPath path;
  struct Case {
    Vector3 from, to;
  };
  // Each case spoils one end of the path and keeps the other on the road, so both ends are known
  // to be checked. NaN needs its own case because ordinary range comparisons with it are false.
  const Case cases[] = {
      {{500, 0, 500}, {5, 0, 5}},          // start far away
      {{5, 0, 5}, {5, 0, -300}},           // end far away
      {{5, 50, 5}, {5, 0, 30}},            // start high above the road
      {{std::nanf(""), 0, 0}, {5, 0, 5}},  // not a number
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(nav->CalculatePath(c.from, c.to, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.corners().empty());
  }
  NavMeshHit hit;
  EXPECT_FALSE(nav->SamplePosition(Vector3(500, 0, 500), hit, 10.0f, NavMesh::AllAreas));
  EXPECT_FALSE(hit.hit);
  EXPECT_FALSE(nav->FindClosestEdge(Vector3(-500, 0, 0), hit, NavMesh::AllAreas));
  // The point lies on the road, so only the empty area mask can make this fail.
  EXPECT_FALSE(nav->SamplePosition(Vector3(5, 0, 5), hit, 10.0f, 0)) << "no area in the mask";
}

TEST(NavMeshTest, SampleAndClosestEdge) {
  RoadMesh road;
  road.Rect(0, 0, 10, 40);
  auto nav = NavMeshData::Build(road.vertices, road.triangles, Settings());
  ASSERT_TRUE(nav);
  NavMeshHit hit;
  // The point floats 1 m above the road, so the distance is the height. The later query from 5 m
  // up is outside the same 2 m radius.
  ASSERT_TRUE(nav->SamplePosition(Vector3(5, 1, 20), hit, 2.0f, NavMesh::AllAreas));
  EXPECT_NEAR(hit.position.y, 0.0f, 0.25f);
  EXPECT_NEAR(hit.distance, 1.0f, 0.25f);
  EXPECT_FALSE(nav->SamplePosition(Vector3(5, 5, 20), hit, 2.0f, NavMesh::AllAreas)) << "beyond the radius";
  // Beside the road: snapped onto it, inside the agent radius margin.
  ASSERT_TRUE(nav->SamplePosition(Vector3(13, 0, 20), hit, 5.0f, NavMesh::AllAreas));
  EXPECT_NEAR(hit.position.x, 9.5f, 0.6f);

  // The road's left edge is at x 0 and the mesh border at about 0.5, which leaves 1.5 m from x 2.
  ASSERT_TRUE(nav->FindClosestEdge(Vector3(2, 0, 20), hit, NavMesh::AllAreas));
  EXPECT_NEAR(hit.position.x, 0.5f, 0.6f) << "the left edge, eroded by the agent radius";
  EXPECT_NEAR(hit.distance, 1.5f, 0.6f);
  EXPECT_GT(hit.normal.x, 0.9f) << "pointing back into the road";
}

TEST(NavMeshTest, ClosestEdgeOfAWideSquareIsFarAway) {
  // 1,200 m across: the nearest edge is 600 m from the middle.
  const std::vector<Vector3> v = {{0, 0, 0}, {1200, 0, 0}, {1200, 0, 1200}, {0, 0, 1200}};
  const std::vector<int> t = {0, 2, 1, 0, 3, 2};
  NavMeshBuildSettings s = Settings();
  // Coarse cells keep the build small: 300 per side instead of 2,400. The 8 m tolerances below are
  // two of these cells.
  s.cellSize = 4.0f;
  auto nav = NavMeshData::Build(v, t, s);
  ASSERT_TRUE(nav);
  NavMeshHit hit;
  // The query sits 10 m south of the middle so that one edge is clearly nearest: 590 m to the
  // south against 600 m to the sides and 610 m to the north.
  ASSERT_TRUE(nav->FindClosestEdge(Vector3(600, 0, 590), hit, NavMesh::AllAreas));
  EXPECT_NEAR(hit.distance, 590.0f, 8.0f) << "the south edge";
  EXPECT_NEAR(hit.position.z, 0.0f, 8.0f);
  EXPECT_NEAR(hit.position.x, 600.0f, 8.0f);
}

TEST(NavMeshTest, LargeAreaIsTiledAndPathsCrossTiles) {
  RoadMesh road;
  road.Rect(0, 0, 10, 200);
  road.Rect(10, 190, 200, 200);
  NavMeshBuildSettings s = Settings();
  s.tileSize = 32;  // 16 m tiles
  auto nav = NavMeshData::Build(road.vertices, road.triangles, s);
  ASSERT_TRUE(nav);
  // Each road is 200 m long, which is 12.5 tiles of 16 m, so even one of them spans more than ten
  // tiles.
  EXPECT_GT(nav->tileCount(), 10);
  NavMeshPath path;
  ASSERT_TRUE(nav->CalculatePath(Vector3(5, 0, 2), Vector3(198, 0, 195), NavMesh::AllAreas, path));
  EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
}

TEST(NavMeshTest, SteepAndDegenerateInputs) {
  // Declared before the first Build so that it is in place for all three failures, which are
  // counted at the end.
  LogCapture log;
  RoadMesh wall;
  // A vertical wall is not walkable at a 45 degree limit.
  wall.vertices = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  wall.triangles = {0, 1, 2, 0, 2, 3};
  EXPECT_EQ(NavMeshData::Build(wall.vertices, wall.triangles, Settings()), nullptr);
  // Index 5 points past the two vertices given, and must be rejected before it is used to read
  // one.
  EXPECT_EQ(NavMeshData::Build({{0, 0, 0}, {1, 0, 0}}, {0, 1, 5}, Settings()), nullptr);
  NavMeshBuildSettings bad = Settings();
  bad.cellSize = 0;
  RoadMesh road;
  road.Rect(0, 0, 10, 10);
  EXPECT_EQ(NavMeshData::Build(road.vertices, road.triangles, bad), nullptr);
  EXPECT_EQ(log.Count("nothing built"), 3);
}

// The static calls answer only from data that has been added. The same point finds nothing, then a
// hit once the mesh is in; the same path query succeeds and then fails after the meshes are
// removed.
TEST(NavMeshTest, RuntimeNavigationAnswersForItsMeshes) {
  Runtime runtime;
  NavMeshHit hit;
  NavMeshPath path;
  EXPECT_FALSE(NavMesh::SamplePosition(Vector3(5, 0, 5), hit, 5.0f, NavMesh::AllAreas)) << "no mesh yet";
  RoadMesh road;
  road.Rect(0, 0, 10, 40);
  NavMesh::AddNavMeshData(NavMeshData::Build(road.vertices, road.triangles, Settings()));
  EXPECT_TRUE(NavMesh::SamplePosition(Vector3(5, 0, 5), hit, 5.0f, NavMesh::AllAreas));
  EXPECT_TRUE(NavMesh::CalculatePath(Vector3(5, 0, 5), Vector3(5, 0, 35), NavMesh::AllAreas, path));
  EXPECT_TRUE(NavMesh::FindClosestEdge(Vector3(5, 0, 5), hit, NavMesh::AllAreas));
  NavMesh::RemoveAllNavMeshData();
  EXPECT_FALSE(NavMesh::CalculatePath(Vector3(5, 0, 5), Vector3(5, 0, 35), NavMesh::AllAreas, path));
}

}  // namespace
}  // namespace zindle::test
