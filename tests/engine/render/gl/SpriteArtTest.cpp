#include "engine/render/gl/SpriteArt.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

TEST(SpriteArt, NamesPickShapesAndShapesAreCleanlyCut) {
  struct Case {
    const char* name;
    engine::SpriteShape shape;
  };
  const Case cases[] = {
      {"button", engine::SpriteShape::Panel},        {"Arrow_Left", engine::SpriteShape::Arrow},
      {"icon_close", engine::SpriteShape::Cross},    {"joystick_knob", engine::SpriteShape::Circle},
      {"star_gold", engine::SpriteShape::Star},      {"progress_fill", engine::SpriteShape::Bar},
      {"white", engine::SpriteShape::Square},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::SpriteShapeFor(c.name), c.shape) << c.name;

  // A circle: opaque white in the middle, transparent in the corners.
  auto px = engine::DrawSpriteArt("circle", 32, 32);
  auto alpha = [&](int x, int y) { return px[(static_cast<std::size_t>(y) * 32 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(16, 16), 255);
  EXPECT_EQ(px[(16 * 32 + 16) * 4], 255);
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(31, 31), 0);
  // A panel fills its edges but rounds its corners.
  auto panel = engine::DrawSpriteArt("button", 64, 64);
  EXPECT_EQ(panel[(32 * 64 + 1) * 4 + 3], 255);
  EXPECT_EQ(panel[3], 0);
}

}  // namespace
