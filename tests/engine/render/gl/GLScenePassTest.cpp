// The 3D view of the GL renderer: what it leaves out, and what its cheaper programs must still do.
#include "engine/render/gl/GLScenePass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/GLStaticBatches.h"
#include "tests/engine/render/gl/RendererFixture.h"

namespace {

using namespace zindle::test;
using engine::Color;
using engine::Vector3;

// A camera at the origin looking along +z (60 degrees high, 640 x 360), 100 m deep; layer 9
// is cut at 20 m and layer 12 is off its culling mask.
class ScenePassTest : public RendererTest {
 public:
  engine::Camera* AddCamera(engine::Scene& scene) {
    engine::SceneObject* eye = scene.CreateObject("Eye");
    eye->SetTag("MainCamera");
    camera = eye->AddComponent<engine::Camera>();
    camera->backgroundColor = Color::black;
    camera->farClipPlane = 100;
    camera->layerCullDistances[9] = 20;
    camera->cullingMask = ~(1 << 12);
    engine::SceneObject* sun = scene.CreateObject("Sun");
    auto* light = sun->AddComponent<engine::Light>();
    light->type = engine::LightType::Directional;  // shining along +z, onto the faces we see
    return camera;
  }

  engine::SceneObject* Cube(engine::Scene& scene, Vector3 at, int layer, const engine::MaterialPtr& material) {
    engine::SceneObject* o = engine::CreatePrimitive(scene, engine::PrimitiveType::Cube);
    o->transform()->SetPosition(at);
    o->SetLayer(layer);
    o->GetComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
    return o;
  }

  // The picture at the screen point of `world`.
  Rgb Seen(const engine::RgbaImage& image, Vector3 world) const {
    Vector3 s = camera->WorldToScreenPoint(world);
    return MeanAround(image, static_cast<int>(s.x), static_cast<int>(360 - s.y), 1);
  }

  engine::Camera* camera = nullptr;
};

struct CullCase {
  const char* what;
  Vector3 at;      // centre of a unit cube, m
  int layer;
  bool spherical;  // cull distances measured straight rather than along the view axis
  bool drawn;
};

const CullCase kCullCases[] = {
    {"in the middle of the view", {0, 0, 10}, 0, false, true},
    {"just inside the left edge", {-10.4f, 0, 10}, 0, false, true},
    {"left of the view", {-11.5f, 0, 10}, 0, false, false},
    {"right of the view", {11.5f, 0, 10}, 0, false, false},
    {"above the view", {0, 7.5f, 10}, 0, false, false},
    {"below the view", {0, -7.5f, 10}, 0, false, false},
    {"behind the camera", {0, 0, -5}, 0, false, false},
    {"past the far plane", {20, 5, 102}, 0, false, false},
    {"within its layer's distance", {-3, 1, 15}, 9, false, true},
    {"past its layer's distance", {3, 1, 25}, 9, false, false},
    // 18 m along the view but 20.6 m away: kept on the view axis, cut when measured straight.
    {"off to the side, measured along the view", {10, 0, 18}, 9, false, true},
    {"off to the side, measured straight", {10, 0, 18}, 9, true, false},
    {"on a layer off the culling mask", {-3, -1, 10}, 12, false, false},
};

// Each case alone: the renderer is drawn or left out, and where it would be seen the picture
// shows it or the background.
TEST_F(ScenePassTest, CullingLeavesOutWhatIsOutsideTheViewOrPastItsLayersDistance) {
  std::vector<engine::SceneObject*> cubes;
  auto white = std::make_shared<engine::Material>();
  runtime.Build([&](engine::Scene& scene) {
    AddCamera(scene);
    for (const CullCase& c : kCullCases) cubes.push_back(Cube(scene, c.at, c.layer, white));
  });
  for (std::size_t i = 0; i < std::size(kCullCases); ++i) {
    const CullCase& c = kCullCases[i];
    for (std::size_t k = 0; k < cubes.size(); ++k) cubes[k]->SetActive(k == i);
    camera->layerCullSpherical = c.spherical;
    engine::RgbaImage image = Capture();
    EXPECT_EQ(renderer->stats().renderersDrawn, c.drawn ? 1 : 0) << c.what;
    EXPECT_EQ(renderer->stats().renderersCulled, c.drawn ? 0 : 1) << c.what;
    Vector3 s = camera->WorldToScreenPoint(c.at - Vector3(0, 0, 0.5f));
    const bool onScreen = s.z > 0 && s.x >= 1 && s.x < 639 && s.y >= 1 && s.y < 359;
    if (onScreen) {
      Rgb p = Seen(image, c.at - Vector3(0, 0, 0.5f));
      EXPECT_EQ(p.r > 100, c.drawn) << c.what << " reads " << p.r << "," << p.g << "," << p.b;
    }
  }
}

// The same cases all at once, in static batches: first settled under a view that shows nearly
// all of them, then seen through the usual one, a batch draws only the renderers it shows.
TEST_F(ScenePassTest, CullingHoldsForRenderersDrawnThroughStaticBatches) {
  auto white = std::make_shared<engine::Material>();
  runtime.Build([&](engine::Scene& scene) {
    AddCamera(scene);
    for (const CullCase& c : kCullCases)
      if (!c.spherical) Cube(scene, c.at, c.layer, white);
  });
  camera->fieldOfView = 170;
  camera->farClipPlane = 200;
  camera->layerCullDistances[9] = 0;
  camera->cullingMask = -1;
  for (int i = 0; i <= engine::gl::StaticBatches::kSettleFrames; ++i) Capture();
  const int joined = renderer->stats().renderersBatched;
  EXPECT_EQ(joined, static_cast<int>(std::size(kCullCases)) - 2) << "all but the one behind the camera";

  camera->fieldOfView = 60;
  camera->farClipPlane = 100;
  camera->layerCullDistances[9] = 20;
  camera->cullingMask = ~(1 << 12);
  engine::RgbaImage image = Capture();
  int shown = 0;
  for (const CullCase& c : kCullCases) shown += !c.spherical && c.drawn;
  EXPECT_EQ(renderer->stats().renderersDrawn, shown);
  EXPECT_EQ(renderer->stats().renderersBatched, shown);
  EXPECT_EQ(renderer->stats().renderersCulled, joined + 1 - shown);
  for (const CullCase& c : kCullCases) {
    Vector3 face = c.at - Vector3(0, 0, 0.5f);
    Vector3 s = camera->WorldToScreenPoint(face);
    if (c.spherical || s.z <= 0 || s.x < 1 || s.x >= 639 || s.y < 1 || s.y >= 359) continue;
    Rgb p = Seen(image, face);
    EXPECT_EQ(p.r > 100, c.drawn) << c.what << " reads " << p.r << "," << p.g << "," << p.b;
  }
}

// An opaque material over a texture with clear texels still shows the background through them,
// and a surface whose vertex colours are all clear is not drawn at all.
TEST_F(ScenePassTest, ClearTexelsAndVertexColoursOfOpaqueSurfacesStillShowWhatIsBehind) {
  runtime.Build([&](engine::Scene& scene) {
    AddCamera(scene);
    auto half = std::make_shared<engine::Texture2D>(2, 1);
    half->filterMode = engine::FilterMode::Point;
    half->SetPixel(0, 0, Color(1, 1, 1, 1));
    half->SetPixel(1, 0, Color(1, 1, 1, 0));
    half->Apply();
    auto cutout = std::make_shared<engine::Material>();
    cutout->mainTexture = half;
    Cube(scene, {-1.5f, 0, 6}, 0, cutout);
    auto mesh = engine::Mesh::CreatePrimitive(engine::PrimitiveType::Cube);
    mesh->SetColors(std::vector<Color>(mesh->vertices().size(), Color(1, 1, 1, 0)));
    engine::SceneObject* clear = Cube(scene, {1.5f, 0, 6}, 0, std::make_shared<engine::Material>());
    clear->GetComponent<engine::MeshFilter>()->sharedMesh = mesh;
  });
  engine::RgbaImage image = Capture();
  // On the cube's near face the texture's u runs upwards: the lower half is opaque.
  Rgb lower = Seen(image, {-1.5f, -0.25f, 5.5f}), upper = Seen(image, {-1.5f, 0.25f, 5.5f});
  EXPECT_GT(lower.r, 100) << "opaque texels";
  EXPECT_LT(upper.r, 10) << "clear texels";
  Rgb clear = Seen(image, {1.5f, 0, 5.5f});
  EXPECT_LT(clear.r, 10) << "clear vertex colours";
}

// The haze over the last part of the view reaches a far surface and leaves a near one alone.
TEST_F(ScenePassTest, DistanceHazeTintsFarSurfacesOnly) {
  const Color sky(0.2f, 0.4f, 0.8f, 1);
  runtime.Build([&](engine::Scene& scene) {
    AddCamera(scene)->backgroundColor = sky;
    auto red = std::make_shared<engine::Material>();
    red->color = Color(1, 0, 0, 1);
    Cube(scene, {-2, 0, 8}, 0, red);
    // Past 60 % of the 100 m view the haze starts; at 90 m it is three quarters in.
    Cube(scene, {0, 0, 90}, 0, red)->transform()->SetLocalScale({20, 20, 1});
  });
  engine::RgbaImage image = Capture();
  Rgb nearFace = Seen(image, {-2, 0, 7.5f}), farFace = Seen(image, {2, 0, 89.5f});
  EXPECT_LT(nearFace.b, 5) << "near: no haze";
  EXPECT_GT(farFace.b, 120) << "far: mostly haze";
  EXPECT_LT(farFace.r, nearFace.r - 100);
}

}  // namespace
