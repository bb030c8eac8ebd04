/*
 * Checks material sharing, named material properties, texture addressing and PNG loading, and the
 * space in which line points are given. Renderer tests build their objects in a scene, while
 * materials and textures are used on their own. Materials and textures are held by shared
 * pointers, so a change through one holder shows in the others unless a renderer has made its own
 * instance.
 */
#include "engine/render/Material.h"

#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/formats/Png.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::Color;
using engine::Material;

class RendererTest : public zindle::test::SceneFixture {};

TEST_F(RendererTest, MaterialIsAnInstanceAndSharedMaterialIsShared) {
  auto shared = std::make_shared<Material>();
  shared->name = "Paint";
  engine::MeshRenderer* a = nullptr;
  engine::MeshRenderer* b = nullptr;
  Build([&](engine::Scene& s) {
    a = s.CreateObject("a")->AddComponent<engine::MeshRenderer>();
    b = s.CreateObject("b")->AddComponent<engine::MeshRenderer>();
  });
  a->SetSharedMaterial(shared);
  b->SetSharedMaterial(shared);
  // The first call to material() gives this renderer its own copy, so painting it red leaves the
  // shared one white. Edits through sharedMaterial() do reach the other holders.
  auto own = a->material();
  own->color = Color::red;
  EXPECT_EQ(own->name, "Paint (Instance)");
  EXPECT_EQ(a->material(), own);  // made once
  EXPECT_EQ(shared->color, Color::white);
  EXPECT_EQ(b->sharedMaterial(), shared);
  b->sharedMaterial()->SetAlpha(0.5f);
  EXPECT_EQ(shared->color.a, 0.5f);
  EXPECT_EQ(a->shadowCastingMode, engine::ShadowCastingMode::On);
}

TEST(MaterialTest, NamedPropertiesMapToTheMainFields) {
  Material m;
  m.SetColor("_Color", Color::green);
  EXPECT_EQ(m.color, Color::green);
  m.SetTextureOffset("_MainTex", {0, 0.25f});
  EXPECT_EQ(m.mainTextureOffset, engine::Vector2(0, 0.25f));
  m.SetFloat("_Glossiness", 0.3f);
  EXPECT_EQ(m.GetFloat("_Glossiness"), 0.3f);
  // A name that was never set is reported as absent.
  EXPECT_FALSE(m.HasProperty("_Bump"));
  auto tex = std::make_shared<engine::Texture2D>(2, 2);
  m.SetTexture("_MainTex", tex);
  EXPECT_EQ(m.mainTexture, tex);
}

TEST(TextureTest, PixelsWrapAndPngLoadsBottomRowFirst) {
  engine::Texture2D tex(2, 2);
  tex.SetPixel32(1, 0, engine::Color32(255, 0, 0, 255));
  // Repeat wraps by the size: (3, 2) on a 2 x 2 texture is (1, 0), the red pixel. Clamp below
  // takes (5, -1) to the same one.
  EXPECT_EQ(tex.GetPixel32(3, 2).r, 255);  // repeat
  tex.wrapMode = engine::TextureWrapMode::Clamp;
  EXPECT_EQ(tex.GetPixel32(5, -1).r, 255);
  tex.SetPixel32(9, 9, engine::Color32(1, 1, 1, 1));  // ignored

  engine::RgbaImage image{1, 2, {0, 0, 255, 255, /* top */ 0, 255, 0, 255 /* bottom */}};
  auto png = engine::EncodePng(image);
  ASSERT_TRUE(png.IsOk());
  engine::Texture2D loaded(1, 1);
  ASSERT_TRUE(loaded.LoadImage(png.Value()));
  EXPECT_EQ(loaded.height(), 2);
  // The image lists its top row first, but texture row 0 is the bottom, so green comes first and
  // blue second.
  EXPECT_EQ(loaded.GetPixel32(0, 0).g, 255);
  EXPECT_EQ(loaded.GetPixel32(0, 1).b, 255);
  std::vector<std::uint8_t> junk{1, 2, 3};
  // A failed load must leave the earlier picture in place.
  EXPECT_FALSE(loaded.LoadImage(junk));
  EXPECT_EQ(loaded.height(), 2);
}

TEST_F(RendererTest, LinePointsInLocalOrWorldSpace) {
  engine::LineRenderer* line = nullptr;
  Build([&](engine::Scene& s) { line = s.CreateObject("rope")->AddComponent<engine::LineRenderer>(); });
  line->SetPositionCount(2);
  line->SetPosition(1, {0, 0, 4});
  // A count of 2 allows indices 0 and 1, so this is logged rather than stored.
  line->SetPosition(2, {9, 9, 9});
  EXPECT_TRUE(log.Contains("out of range"));
  line->transform()->SetPosition({1, 0, 0});
  EXPECT_EQ(line->WorldPositions()[1], engine::Vector3(0, 0, 4));
  line->useWorldSpace = false;
  // Read as local, the same point is shifted by the object's position.
  EXPECT_EQ(line->WorldPositions()[1], engine::Vector3(1, 0, 4));
}

}  // namespace
