/*
 * Reads a PNG from a byte span into RGBA rows through libpng's row reader, and writes one back
 * through its shorter png_image interface. Decoding depends on order: the error jump is set before
 * any read, the header is checked before pixels are allocated, and transforms are requested before
 * the row layout is fixed. Errors raised by libpng or by this code meet in RecordError, which
 * saves the text and jumps to the one branch in DecodePng that frees the structs and returns the
 * failure.
 */
#include "engine/formats/Png.h"

#include <png.h>

#include <cstring>
#include <string>

namespace engine {

namespace {

struct MemoryReader {
  std::span<const uint8_t> bytes;
  size_t offset = 0;
};

// The request is compared with the bytes left, which cannot underflow because offset never passes
// bytes.size(). png_error does not return, so the copy runs only when the whole request fits.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (length > reader->bytes.size() - reader->offset) png_error(png, "unexpected end of data");
  std::memcpy(out, reader->bytes.data() + reader->offset, length);
  reader->offset += length;
}

// libpng forbids an error handler to return, so this one ends in the jump to DecodePng's setjmp.
// The text goes into the string given to png_create_read_struct.
void RecordError(png_structp png, png_const_charp message) {
  auto* text = static_cast<std::string*>(png_get_error_ptr(png));
  if (text) *text = message ? message : "unknown error";
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

}  // namespace

// The full libpng interface rather than the simplified one: image data is inflated with the
// largest window whatever the zlib header declares, as other decoders do. Files built from the
// header of one stream and the data of another (animation frames) would otherwise fail with
// "distance too far back".
Result<RgbaImage> DecodePng(std::span<const uint8_t> bytes, uint64_t maxPixels) {
  using R = Result<RgbaImage>;
  static const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0)
    return R::Fail("PNG decode failed: not a PNG file");

  // Declared ahead of setjmp, so the jump back does not leave their scope.
  std::string error;
  MemoryReader reader{bytes, 0};
  RgbaImage out;
  std::vector<png_bytep> rows;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, RecordError, IgnoreWarning);
  if (!png) return R::Fail("PNG decode failed: out of memory");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return R::Fail("PNG decode failed: out of memory");
  }
  // Written after setjmp and read after a longjmp, hence volatile.
  volatile bool tooLarge = false;
  volatile uint32_t width = 0;
  volatile uint32_t height = 0;
  // Zero on the first pass, nonzero after an error jump. tooLarge then picks the message with the
  // dimensions over the recorded text.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    if (tooLarge)
      return R::Fail("PNG image of " + std::to_string(width) + "x" + std::to_string(height) +
                     " is outside the size limit");
    return R::Fail("PNG decode failed: " + error);
  }
#ifdef PNG_MAXIMUM_INFLATE_WINDOW
  png_set_option(png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
#endif
  png_set_read_fn(png, &reader, ReadFromMemory);
  png_read_info(png, info);

  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  width = out.width;
  height = out.height;
  // Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits and slip under the limit.
  uint64_t pixels = uint64_t(out.width) * out.height;
  if (out.width == 0 || out.height == 0 || pixels > maxPixels) {
    tooLarge = true;
    png_error(png, "size limit");
  }

  // Every colour type and depth to 8-bit RGBA; tRNS becomes alpha.
  int colorType = png_get_color_type(png, info);
  if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  // colorType is still the file's own type, so an image whose alpha comes from tRNS gets here too;
  // the row length check below confirms four bytes per pixel.
  if (!(colorType & PNG_COLOR_MASK_ALPHA)) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  // Applies the transforms requested above to info, so the row size read next describes the
  // converted rows.
  png_read_update_info(png, info);
  // The row pointers step by width * 4 bytes, and a longer row would run into the next one or past
  // the buffer.
  if (png_get_rowbytes(png, info) != size_t(out.width) * 4) png_error(png, "unsupported pixel layout");

  out.pixels.resize(size_t(pixels) * 4);
  rows.resize(out.height);
  // Taken after the resize, which may move the storage. At width 3, row 2 starts at byte 24.
  for (uint32_t y = 0; y < out.height; ++y) rows[y] = out.pixels.data() + size_t(y) * out.width * 4;
  png_read_image(png, rows.data());
  // Reads on to the end of the file, so an error behind the image data still fails the decode.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return R::Ok(std::move(out));
}

Result<std::vector<uint8_t>> EncodePng(const RgbaImage& image) {
  using R = Result<std::vector<uint8_t>>;
  // libpng gets only a pointer and the dimensions, so a short buffer would be read past its end.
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
  // With a null buffer the call only reports the size needed. The row stride of 0 means tightly
  // packed rows.
  if (!png_image_write_to_memory(&img, nullptr, &size, 0, image.pixels.data(), 0, nullptr))
    return R::Fail(std::string("PNG encode failed: ") + img.message);
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&img, out.data(), &size, 0, image.pixels.data(), 0, nullptr))
    return R::Fail(std::string("PNG encode failed: ") + img.message);
  // The second call sets size to the bytes actually written.
  out.resize(size);
  return R::Ok(std::move(out));
}

}  // namespace engine
