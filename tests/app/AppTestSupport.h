#pragma once
// Helpers of the desktop-program tests: run the built program, read what it wrote, and look at
// the pixels of its screenshots.

#include <cstdint>
#include <string>

#include "engine/formats/Png.h"
#include "engine/math/Color.h"

namespace zindle::test {

/// The built program (ZINDLE_BINARY, else the path the build compiled in).
std::string ProgramPath();
/// A fresh empty folder under the test temp dir.
std::string FreshDir(const std::string& name);
/// Runs a shell command; returns its exit status (-1 when it did not exit normally).
int RunCommand(const std::string& command);
std::string ReadFile(const std::string& path);
/// Stores the settings of a player who has answered the ad-consent question, so the game starts
/// on the main menu, in the store file of data folder `dir`.
void SeedReturningPlayer(const std::string& dir);
/// The PNG at `path`, or an empty image.
engine::RgbaImage LoadPng(const std::string& path);

struct Rgb {
  int r = 0, g = 0, b = 0;
};
Rgb PixelAt(const engine::RgbaImage& image, int x, int y);
/// Mean colour of the square of side 2 * half + 1 around (x, y), rows from the top.
Rgb MeanAround(const engine::RgbaImage& image, int x, int y, int half = 3);
bool Near(Rgb a, Rgb b, int tolerance);
/// Share (0..1) of the pixels for which `test` holds.
template <class F>
double Share(const engine::RgbaImage& image, F test) {
  std::uint64_t hits = 0;
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; ++x)
      if (test(PixelAt(image, static_cast<int>(x), static_cast<int>(y)))) ++hits;
  return image.width ? static_cast<double>(hits) / (static_cast<double>(image.width) * image.height) : 0.0;
}

}  // namespace zindle::test
