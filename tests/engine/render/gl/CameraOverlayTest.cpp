#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "tests/engine/render/gl/RendererFixture.h"

namespace {

using namespace zindle::test;
using engine::Color;

// A second camera of a higher depth draws its own view over its part of the picture; one of a
// lower depth, or a disabled one, draws nothing.
TEST_F(RendererTest, ACameraInFrontOfTheMainOneDrawsOverItsRect) {
  engine::Camera* inset = nullptr;
  engine::Camera* behind = nullptr;
  runtime.Build([&](engine::Scene& scene) {
    engine::SceneObject* eye = scene.CreateObject("Eye");
    eye->SetTag("MainCamera");
    eye->AddComponent<engine::Camera>()->backgroundColor = Color::black;
    auto* light = scene.CreateObject("Sun")->AddComponent<engine::Light>();
    light->type = engine::LightType::Directional;
    // A red cube ahead of the main camera, a green one far off to the side for the inset.
    engine::SceneObject* red = engine::CreatePrimitive(scene, engine::PrimitiveType::Cube);
    red->transform()->SetPosition({0, 0, 3});
    red->transform()->SetLocalScale({4, 4, 1});
    red->GetComponent<engine::MeshRenderer>()->material()->color = Color(1, 0, 0, 1);
    engine::SceneObject* green = engine::CreatePrimitive(scene, engine::PrimitiveType::Cube);
    green->transform()->SetPosition({100, 0, 3});
    green->transform()->SetLocalScale({4, 4, 1});
    green->GetComponent<engine::MeshRenderer>()->material()->color = Color(0, 1, 0, 1);

    engine::SceneObject* second = scene.CreateObject("Inset");
    second->transform()->SetPosition({100, 0, 0});
    inset = second->AddComponent<engine::Camera>();
    inset->rect = {0, 0.5f, 0.5f, 0.5f};  // the top-left quarter
    inset->depth = 1;
    inset->backgroundColor = Color(0, 0, 1, 1);
    engine::SceneObject* third = scene.CreateObject("Behind");
    third->transform()->SetPosition({100, 0, 0});
    behind = third->AddComponent<engine::Camera>();
    behind->rect = {0.5f, 0, 0.5f, 0.5f};  // the bottom-right quarter
    behind->depth = -1;
  });
  runtime.Frame(1.0 / 60);
  engine::RgbaImage image = Capture();
  Rgb topLeft = At(image, -320, 180), bottomRight = At(image, 320, -180), centre = At(image, 0, 0);
  EXPECT_GT(topLeft.g, 100) << "the inset sees the green cube";
  EXPECT_LT(topLeft.r, 60);
  EXPECT_GT(bottomRight.r, 100) << "a camera behind the main one draws nothing";
  EXPECT_GT(centre.r, 100);

  inset->SetEnabled(false);
  image = Capture();
  topLeft = At(image, -320, 180);
  EXPECT_GT(topLeft.r, 100) << "a disabled inset draws nothing";
}

}  // namespace
