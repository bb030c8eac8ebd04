// The streets of both maps as drawn: every patch of road and pavement is drawn once. Two
// surfaces over each other a few centimetres apart fight for the same pixels in the distance,
// which reads as saw-toothed pavement edges along any road seen at a slant.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "game/content/Maps.h"
#include "tests/support/GameFixture.h"

namespace zindle::test {
namespace {

// The upward faces of a mesh (its quads facing the sky) as rectangles in plan, x by z.
struct Patch {
  float x0, z0, x1, z1, y;
};

std::vector<Patch> UpwardFaces(const engine::Mesh& mesh) {
  std::vector<Patch> out;
  const auto& v = mesh.vertices();
  const auto& n = mesh.normals();
  for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
    if (n[i].y < 0.99f) continue;
    Patch p{v[i].x, v[i].z, v[i].x, v[i].z, v[i].y};
    for (std::size_t k = i + 1; k < i + 4; ++k) {
      p.x0 = std::min(p.x0, v[k].x);
      p.x1 = std::max(p.x1, v[k].x);
      p.z0 = std::min(p.z0, v[k].z);
      p.z1 = std::max(p.z1, v[k].z);
    }
    out.push_back(p);
  }
  return out;
}

int Covering(const std::vector<Patch>& patches, float x, float z) {
  int n = 0;
  for (const Patch& p : patches) n += x > p.x0 && x < p.x1 && z > p.z0 && z < p.z1;
  return n;
}

class Roads : public GameFixture {
 protected:
  std::vector<Patch> Build(bool coast) {
    engine::SceneObject* map = nullptr;
    GameFixture::Build([&](engine::Scene& s) {
      map = s.CreateObject("Map");
      if (coast) content::BuildCoastMap(s, map);
      else content::BuildCityMap(s, map);
    });
    engine::Transform* roads = map->transform()->Find("Roads");
    if (!roads) return {};
    return UpwardFaces(*roads->sceneObject()->GetComponent<engine::MeshFilter>()->sharedMesh);
  }
};

// No two patches of the streets overlap in plan.
TEST_F(Roads, EveryPatchOfStreetIsDrawnOnce) {
  for (bool coast : {false, true}) {
    const std::vector<Patch> patches = Build(coast);
    ASSERT_FALSE(patches.empty());
    int overlaps = 0;
    for (std::size_t a = 0; a < patches.size(); ++a)
      for (std::size_t b = a + 1; b < patches.size(); ++b) {
        const Patch &p = patches[a], &q = patches[b];
        const float w = std::min(p.x1, q.x1) - std::max(p.x0, q.x0), d = std::min(p.z1, q.z1) - std::max(p.z0, q.z0);
        if (w > 1e-3f && d > 1e-3f && ++overlaps <= 3)
          ADD_FAILURE() << (coast ? "coast" : "city") << ": patches at y " << p.y << " and " << q.y << " overlap over "
                        << w << " x " << d << " m around (" << std::max(p.x0, q.x0) << ", " << std::max(p.z0, q.z0) << ")";
      }
    EXPECT_EQ(overlaps, 0) << (coast ? "coast" : "city");
  }
}

// Crossings and plain stretches are covered without holes: road, pavement and the pavement's
// corners around a crossing, each exactly once.
TEST_F(Roads, CrossingsAndStretchesHaveNoHoles) {
  struct Probe {
    bool coast;
    const char* what;
    float x, z;      // centre of the square looked at, map-local m
    float half;      // half its side: the road's half width and the pavement
  };
  const Probe probes[] = {
      {false, "city crossing in the middle", 0, 0, 8},
      {false, "city crossing at a corner of the grid", 300, -300, 8},
      {false, "city main street between crossings", 0, 50, 8},
      {true, "coast high street and lane", 0, 110, 7},
      {true, "coast shore road and lane", 120, -220, 7},
      {true, "coast shore road between lanes", 120, 55, 7},
  };
  for (bool coast : {false, true}) {
    const std::vector<Patch> patches = Build(coast);
    for (const Probe& p : probes) {
      if (p.coast != coast) continue;
      int holes = 0, doubles = 0;
      // Points a quarter metre off the half-metre grid, so none lies on a patch's edge.
      for (float dx = -p.half + 0.25f; dx < p.half; dx += 0.5f)
        for (float dz = -p.half + 0.25f; dz < p.half; dz += 0.5f) {
          const int n = Covering(patches, p.x + dx, p.z + dz);
          holes += n == 0;
          doubles += n > 1;
        }
      EXPECT_EQ(holes, 0) << p.what;
      EXPECT_EQ(doubles, 0) << p.what;
    }
  }
}

}  // namespace
}  // namespace zindle::test
