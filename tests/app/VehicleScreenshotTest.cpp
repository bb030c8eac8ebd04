// Entering each map in the desktop program under Xvfb: the spawned vehicle stands in front of
// the camera, its paint filling the middle of the picture, above the road.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "game/content/Vehicles.h"
#include "tests/app/AppTestSupport.h"

namespace {

using namespace zindle::test;

bool HaveXvfb() { return RunCommand("command -v xvfb-run >/dev/null 2>&1") == 0; }

std::string Xvfb() {
  return "xvfb-run -a -n " + std::to_string(100 + ::getpid() % 800) + " -s '-screen 0 1280x720x24' ";
}

// Pixels of the vehicle's paint: the same hue, lit or shaded, and not the paler sky.
bool LooksPainted(const Rgb& p, const engine::Color& paint) {
  const float r = paint.r * 255, g = paint.g * 255, b = paint.b * 255;
  // Compare the colour's direction, not its brightness.
  const float len = std::sqrt(r * r + g * g + b * b), plen = std::sqrt(float(p.r * p.r + p.g * p.g + p.b * p.b));
  if (plen < 40) return false;
  const float cosine = (r * p.r + g * p.g + b * p.b) / (len * plen);
  return cosine > 0.985f;
}

TEST(VehicleScreenshot, EachMapShowsTheSpawnedVehicleInFrontOfTheCamera) {
  const std::string bin = ProgramPath();
  ASSERT_FALSE(bin.empty()) << "ZINDLE_BINARY is not set";
  ASSERT_TRUE(HaveXvfb()) << "xvfb-run is missing: install xvfb and xauth (scripts/packages.txt)";
  // The first roster entry: the saved choice of a new player.
  const content::RosterEntry& car = content::Roster()[0];
  for (int map = 1; map <= 2; ++map) {
    SCOPED_TRACE("map " + std::to_string(map));
    std::string dir = FreshDir("zindle_shot_vehicle_map" + std::to_string(map));
    SeedReturningPlayer(dir);
    std::string png = dir + "/map.png";
    // A small window: the picture is software-rendered, and its size does not change what it shows.
    ASSERT_EQ(RunCommand(Xvfb() + bin + " --map " + std::to_string(map) + " --width 640 --height 360 --frames 420" +
                         " --screenshot " + png + " --data-dir " + dir + " 2>/dev/null"),
              0);
    const std::string log = ReadFile(dir + "/zindle.log");
    EXPECT_NE(log.find("app: screen Ingame"), std::string::npos);
    engine::RgbaImage image = LoadPng(png);
    ASSERT_EQ(image.width, 640u);
    ASSERT_EQ(image.height, 360u);
    // The middle of the picture, where the follow camera keeps the vehicle.
    int painted = 0, total = 0;
    for (int y = 150; y < 280; ++y)
      for (int x = 220; x < 420; ++x) {
        painted += LooksPainted(PixelAt(image, x, y), car.paint);
        ++total;
      }
    EXPECT_GT(painted, total / 10) << painted << " of " << total << " pixels show the " << car.name << "'s paint";
  }
}

}  // namespace
