/*
 * Checks a mesh from its raw arrays up to the scene: built-in shapes, recalculated normals and
 * bounds, refusal of bad arrays, and the filter and renderer that carry a mesh on an object. Most
 * tests work on a bare mesh, and only the last needs a scene from the fixture. The triangle checks
 * share one winding rule: corners run clockwise as seen from the front.
 */
#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::Mesh;
using engine::PrimitiveType;
using engine::Vector3;

TEST(MeshTest, PrimitivesHaveTheirSizeAndFaceOutward) {
  struct Case {
    PrimitiveType type;
    Vector3 size;
  } cases[] = {
      {PrimitiveType::Cube, {1, 1, 1}},     {PrimitiveType::Sphere, {1, 1, 1}},
      {PrimitiveType::Capsule, {1, 2, 1}},  {PrimitiveType::Cylinder, {1, 2, 1}},
      {PrimitiveType::Plane, {10, 0, 10}},  {PrimitiveType::Quad, {1, 1, 0}},
  };
  for (const auto& c : cases) {
    auto mesh = Mesh::CreatePrimitive(c.type);
    SCOPED_TRACE(mesh->name);
    EXPECT_NEAR(mesh->bounds().size().x, c.size.x, 1e-3f);
    EXPECT_NEAR(mesh->bounds().size().y, c.size.y, 1e-3f);
    EXPECT_NEAR(mesh->bounds().size().z, c.size.z, 1e-3f);
    // Fatal checks, since the loop below indexes the normals with vertex indices, and an empty
    // triangle list would let it pass without testing anything.
    ASSERT_EQ(mesh->normals().size(), mesh->vertices().size());
    ASSERT_EQ(mesh->uv().size(), mesh->vertices().size());
    ASSERT_FALSE(mesh->triangles().empty());
    const auto& v = mesh->vertices();
    const auto& t = mesh->triangles();
    for (size_t i = 0; i < t.size(); i += 3) {
      // The corner order sets the sign of the cross product: (0,0,0), (0,1,0), (1,0,0) gives
      // (0,0,-1). A reversed or zero-area triangle fails, as its dot product is not above zero.
      Vector3 face = Vector3::Cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
      Vector3 normal = mesh->normals()[t[i]] + mesh->normals()[t[i + 1]] + mesh->normals()[t[i + 2]];
      ASSERT_GT(Vector3::Dot(face, normal), 0) << "triangle " << i / 3;
    }
  }
  // 6 faces of 4 vertices make 24, and 6 faces of 2 triangles make 36 indices.
  EXPECT_EQ(Mesh::CreatePrimitive(PrimitiveType::Cube)->vertexCount(), 24);
  EXPECT_EQ(Mesh::CreatePrimitive(PrimitiveType::Cube)->triangles().size(), 36u);
  // The quad faces the default camera, which looks along +z.
  EXPECT_EQ(Mesh::CreatePrimitive(PrimitiveType::Quad)->normals()[0], Vector3(0, 0, -1));
}

TEST(MeshTest, RecalculatedNormalsAndBoundsFollowEditedVertices) {
  Mesh mesh;
  mesh.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}});
  ASSERT_TRUE(mesh.SetTriangles({0, 1, 2, 2, 1, 3}));
  mesh.RecalculateNormals();
  mesh.RecalculateBounds();
  for (const auto& n : mesh.normals()) EXPECT_EQ(n, Vector3(0, 0, -1));
  EXPECT_EQ(mesh.bounds().center, Vector3(0.5f, 0.5f, 0));

  // A vertex pulled back (a dent) tilts the normals that share it.
  auto vertices = mesh.vertices();
  // Vertex 3 belongs only to the second triangle, whose cross product becomes (1, 1, -1), so its
  // normal's x is about 0.58.
  vertices[3] = {1, 1, 1};
  mesh.SetVertices(vertices);
  mesh.RecalculateNormals();
  mesh.RecalculateBounds();
  EXPECT_GT(mesh.normals()[3].x, 0.1f);
  EXPECT_EQ(mesh.bounds().max(), Vector3(1, 1, 1));
}

TEST(MeshTest, InvalidArraysAreRefused) {
  zindle::test::LogCapture log;
  Mesh mesh;
  mesh.name = "m";
  mesh.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
  // With three vertices the highest index is 2, so 3 is one too far; the next two calls try an
  // incomplete triangle and a negative index.
  EXPECT_FALSE(mesh.SetTriangles({0, 1, 3}));
  EXPECT_FALSE(mesh.SetTriangles({0, 1}));
  EXPECT_FALSE(mesh.SetTriangles({0, -1, 2}));
  EXPECT_TRUE(mesh.triangles().empty());
  EXPECT_FALSE(mesh.SetNormals({{0, 0, 1}}));
  EXPECT_TRUE(mesh.SetNormals({}));
  EXPECT_TRUE(log.Contains("out of range"));
}

class MeshObjectTest : public zindle::test::SceneFixture {};

TEST_F(MeshObjectTest, FilterCopiesOnWriteAndRendererBoundsAreInWorldSpace) {
  engine::SceneObject* a = nullptr;
  Build([&](engine::Scene& s) { a = engine::CreatePrimitive(s, PrimitiveType::Cube, "box"); });
  a->transform()->SetPosition({10, 0, 0});
  a->transform()->SetLocalScale({2, 2, 2});
  auto* renderer = a->GetComponent<engine::MeshRenderer>();
  EXPECT_EQ(renderer->bounds().center, Vector3(10, 0, 0));
  EXPECT_EQ(renderer->bounds().size(), Vector3(2, 2, 2));

  auto* copy = scene().Instantiate(a);
  auto* filterA = a->GetComponent<engine::MeshFilter>();
  auto* filterB = copy->GetComponent<engine::MeshFilter>();
  EXPECT_EQ(filterA->sharedMesh, filterB->sharedMesh);
  // Asking for mesh() gives the copy a mesh of its own, so emptying it leaves the original's 24
  // vertices alone.
  auto own = filterB->mesh();
  EXPECT_NE(own, filterA->sharedMesh);
  own->SetVertices({});
  EXPECT_EQ(filterA->sharedMesh->vertexCount(), 24);
}

}  // namespace
