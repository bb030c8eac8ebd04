// libFuzzer target: PNG decoding of arbitrary bytes (promo images and animation frames come from
// downloads). A decoded image must have the pixels its size says and survive re-encoding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/formats/Png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A small pixel cap keeps each run fast; the cap itself is what is being exercised.
  auto image = engine::DecodePng(std::span<const uint8_t>(data, size), 1u << 20);
  if (!image) return 0;
  const engine::RgbaImage& img = image.Value();
  if (img.pixels.size() != size_t(img.width) * img.height * 4) std::abort();
  auto png = engine::EncodePng(img);
  if (!png) std::abort();
  auto back = engine::DecodePng(png.Value(), 1u << 20);
  if (!back || back.Value().pixels != img.pixels) std::abort();
  return 0;
}
