#include "engine/formats/Png.h"

#include <png.h>

#include <string>

namespace engine {

Result<RgbaImage> DecodePng(std::span<const uint8_t> bytes, uint64_t maxPixels) {
  using R = Result<RgbaImage>;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) {
    std::string msg = img.message;
    png_image_free(&img);
    return R::Fail("PNG decode failed: " + msg);
  }
  uint64_t pixels = uint64_t(img.width) * img.height;
  if (img.width == 0 || img.height == 0 || pixels > maxPixels) {
    png_image_free(&img);
    return R::Fail("PNG image of " + std::to_string(img.width) + "x" + std::to_string(img.height) +
                   " is outside the size limit");
  }
  img.format = PNG_FORMAT_RGBA;
  RgbaImage out;
  out.width = img.width;
  out.height = img.height;
  out.pixels.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, out.pixels.data(), 0, nullptr)) {
    std::string msg = img.message;
    png_image_free(&img);
    return R::Fail("PNG decode failed: " + msg);
  }
  png_image_free(&img);
  return R::Ok(std::move(out));
}

Result<std::vector<uint8_t>> EncodePng(const RgbaImage& image) {
  using R = Result<std::vector<uint8_t>>;
  if (image.width == 0 || image.height == 0 ||
      image.pixels.size() != uint64_t(image.width) * image.height * 4)
    return R::Fail("PNG encode: pixel buffer does not match " + std::to_string(image.width) + "x" +
                   std::to_string(image.height));
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = image.width;
  img.height = image.height;
  img.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&img, nullptr, &size, 0, image.pixels.data(), 0, nullptr))
    return R::Fail(std::string("PNG encode failed: ") + img.message);
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&img, out.data(), &size, 0, image.pixels.data(), 0, nullptr))
    return R::Fail(std::string("PNG encode failed: ") + img.message);
  out.resize(size);
  return R::Ok(std::move(out));
}

}  // namespace engine
