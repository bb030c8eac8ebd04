// Static batches: renderers that hold still are drawn together, and look as they did apart.
#include "engine/render/gl/GLStaticBatches.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/render/gl/RendererFixture.h"

namespace {

using namespace zindle::test;
using engine::Color;
using engine::Vector3;

constexpr int kSettle = engine::gl::StaticBatches::kSettleFrames;

// The yard sits in the middle of one cell of the batches' grid.
Vector3 Yard(float x, float y, float z) {
  const float mid = engine::gl::StaticBatches::kCellSize * 0.5f;
  return {x + mid, y, z + mid};
}

// Pixels whose colour differs between two pictures of the same size by more than `tolerance`.
int DifferingPixels(const engine::RgbaImage& a, const engine::RgbaImage& b, int tolerance = 0) {
  int n = 0;
  for (int y = 0; y < static_cast<int>(a.height); ++y)
    for (int x = 0; x < static_cast<int>(a.width); ++x) n += !Near(PixelAt(a, x, y), PixelAt(b, x, y), tolerance);
  return n;
}

// A small yard seen from above and behind: a lawn, a row of brick cubes (one turned and
// stretched) and a stretched brick ball, two cubes under a checked texture, lit by the sun and
// a lamp.
class StaticBatchTest : public RendererTest {
 public:
  void SetUp() override {
    RendererTest::SetUp();
    runtime.Build([&](engine::Scene& scene) {
      engine::SceneObject* eye = scene.CreateObject("Eye");
      eye->SetTag("MainCamera");
      camera = eye->AddComponent<engine::Camera>();
      camera->backgroundColor = Color(0.5f, 0.7f, 0.9f, 1);
      eye->transform()->SetPosition(Yard(0, 7, -9));
      eye->transform()->LookAt(Yard(0, 0, 4));
      engine::SceneObject* sun = scene.CreateObject("Sun");
      sun->transform()->SetEulerAngles({50, 30, 0});
      auto* light = sun->AddComponent<engine::Light>();
      light->type = engine::LightType::Directional;
      engine::SceneObject* lamp = scene.CreateObject("Lamp");
      lamp->transform()->SetPosition(Yard(2, 3, 2));
      auto* point = lamp->AddComponent<engine::Light>();
      point->range = 8;

      auto lawn = std::make_shared<engine::Material>();
      lawn->color = Color(0.3f, 0.6f, 0.25f, 1);
      Add(scene, engine::PrimitiveType::Plane, lawn, Yard(0, 0, 4))->transform()->SetLocalScale({2, 1, 2});
      auto brick = std::make_shared<engine::Material>();
      brick->color = Color(0.75f, 0.35f, 0.3f, 1);
      for (int i = 0; i < 5; ++i)
        bricks.push_back(Add(scene, engine::PrimitiveType::Cube, brick, Yard(-6.0f + 3 * i, 0.5f, 6)));
      bricks[2]->transform()->SetEulerAngles({0, 30, 0});
      bricks[2]->transform()->SetLocalScale({1, 2, 0.5f});
      // Its normals lean: only the inverse transpose carries them right.
      engine::SceneObject* ball = Add(scene, engine::PrimitiveType::Sphere, brick, Yard(0, 1.2f, 3));
      ball->transform()->SetEulerAngles({0, 40, 20});
      ball->transform()->SetLocalScale({2.5f, 1, 1});
      auto checks = std::make_shared<engine::Texture2D>(4, 4);
      checks->filterMode = engine::FilterMode::Point;
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) checks->SetPixel(x, y, (x + y) % 2 ? Color::white : Color(0.2f, 0.2f, 0.8f, 1));
      checks->Apply();
      auto checked = std::make_shared<engine::Material>();
      checked->mainTexture = checks;
      Add(scene, engine::PrimitiveType::Cube, checked, Yard(-2, 1, 1))->transform()->SetLocalScale({2, 2, 2});
      Add(scene, engine::PrimitiveType::Cube, checked, Yard(2.5f, 1, 1))->transform()->SetLocalScale({2, 2, 2});
    });
  }

  engine::SceneObject* Add(engine::Scene& scene, engine::PrimitiveType type, const engine::MaterialPtr& material,
                           Vector3 at) {
    engine::SceneObject* o = engine::CreatePrimitive(scene, type);
    o->transform()->SetPosition(at);
    o->GetComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
    return o;
  }

  // Draws until the renderers have held still long enough to be batched.
  engine::RgbaImage Settle() {
    engine::RgbaImage image;
    for (int i = 0; i <= kSettle; ++i) image = Capture();
    return image;
  }

  Rgb Seen(const engine::RgbaImage& image, Vector3 world) const {
    Vector3 s = camera->WorldToScreenPoint(world);
    return MeanAround(image, static_cast<int>(s.x), static_cast<int>(360 - s.y), 1);
  }

  engine::Camera* camera = nullptr;
  std::vector<engine::SceneObject*> bricks;
};

TEST_F(StaticBatchTest, ABatchedGroupDrawsAsItsPartsDid) {
  engine::RgbaImage apart = Capture();
  ASSERT_EQ(renderer->stats().renderersBatched, 0) << "nothing has held still yet";
  const int callsApart = renderer->stats().drawCalls;
  engine::RgbaImage together = Settle();
  EXPECT_EQ(renderer->stats().renderersBatched, 9);
  EXPECT_EQ(renderer->stats().batchDraws, 3) << "lawn, bricks, checks: one cell each";
  EXPECT_EQ(renderer->stats().drawCalls, callsApart - 6);
  // World-space vertices are worked out on the CPU rather than the GPU: at most a rounding
  // step on a few edge pixels.
  EXPECT_LE(DifferingPixels(apart, together, 1), 20);
  EXPECT_LE(DifferingPixels(apart, together, 2), 0) << "beyond rounding";
}

// A batched renderer that moves leaves the batch and is drawn where it now is; one that is
// switched off or destroyed is left out of its batch's draw, and the rest of the batch still
// draws.
TEST_F(StaticBatchTest, RenderersThatMoveOrSwitchOffLeaveTheirBatch) {
  auto brickish = [](Rgb p) { return p.r > p.g + 40 && p.r > p.b + 40; };
  auto face = [&](engine::SceneObject* o) { return o->transform()->position() - Vector3(0, 0, 0.5f); };
  engine::RgbaImage settled = Settle();
  const Vector3 was = face(bricks[0]), other = face(bricks[3]);
  ASSERT_TRUE(brickish(Seen(settled, was)));
  ASSERT_TRUE(brickish(Seen(settled, other)));

  bricks[0]->transform()->SetPosition(Yard(-6, 0.5f, 9));
  engine::RgbaImage moved = Capture();
  EXPECT_EQ(renderer->stats().renderersBatched, 8);
  EXPECT_FALSE(brickish(Seen(moved, was))) << "no brick left where it was";
  EXPECT_TRUE(brickish(Seen(moved, face(bricks[0])))) << "the brick where it went";

  bricks[3]->SetActive(false);
  engine::RgbaImage off = Capture();
  EXPECT_EQ(renderer->stats().renderersBatched, 7);
  EXPECT_FALSE(brickish(Seen(off, other))) << "the switched-off brick";
  EXPECT_TRUE(brickish(Seen(off, face(bricks[4])))) << "its neighbour in the batch";

  // Back in place and switched on again, the picture is the settled one once more.
  bricks[0]->transform()->SetPosition(Yard(-6, 0.5f, 6));
  bricks[3]->SetActive(true);
  EXPECT_LE(DifferingPixels(Settle(), settled, 1), 20);

  // A destroyed one is gone from the next frame on.
  const Vector3 last = face(bricks[4]);
  runtime.scene().DestroyImmediate(bricks[4]);
  EXPECT_FALSE(brickish(Seen(Capture(), last)));
}

// Across the tidy-up that forgets destroyed renderers and rebuilds chunks without them, the
// batches keep drawing what is left, and take in new renderers in the freed places.
TEST_F(StaticBatchTest, BatchesStayRightAcrossTheirTidyUp) {
  engine::RgbaImage settled = Settle();
  std::vector<Vector3> places;
  for (engine::SceneObject* b : bricks) places.push_back(b->transform()->position());
  for (std::size_t i = 0; i < bricks.size(); i += 2) runtime.scene().DestroyImmediate(bricks[i]);
  for (int i = 0; i < engine::gl::StaticBatches::kSweepFrames; ++i) Capture();
  EXPECT_EQ(renderer->stats().renderersBatched, 9 - 3);
  auto brick = std::make_shared<engine::Material>();
  brick->color = Color(0.75f, 0.35f, 0.3f, 1);
  runtime.Build([&](engine::Scene& scene) {
    for (std::size_t i = 0; i < places.size(); i += 2) {
      engine::SceneObject* o = Add(scene, engine::PrimitiveType::Cube, brick, places[i]);
      if (i == 2) {
        o->transform()->SetEulerAngles({0, 30, 0});
        o->transform()->SetLocalScale({1, 2, 0.5f});
      }
    }
  });
  EXPECT_LE(DifferingPixels(Settle(), settled, 1), 20) << "the same picture, from new renderers";
  EXPECT_EQ(renderer->stats().renderersBatched, 9);
}

}  // namespace
