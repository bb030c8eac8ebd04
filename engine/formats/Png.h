#pragma once
// PNG decode to RGBA8 and encode from RGBA8 (libpng underneath).

#include <cstdint>
#include <span>
#include <vector>

#include "engine/formats/Result.h"

namespace engine {

/// Rows top to bottom, 4 bytes per pixel (R, G, B, A).
struct RgbaImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4 bytes
};

/// Largest image the decoder accepts by default, in pixels (16 megapixels).
constexpr uint64_t kPngDefaultMaxPixels = 16ull * 1024 * 1024;

/// Any PNG colour type and depth, converted to RGBA8. Fails on damaged data
/// and on images above maxPixels.
Result<RgbaImage> DecodePng(std::span<const uint8_t> bytes, uint64_t maxPixels = kPngDefaultMaxPixels);
/// Fails when the pixel buffer does not match the size.
Result<std::vector<uint8_t>> EncodePng(const RgbaImage& image);

}  // namespace engine
