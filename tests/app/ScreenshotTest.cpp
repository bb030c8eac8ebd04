#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/app/AppTestSupport.h"

namespace {

using namespace zindle::test;

// Menu buttons: 260 x 70 units at y = 120, 30, -60 in the virtual screen (centre origin, y up).
struct Region {
  const char* what;
  float vx, vy;  // virtual-screen point
  bool button;   // inside a button (light panel) or on the world behind
};
const Region kMenuRegions[] = {
    {"City button", 0, 120, true},
    {"Coast button", 0, 30, true},
    {"Controls button", 0, -60, true},
    {"gap between the first two buttons", 0, 75, false},
    {"left of the buttons", -200, 120, false},
    {"right of the buttons", 440, 30, false},
};

void ExpectMenu(const engine::RgbaImage& image, int width, int height) {
  ASSERT_EQ(image.width, static_cast<std::uint32_t>(width));
  ASSERT_EQ(image.height, static_cast<std::uint32_t>(height));
  const float scale = static_cast<float>(height) / 720.0f;
  for (const Region& r : kMenuRegions) {
    int x = static_cast<int>(width / 2 + r.vx * scale), y = static_cast<int>(height / 2 - r.vy * scale);
    // Buttons are blue panels; their white captions sit in the middle.
    const int half = static_cast<int>(30 * scale);
    Rgb c = MeanAround(image, x - static_cast<int>(110 * scale), y, 1);
    bool blue = c.r < 90 && c.b > 150 && c.b > c.g + 60;  // button blue, not sky blue
    EXPECT_EQ(blue, r.button) << r.what << " at " << x << "," << y << " reads " << c.r << "," << c.g << "," << c.b;
    int white = 0;
    for (int dy = -half / 2; dy <= half / 2; ++dy)
      for (int dx = -2 * half; dx <= 2 * half; ++dx) {
        Rgb p = PixelAt(image, x + dx, y + dy);
        // Anti-aliased white text over the blue: far lighter than the button in red and green.
        white += p.r > 160 && p.g > 170 && p.b > 200;
      }
    if (r.button) {
      EXPECT_GT(white, 8) << r.what << ": no caption";
    }
  }
  // The world behind the menu: sky at the top of the picture.
  Rgb sky = MeanAround(image, width / 2, 3, 2);
  EXPECT_TRUE(Near(sky, {135, 189, 237}, 12)) << sky.r << "," << sky.g << "," << sky.b;
}

bool HaveXvfb() { return RunCommand("command -v xvfb-run >/dev/null 2>&1") == 0; }

// xvfb-run with its server-number search starting at a number of this process's own, so
// runs started together by other test programs do not race for the same display.
std::string Xvfb() {
  return "xvfb-run -a -n " + std::to_string(100 + ::getpid() % 800) + " -s '-screen 0 1280x720x24' ";
}

TEST(Screenshot, MenuInAWindowUnderXvfb) {
  const std::string bin = ProgramPath();
  ASSERT_FALSE(bin.empty()) << "ZINDLE_BINARY is not set";
  ASSERT_TRUE(HaveXvfb()) << "xvfb-run is missing: install xvfb and xauth (scripts/packages.txt)";
  std::string dir = FreshDir("zindle_shot_window");
  SeedReturningPlayer(dir);
  std::string png = dir + "/menu.png";
  ASSERT_EQ(RunCommand(Xvfb() + bin + " --frames 120 --screenshot " + png +
                " --data-dir " + dir + " 2>/dev/null"),
            0);
  EXPECT_NE(ReadFile(dir + "/zindle.log").find("app: window 1280x720"), std::string::npos);
  ExpectMenu(LoadPng(png), 1280, 720);
}

// A new player's first frame in a window: the consent screen's dark popup with its white title
// and two blue buttons with yellow captions, over the world.
TEST(Screenshot, FirstStartShowsTheConsentScreenInAWindowUnderXvfb) {
  const std::string bin = ProgramPath();
  ASSERT_FALSE(bin.empty()) << "ZINDLE_BINARY is not set";
  ASSERT_TRUE(HaveXvfb()) << "xvfb-run is missing: install xvfb and xauth (scripts/packages.txt)";
  std::string dir = FreshDir("zindle_shot_first_start");
  std::string png = dir + "/consent.png";
  ASSERT_EQ(RunCommand(Xvfb() + bin + " --frames 120 --screenshot " + png +
                " --data-dir " + dir + " 2>/dev/null"),
            0);
  const std::string log = ReadFile(dir + "/zindle.log");
  EXPECT_NE(log.find("app: window 1280x720"), std::string::npos);
  EXPECT_NE(log.find("app: screen GDPR"), std::string::npos);
  engine::RgbaImage image = LoadPng(png);
  ASSERT_EQ(image.width, 1280u);
  ASSERT_EQ(image.height, 720u);
  // Pixels of a virtual-screen point and counts of pixels in a box around it; the window is
  // 1280 x 720, one pixel per unit.
  auto at = [&](float vx, float vy) { return MeanAround(image, static_cast<int>(640 + vx), static_cast<int>(360 - vy), 2); };
  auto count = [&](float vx, float vy, int halfW, int halfH, auto test) {
    int n = 0;
    for (int dy = -halfH; dy <= halfH; ++dy)
      for (int dx = -halfW; dx <= halfW; ++dx)
        n += test(PixelAt(image, static_cast<int>(640 + vx) + dx, static_cast<int>(360 - vy) + dy));
    return n;
  };
  auto blue = [](Rgb c) { return c.r < 90 && c.b > 150 && c.b > c.g + 60; };
  auto white = [](Rgb p) { return p.r > 220 && p.g > 220 && p.b > 220; };
  auto yellow = [](Rgb p) { return p.r > 200 && p.g > 200 && p.b < 100; };

  Rgb popup = at(-400, 100);
  EXPECT_TRUE(popup.r < 80 && popup.g < 90 && popup.b < 110) << "popup " << popup.r << "," << popup.g << "," << popup.b;
  EXPECT_GT(count(0, 260, 90, 10, white), 30) << "title";
  for (float x : {-170.0f, 170.0f}) {
    Rgb button = at(x - 110, -240);
    EXPECT_TRUE(blue(button)) << "button at " << x << " reads " << button.r << "," << button.g << "," << button.b;
    EXPECT_GT(count(x, -230, 100, 8, yellow), 20) << "caption of the button at " << x;
  }
  EXPECT_FALSE(blue(at(0, -240))) << "between the buttons";
  Rgb sky = MeanAround(image, 640, 3, 2);
  EXPECT_TRUE(Near(sky, {135, 189, 237}, 12)) << sky.r << "," << sky.g << "," << sky.b;
}

// Headless, the same picture comes from an offscreen target, scaled to the size asked for.
TEST(Screenshot, HeadlessMenuScaledToTheTarget) {
  const std::string bin = ProgramPath();
  ASSERT_FALSE(bin.empty()) << "ZINDLE_BINARY is not set";
  std::string dir = FreshDir("zindle_shot_headless");
  SeedReturningPlayer(dir);
  std::string png = dir + "/menu.png";
  ASSERT_EQ(RunCommand(bin + " --headless --frames 10 --width 640 --height 360 --screenshot " + png + " --data-dir " + dir +
                " 2>/dev/null"),
            0);
  ExpectMenu(LoadPng(png), 640, 360);
}

}  // namespace
