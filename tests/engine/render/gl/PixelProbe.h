#pragma once
// Pixels of rendered pictures, for tests that look at what a player would see: one pixel, the
// mean of a small square, colour tolerance and the share of an image that passes a test.

#include <cstdint>
#include <cstdlib>

#include "engine/formats/Png.h"

namespace zindle::test {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

/// The pixel at (x, y), rows from the top; black outside the image.
inline Rgb PixelAt(const engine::RgbaImage& image, int x, int y) {
  if (x < 0 || y < 0 || x >= static_cast<int>(image.width) || y >= static_cast<int>(image.height)) return {};
  const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
  return {p[0], p[1], p[2]};
}

/// Mean colour of the square of side 2 * half + 1 around (x, y), rows from the top.
inline Rgb MeanAround(const engine::RgbaImage& image, int x, int y, int half = 3) {
  long r = 0, g = 0, b = 0, n = 0;
  for (int dy = -half; dy <= half; ++dy)
    for (int dx = -half; dx <= half; ++dx) {
      Rgb p = PixelAt(image, x + dx, y + dy);
      r += p.r;
      g += p.g;
      b += p.b;
      ++n;
    }
  return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

inline bool Near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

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
