#pragma once
// A fixture with the GL renderer drawing into a 640 x 360 offscreen target (surfaceless Mesa, no
// display needed), for the tests that look at what it draws.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/platform/GraphicsContext.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/render/gl/TrueTypeFont.h"
#include "engine/ui/UISprite.h"
#include "tests/engine/render/gl/PixelProbe.h"

namespace zindle::test {

/// A runtime with the GL renderer attached, drawing into a 640 x 360 offscreen target.
class RendererTest : public ::testing::Test {
 public:
  void SetUp() override {
    std::string error;
    context = engine::CreateOffscreenContext(640, 360, error);
    ASSERT_TRUE(context) << "no offscreen GL context (Mesa's libgl1-mesa-dri and libegl1): " << error;
    font = engine::TrueTypeFont::LoadDefault(error);
    ASSERT_TRUE(font) << error << " (fonts-dejavu-core)";
    renderer = std::make_shared<engine::GLRenderer>(*context, font);
    ASSERT_TRUE(renderer->ok()) << renderer->error();
    runtime.AddSystem(renderer);
  }

  engine::RgbaImage Capture() {
    renderer->CaptureNextFrame();
    renderer->DrawFrame(runtime, false);
    return renderer->capturedImage();
  }

  // Pixel of a virtual-screen point (1280 x 720 around the centre) in the 640 x 360 target.
  static Rgb At(const engine::RgbaImage& image, float vx, float vy) {
    return MeanAround(image, static_cast<int>(320 + vx * 0.5f), static_cast<int>(180 - vy * 0.5f), 1);
  }

  engine::UISprite* Sprite(engine::SceneObject* parent, const std::string& spriteName, engine::Color color, int depth,
                           engine::Vector3 at, int w, int h) {
    engine::SceneObject* o = runtime.scene().CreateObject(spriteName, parent->transform());
    o->transform()->SetLocalPosition(at);
    auto* s = o->AddComponent<engine::UISprite>();
    s->SetSpriteName(spriteName);
    s->SetColor(color);
    s->SetDepth(depth);
    s->SetDimensions(w, h);
    return s;
  }

  engine::Runtime runtime;
  std::unique_ptr<engine::GraphicsContext> context;
  std::shared_ptr<engine::TrueTypeFont> font;
  std::shared_ptr<engine::GLRenderer> renderer;
};

}  // namespace zindle::test
