#pragma once
// An RGBA8 image. Pixel (0, 0) is the bottom-left corner. A shared asset (held by shared_ptr).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/Color.h"

namespace engine {

enum class TextureWrapMode { Repeat, Clamp };
enum class FilterMode { Point, Bilinear, Trilinear };

class Texture2D {
 public:
  /// A transparent-black texture; sizes are limited to 1..8192 (out-of-range sizes are clamped
  /// with a warning).
  Texture2D(int width, int height);

  std::string name;
  TextureWrapMode wrapMode = TextureWrapMode::Repeat;
  FilterMode filterMode = FilterMode::Bilinear;

  int width() const { return m_width; }
  int height() const { return m_height; }

  /// Out-of-range coordinates follow the wrap mode.
  Color32 GetPixel32(int x, int y) const;
  Color GetPixel(int x, int y) const;
  /// Out-of-range coordinates are ignored.
  void SetPixel(int x, int y, Color color);
  void SetPixel32(int x, int y, Color32 color);
  /// Every pixel, row by row from the bottom; false when the count does not match.
  bool SetPixels32(const std::vector<Color32>& pixels);
  const std::vector<Color32>& GetPixels32() const { return m_pixels; }
  /// Marks the pixels changed so the renderer uploads them again.
  void Apply() { ++m_version; }
  std::uint32_t version() const { return m_version; }

  /// Replaces size and pixels from PNG data; false (texture unchanged) when it does not decode.
  bool LoadImage(std::span<const std::uint8_t> png);

 private:
  int Wrap(int v, int size) const;

  int m_width;
  int m_height;
  std::vector<Color32> m_pixels;
  std::uint32_t m_version = 1;
};

using Texture2DPtr = std::shared_ptr<Texture2D>;

}  // namespace engine
