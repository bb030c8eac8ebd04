#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "engine/render/gl/GLUiPass.h"

namespace {

// More large pictures than one texture holds: each keeps a place of its own on a later page
// instead of borrowing the first picture's, and a name seen before is found where it went.
TEST(SpriteSheet, AFullTextureStartsAnotherPage) {
  engine::gl::SpriteSheet sheet;
  std::set<std::tuple<int, int, int>> places;
  const int count = 30;
  for (int i = 0; i < count; ++i) {
    const auto& e = sheet.Get("popup" + std::to_string(i), 512, 416);
    EXPECT_EQ(e.w, 512);
    EXPECT_EQ(e.h, 416);
    EXPECT_TRUE(places.emplace(e.page, e.x, e.y).second) << "picture " << i << " shares a place";
  }
  EXPECT_GT(sheet.pages(), 1);
  const auto& star = sheet.Get("star", 96, 96);
  EXPECT_TRUE(places.emplace(star.page, star.x, star.y).second) << "the star is drawn from another picture";
  const auto& again = sheet.Get("popup3", 512, 416);
  EXPECT_EQ(places.count({again.page, again.x, again.y}), 1u);
  EXPECT_EQ(sheet.pictures(), count + 1);
}

}  // namespace
