/*
 * Checks that a sprite's name decides which shape is drawn, and that the drawn pixels fit that
 * shape at a few telling points. SpriteShapeFor maps a name to a shape, DrawSpriteArt turns a name
 * and a size into RGBA bytes, and HasSpriteArt tells a name with a picture from one that gets the
 * fallback. Pixels are read straight from the buffer, four bytes each, row after row, so an index
 * must use the width the picture was drawn with.
 */
#include "engine/render/gl/SpriteArt.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>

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
  // Byte 3 of a pixel is its alpha: (16, 16) is at (16 * 32 + 16) * 4 + 3 = 2115. The 32 is the
  // row width and has to follow the size given to DrawSpriteArt.
  auto alpha = [&](int x, int y) { return px[(static_cast<std::size_t>(y) * 32 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(16, 16), 255);
  EXPECT_EQ(px[(16 * 32 + 16) * 4], 255);
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(31, 31), 0);
  // A panel fills its edges but rounds its corners.
  auto panel = engine::DrawSpriteArt("button", 64, 64);
  // Pixel (1, 32) is halfway along the side and one pixel in, so it must be opaque already; index
  // 3 is the alpha of the corner pixel (0, 0).
  EXPECT_EQ(panel[(32 * 64 + 1) * 4 + 3], 255);
  EXPECT_EQ(panel[3], 0);
}

}  // namespace

namespace {

// The game's icons each get a picture of their own: not blank, not a filled square, transparent
// at the corners; names without one are told apart from those with one.
TEST(SpriteArt, GameIconsHavePicturesOfTheirOwn) {
  struct Case {
    const char* name;
    engine::SpriteShape shape;
  };
  const Case cases[] = {
      {"icon_bike1", engine::SpriteShape::Bike},       {"icon_car2", engine::SpriteShape::Car},
      {"icon_firetruck", engine::SpriteShape::Truck},  {"touch_handbrake", engine::SpriteShape::Handbrake},
      {"OpenMouthFace", engine::SpriteShape::Face},    {"camera", engine::SpriteShape::Camera},
      {"marker", engine::SpriteShape::Marker},         {"touch_arrow_up", engine::SpriteShape::Arrow},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::SpriteShapeFor(c.name), c.shape) << c.name;
    EXPECT_TRUE(engine::HasSpriteArt(c.name)) << c.name;
    const int n = 64;
    auto px = engine::DrawSpriteArt(c.name, n, n);
    auto alpha = [&](int x, int y) { return px[(static_cast<std::size_t>(y) * n + x) * 4 + 3]; };
    int covered = 0;
    // Counts the pixels that are more than half opaque, so soft edges do not blur the result. Of
    // 4096 pixels, the bounds below accept 328 to 3071.
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) covered += alpha(x, y) > 128;
    const double share = covered / double(n * n);
    EXPECT_GT(share, 0.08) << c.name << ": nearly blank";
    EXPECT_LT(share, 0.75) << c.name << ": nearly a filled square";
    for (auto [x, y] : {std::pair{0, 0}, std::pair{n - 1, 0}, std::pair{0, n - 1}, std::pair{n - 1, n - 1}})
      EXPECT_EQ(alpha(x, y), 0) << c.name << " corner " << x << "," << y;
  }
  // "button" has the panel as its own shape, so the shape alone cannot tell it from the fallback.
  // A known prefix is not enough either: "icon_car2" has a picture, "icon_unknown" has none.
  for (const char* named : {"button", "popup", "white", "knob", "slider_track", "joystick_base", "text_panel"})
    EXPECT_TRUE(engine::HasSpriteArt(named)) << named;
  for (const char* bare : {"banner", "touch_LeanForward", "icon_unknown"})
    EXPECT_FALSE(engine::HasSpriteArt(bare)) << bare << " falls back to the plain panel";
}

}  // namespace
