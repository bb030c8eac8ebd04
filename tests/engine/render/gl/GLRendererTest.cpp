// The GL renderer drawing scenes and widgets into an offscreen target.
#include "engine/render/gl/GLRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UITexture.h"
#include "tests/engine/render/gl/RendererFixture.h"

namespace {

using namespace zindle::test;
using engine::Color;

// One scene with every kind of 3D drawing, each in its own colour at a known place.
TEST_F(RendererTest, CameraViewDrawsMeshesTexturesLinesParticlesAndCullsByLayer) {
  engine::Camera* camera = nullptr;
  engine::ParticleSystem* particles = nullptr;
  auto cube = [&](engine::Scene& scene, Color color, engine::Vector3 at, int layer) {
    engine::SceneObject* o = engine::CreatePrimitive(scene, engine::PrimitiveType::Cube);
    o->transform()->SetPosition(at);
    o->SetLayer(layer);
    o->GetComponent<engine::MeshRenderer>()->material()->color = color;
    return o;
  };
  runtime.Build([&](engine::Scene& scene) {
    engine::SceneObject* eye = scene.CreateObject("Eye");
    eye->SetTag("MainCamera");
    camera = eye->AddComponent<engine::Camera>();
    camera->backgroundColor = Color::black;
    camera->layerCullDistances[9] = 20;
    engine::SceneObject* sun = scene.CreateObject("Sun");
    sun->transform()->SetEulerAngles({0, 0, 0});  // shining along +z, onto the faces we see
    auto* light = sun->AddComponent<engine::Light>();
    light->type = engine::LightType::Directional;

    cube(scene, Color(1, 0, 0, 1), {-2, 0, 6}, 0);
    // A see-through white pane in front of the top half of the red cube.
    cube(scene, Color(1, 1, 1, 0.5f), {-2, 0.3f, 5.3f}, 0)->transform()->SetLocalScale({0.5f, 0.3f, 0.05f});
    // A cube with a green texture under a white material.
    engine::SceneObject* textured = cube(scene, Color::white, {2, 0, 6}, 0);
    auto texture = std::make_shared<engine::Texture2D>(2, 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) texture->SetPixel(x, y, Color(0, 1, 0, 1));
    texture->Apply();
    textured->GetComponent<engine::MeshRenderer>()->material()->mainTexture = texture;
    // Layer 9 is culled past 20 m: the near blue cube shows, the far one does not.
    cube(scene, Color(0, 0, 1, 1), {0, -1.5f, 15}, 9);
    cube(scene, Color(0, 0, 1, 1), {0, 1.5f, 25}, 9)->transform()->SetLocalScale({3, 3, 3});

    auto* line = scene.CreateObject("Line")->AddComponent<engine::LineRenderer>();
    line->SetPositions({{-3, -2, 8}, {3, -2, 8}});
    line->startWidth = line->endWidth = 0.3f;
    line->startColor = line->endColor = Color(1, 1, 0, 1);

    particles = scene.CreateObject("Sparks")->AddComponent<engine::ParticleSystem>();
    particles->main.playOnAwake = false;
    particles->emission.enabled = false;
  });
  engine::ParticleSystem::EmitParams emit;
  emit.SetPosition({0, 2, 6});
  emit.SetVelocity({0, 0, 0});
  emit.SetStartSize(1.0f);
  emit.SetStartColor(engine::Color32(255, 0, 255, 255));
  emit.SetStartLifetime(10);
  particles->Emit(emit, 1);
  runtime.Frame(1.0 / 60);
  engine::RgbaImage image = Capture();
  auto seen = [&](engine::Vector3 world) {
    engine::Vector3 s = camera->WorldToScreenPoint(world);
    return MeanAround(image, static_cast<int>(s.x), static_cast<int>(360 - s.y), 1);
  };
  auto dominant = [](Rgb p, int r, int g, int b) {
    return (r ? p.r > 120 : p.r < 40) && (g ? p.g > 120 : p.g < 40) && (b ? p.b > 120 : p.b < 40);
  };
  Rgb veiled = seen({-2, 0.3f, 5.27f});
  EXPECT_TRUE(veiled.r > 200 && veiled.g > 90 && veiled.g < 200 && std::abs(veiled.g - veiled.b) < 10)
      << "red behind half-clear white " << veiled.r << "," << veiled.g << "," << veiled.b;
  Rgb red = seen({-2, -0.3f, 5.5f}), green = seen({2, 0, 5.5f}), line = seen({0, -2, 8}), spark = seen({0, 2, 6});
  Rgb nearBlue = seen({0, -1.5f, 14.5f}), farBlue = seen({0, 1.5f, 23.5f});
  EXPECT_TRUE(dominant(red, 1, 0, 0)) << "lit red cube " << red.r << "," << red.g << "," << red.b;
  EXPECT_TRUE(dominant(green, 0, 1, 0)) << "textured cube " << green.r << "," << green.g << "," << green.b;
  EXPECT_TRUE(dominant(line, 1, 1, 0)) << "line " << line.r << "," << line.g << "," << line.b;
  EXPECT_TRUE(dominant(spark, 1, 0, 1)) << "particle " << spark.r << "," << spark.g << "," << spark.b;
  EXPECT_TRUE(dominant(nearBlue, 0, 0, 1)) << "near layer-9 cube " << nearBlue.r << "," << nearBlue.g << "," << nearBlue.b;
  EXPECT_TRUE(Near(farBlue, {0, 0, 0}, 4)) << "far layer-9 cube is culled " << farBlue.r << "," << farBlue.g << ","
                                           << farBlue.b;
}

// A spot light brightens only the part of a wall inside its cone; a point light lights around it.
TEST_F(RendererTest, SpotLightsLightInsideTheirCone) {
  engine::Camera* camera = nullptr;
  engine::Light* lamp = nullptr;
  runtime.Build([&](engine::Scene& scene) {
    engine::SceneObject* eye = scene.CreateObject("Eye");
    eye->SetTag("MainCamera");
    camera = eye->AddComponent<engine::Camera>();
    engine::SceneObject* wall = engine::CreatePrimitive(scene, engine::PrimitiveType::Cube);
    wall->transform()->SetPosition({0, 0, 10});
    wall->transform()->SetLocalScale({30, 30, 0.1f});
    wall->GetComponent<engine::MeshRenderer>()->material()->color = Color(0.5f, 0.5f, 0.5f, 1);
    engine::SceneObject* light = scene.CreateObject("Lamp");
    light->transform()->SetPosition({0, 0, 7});
    lamp = light->AddComponent<engine::Light>();
    lamp->type = engine::LightType::Spot;
    lamp->spotAngle = 30;
    lamp->range = 30;
    lamp->intensity = 3;
  });
  runtime.Frame(1.0 / 60);
  auto brightness = [&](const engine::RgbaImage& image, engine::Vector3 world) {
    engine::Vector3 s = camera->WorldToScreenPoint(world);
    return MeanAround(image, static_cast<int>(s.x), static_cast<int>(360 - s.y), 1).r;
  };
  engine::RgbaImage spot = Capture();
  int inside = brightness(spot, {0, 0, 9.9f}), outside = brightness(spot, {4, 0, 9.9f});
  EXPECT_GT(inside, outside + 60) << inside << " vs " << outside;
  lamp->type = engine::LightType::Point;
  engine::RgbaImage point = Capture();
  EXPECT_GT(brightness(point, {4, 0, 9.9f}), outside + 40) << "a point light reaches past the cone";
}

TEST_F(RendererTest, WidgetsDrawWithColourDepthAlphaAndClipping) {
  runtime.Build([&](engine::Scene& scene) {
    engine::SceneObject* root = scene.CreateObject("UI Root");
    root->AddComponent<engine::UIRoot>();
    // Depth orders the overlap: blue (depth 2) over red (depth 1), whatever the creation order.
    Sprite(root, "white", Color(0, 0, 1, 1), 2, {-300, 0, 0}, 200, 200);
    Sprite(root, "white", Color(1, 0, 0, 1), 1, {-200, 0, 0}, 200, 200);
    // Half alpha over the black-free sky-less background (the clear colour without a camera).
    Sprite(root, "white", Color(1, 1, 1, 0.5f), 0, {100, 200, 0}, 100, 100);
    // A clipping panel shows only its region: the sprite spans x 150..450, the clip 200..400.
    engine::SceneObject* panelObject = scene.CreateObject("Panel", root->transform());
    auto* panel = panelObject->AddComponent<engine::UIPanel>();
    panel->clipping = engine::UIPanel::Clipping::SoftClip;
    panel->baseClipRegion = {300, -200, 200, 100};
    panel->clipSoftness = {0, 0};
    Sprite(panelObject, "white", Color(0, 1, 0, 1), 0, {300, -200, 0}, 300, 80);
    // A texture picture: left half cyan, right half magenta, bottom row first.
    auto picture = std::make_shared<engine::Texture2D>(2, 1);
    picture->filterMode = engine::FilterMode::Point;
    picture->SetPixel(0, 0, Color(0, 1, 1, 1));
    picture->SetPixel(1, 0, Color(1, 0, 1, 1));
    picture->Apply();
    engine::SceneObject* t = scene.CreateObject("Picture", root->transform());
    t->transform()->SetLocalPosition({-400, 250, 0});
    auto* texture = t->AddComponent<engine::UITexture>();
    texture->SetMainTexture(picture);
    texture->SetDimensions(200, 100);
  });
  runtime.Frame(1.0 / 60);
  engine::RgbaImage image = Capture();
  Rgb background = At(image, 0, -330);
  EXPECT_TRUE(Near(At(image, -380, 0), {0, 0, 255}, 8)) << "blue alone";
  EXPECT_TRUE(Near(At(image, -250, 0), {0, 0, 255}, 8)) << "blue over red";
  EXPECT_TRUE(Near(At(image, -130, 0), {255, 0, 0}, 8)) << "red alone";
  Rgb half = At(image, 100, 200);
  Rgb expected{(255 + background.r) / 2, (255 + background.g) / 2, (255 + background.b) / 2};
  EXPECT_TRUE(Near(half, expected, 10)) << half.r << "," << half.g << "," << half.b;
  EXPECT_TRUE(Near(At(image, 300, -200), {0, 255, 0}, 8)) << "inside the clip";
  EXPECT_TRUE(Near(At(image, -450, 250), {0, 255, 255}, 8)) << "texture, left";
  EXPECT_TRUE(Near(At(image, -350, 250), {255, 0, 255}, 8)) << "texture, right";
  EXPECT_TRUE(Near(At(image, 180, -200), background, 8)) << "clipped left";
  EXPECT_TRUE(Near(At(image, 420, -200), background, 8)) << "clipped right";
}

TEST_F(RendererTest, LabelsPrintTheirMarkupColours) {
  runtime.Build([&](engine::Scene& scene) {
    engine::SceneObject* root = scene.CreateObject("UI Root");
    root->AddComponent<engine::UIRoot>();
    Sprite(root, "white", Color::white, 0, {0, 0, 0}, 1000, 200);
    engine::SceneObject* o = scene.CreateObject("Label", root->transform());
    auto* label = o->AddComponent<engine::UILabel>();
    label->SetFont(font);
    label->SetDepth(1);
    label->SetFontSize(80);
    label->SetDimensions(900, 120);
    label->SetText("[FF0000]HHHH[-] [0000FF]HHHH[-]");
  });
  runtime.Frame(1.0 / 60);
  engine::RgbaImage image = Capture();
  // Red ink on the left half of the text, blue on the right, white paper around it.
  auto inkIn = [&](int x0, int x1, auto test) {
    int hits = 0;
    for (int y = 150; y < 210; ++y)
      for (int x = x0; x < x1; ++x) hits += test(PixelAt(image, x, y));
    return hits;
  };
  auto red = [](Rgb p) { return p.r > 200 && p.g < 60 && p.b < 60; };
  auto blue = [](Rgb p) { return p.b > 200 && p.r < 60 && p.g < 60; };
  EXPECT_GT(inkIn(100, 320, red), 200);
  EXPECT_EQ(inkIn(100, 320, blue), 0);
  EXPECT_GT(inkIn(320, 540, blue), 200);
  EXPECT_EQ(inkIn(320, 540, red), 0);
  EXPECT_TRUE(Near(At(image, 0, 85), {255, 255, 255}, 4)) << "paper above the text";
}

// Text drawn far below its baked size keeps its thin strokes wherever it lands on the pixel
// grid: every stem of a line of "i" (under a pixel wide) shows as the line slides.
TEST_F(RendererTest, SmallTextKeepsEveryThinStrokeAsItSlidesAcrossPixels) {
  engine::UILabel* label = nullptr;
  runtime.Build([&](engine::Scene& scene) {
    engine::SceneObject* root = scene.CreateObject("UI Root");
    root->AddComponent<engine::UIRoot>();
    Sprite(root, "white", Color::black, 0, {0, 0, 0}, 1000, 200);
    engine::SceneObject* o = scene.CreateObject("Label", root->transform());
    label = o->AddComponent<engine::UILabel>();
    label->SetFont(font);
    label->SetDepth(1);
    label->SetFontSize(14);
    label->SetDimensions(900, 40);
    label->SetText("i i i i i i i i i i i i i i i i");
  });
  // Steps of a quarter pixel in the 640 x 360 target.
  for (float dx : {0.0f, 0.5f, 1.0f, 1.5f}) {
    label->transform()->SetLocalPosition({dx, 0, 0});
    runtime.Frame(1.0 / 60);
    engine::RgbaImage image = Capture();
    // Columns with ink, counted as runs from left to right across the label's band of rows.
    int stems = 0;
    bool inRun = false;
    for (int x = 200; x < 440; ++x) {
      int brightest = 0;
      for (int y = 160; y < 200; ++y) brightest = std::max(brightest, PixelAt(image, x, y).g);
      stems += brightest > 40 && !inRun;
      inRun = brightest > 40;
    }
    EXPECT_EQ(stems, 16) << "shifted by " << dx;
  }
}

}  // namespace
