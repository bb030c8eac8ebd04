/*
 * Keeps an image in memory as one array of 32-bit pixels, bottom row first, with wrapped reads,
 * bounds-checked writes and replacement of the whole image. Writes touch just this array. The
 * version counter tells the GL texture cache that its copy is out of date; LoadImage raises it,
 * while after SetPixel32 or SetPixels32 the caller has to call Apply.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/formats/Png.h"

namespace engine {

namespace {
constexpr int kMaxSize = 8192;

int ClampSize(int v) {
  if (v >= 1 && v <= kMaxSize) return v;
  Log::Warning("render", "Texture2D size " + std::to_string(v) + " out of range");
  return std::clamp(v, 1, kMaxSize);
}
}  // namespace

Texture2D::Texture2D(int width, int height)
    : m_width(ClampSize(width)), m_height(ClampSize(height)),
      m_pixels(static_cast<size_t>(m_width) * m_height, Color32(0, 0, 0, 0)) {}

// In C++ the remainder takes the sign of the dividend, hence the shift: with size 4, v = -1 gives
// -1 and then 3, the last pixel.
int Texture2D::Wrap(int v, int size) const {
  if (wrapMode == TextureWrapMode::Clamp) return std::clamp(v, 0, size - 1);
  int m = v % size;
  return m < 0 ? m + size : m;
}

Color32 Texture2D::GetPixel32(int x, int y) const {
  return m_pixels[static_cast<size_t>(Wrap(y, m_height)) * m_width + Wrap(x, m_width)];
}

Color Texture2D::GetPixel(int x, int y) const { return static_cast<Color>(GetPixel32(x, y)); }

void Texture2D::SetPixel32(int x, int y, Color32 color) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  m_pixels[static_cast<size_t>(y) * m_width + x] = color;
}

void Texture2D::SetPixel(int x, int y, Color color) { SetPixel32(x, y, static_cast<Color32>(color)); }

bool Texture2D::SetPixels32(const std::vector<Color32>& pixels) {
  if (pixels.size() != m_pixels.size()) return false;
  m_pixels = pixels;
  return true;
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> png) {
  // The limit passed is an area, which cannot bound one side: 16384 x 4096 covers as much as 8192
  // x 8192. The sides are therefore checked separately below, before any member changes.
  auto decoded = DecodePng(png, static_cast<std::uint64_t>(kMaxSize) * kMaxSize);
  if (!decoded.IsOk()) {
    Log::Warning("render", name + ": image not loaded: " + decoded.Error());
    return false;
  }
  const RgbaImage& image = decoded.Value();
  if (image.width == 0 || image.height == 0 || image.width > kMaxSize || image.height > kMaxSize)
    return false;
  m_width = static_cast<int>(image.width);
  m_height = static_cast<int>(image.height);
  m_pixels.assign(static_cast<size_t>(m_width) * m_height, Color32());
  // PNG rows run top to bottom; ours bottom to top.
  for (int y = 0; y < m_height; ++y) {
    // With a height of 4, our row 0 is read from PNG row 3.
    const std::uint8_t* row = image.pixels.data() + static_cast<size_t>(m_height - 1 - y) * m_width * 4;
    for (int x = 0; x < m_width; ++x)
      m_pixels[static_cast<size_t>(y) * m_width + x] =
          Color32(row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]);
  }
  Apply();
  return true;
}

}  // namespace engine
