// DEFLATE, zlib streams, checksums and PNG: what the animated-promo decoder builds its frames from.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/formats/Checksum.h"
#include "engine/formats/Deflate.h"
#include "engine/formats/Png.h"

using namespace engine;

namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  uint32_t x = 12345;
  for (auto& b : v) {
    x = x * 1103515245 + 12345;
    b = static_cast<uint8_t>((x >> 16) % 7);  // compressible but not trivial
  }
  return v;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutChunk(std::vector<uint8_t>& out, std::string_view type, const std::vector<uint8_t>& data) {
  PutBigEndian(out, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> typed(type.begin(), type.end());
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  PutBigEndian(out, Crc32(typed));
}

// A PNG put together chunk by chunk, as the animation-frame writer does: the IDAT is the given
// two zlib header bytes, a raw DEFLATE stream of the scanlines and their Adler-32.
std::vector<uint8_t> HandMadePng(uint32_t w, uint32_t h, uint8_t colorType, const std::vector<uint8_t>& scanlines,
                                 const std::vector<std::pair<std::string, std::vector<uint8_t>>>& extra = {},
                                 std::pair<uint8_t, uint8_t> zlibHeader = {0x78, 0x9C}) {
  std::vector<uint8_t> out = {137, 80, 78, 71, 13, 10, 26, 10};
  std::vector<uint8_t> ihdr;
  PutBigEndian(ihdr, w);
  PutBigEndian(ihdr, h);
  ihdr.insert(ihdr.end(), {8, colorType, 0, 0, 0});
  PutChunk(out, "IHDR", ihdr);
  for (const auto& [type, data] : extra) PutChunk(out, type, data);
  std::vector<uint8_t> idat = {zlibHeader.first, zlibHeader.second};
  auto deflated = DeflateRaw(scanlines);
  idat.insert(idat.end(), deflated.begin(), deflated.end());
  PutBigEndian(idat, Adler32(scanlines));
  PutChunk(out, "IDAT", idat);
  PutChunk(out, "IEND", {});
  return out;
}

TEST(Checksum, MatchesKnownValues) {
  EXPECT_EQ(Crc32(Bytes("123456789")), 0xCBF43926u);
  EXPECT_EQ(Crc32(Bytes("")), 0u);
  EXPECT_EQ(Adler32(Bytes("Wikipedia")), 0x11E60398u);
  EXPECT_EQ(Adler32(Bytes("")), 1u);
  // The chunk CRC of an empty IEND chunk.
  EXPECT_EQ(Crc32(Bytes("IEND")), 0xAE426082u);
  // Continuing over pieces equals one pass.
  EXPECT_EQ(Crc32(Bytes("6789"), Crc32(Bytes("12345"))), 0xCBF43926u);
  EXPECT_EQ(Adler32(Bytes("pedia"), Adler32(Bytes("Wiki"))), 0x11E60398u);
}

TEST(Deflate, RawAndZlibRoundTrips) {
  for (size_t n : {size_t(0), size_t(1), size_t(8192), size_t(300000)}) {
    auto data = Pattern(n);
    auto raw = DeflateRaw(data);
    auto back = InflateRaw(raw, n);
    ASSERT_TRUE(back) << back.Error();
    EXPECT_EQ(back.Value(), data);

    auto z = ZlibCompress(data, 9);
    ASSERT_GE(z.size(), 6u);
    EXPECT_EQ(z[0] & 0x0F, 8);  // method deflate
    uint32_t adler = Adler32(data);
    EXPECT_EQ(z[z.size() - 4], adler >> 24);
    EXPECT_EQ(z[z.size() - 1], adler & 0xFF);
    auto zb = ZlibDecompress(z, n);
    ASSERT_TRUE(zb) << zb.Error();
    EXPECT_EQ(zb.Value(), data);
    // The raw stream inside the zlib stream inflates on its own (how frame data is stored).
    std::vector<uint8_t> inner(z.begin() + 2, z.end() - 4);
    EXPECT_EQ(InflateRaw(inner, n).Value(), data);
  }
}

TEST(Deflate, InflateRefusesBadInput) {
  auto data = Pattern(100000);
  auto raw = DeflateRaw(data);
  // Output cap: a stream that inflates to more than allowed is refused, one at the cap is fine.
  EXPECT_FALSE(InflateRaw(raw, data.size() - 1));
  EXPECT_TRUE(InflateRaw(raw, data.size()));
  // A zero-filled megabyte compresses to about a kilobyte: the cap holds against bombs.
  std::vector<uint8_t> zeros(1 << 20, 0);
  auto bomb = DeflateRaw(zeros);
  auto capped = InflateRaw(bomb, 4096);
  EXPECT_FALSE(capped);
  EXPECT_NE(capped.Error().find("limit"), std::string::npos);
  // Truncated stream.
  std::vector<uint8_t> cut(raw.begin(), raw.begin() + raw.size() / 2);
  EXPECT_FALSE(InflateRaw(cut, data.size()));
  // Garbage.
  EXPECT_FALSE(InflateRaw(Bytes("\xff\xff\xff\xff not deflate"), 1000));
  // zlib stream with a broken checksum.
  auto z = ZlibCompress(data);
  z.back() ^= 1;
  EXPECT_FALSE(ZlibDecompress(z, data.size()));
  EXPECT_FALSE(ZlibDecompress({}, 10));
}

RgbaImage Gradient(uint32_t w, uint32_t h) {
  RgbaImage img;
  img.width = w;
  img.height = h;
  img.pixels.resize(size_t(w) * h * 4);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = &img.pixels[(size_t(y) * w + x) * 4];
      p[0] = static_cast<uint8_t>(x * 7);
      p[1] = static_cast<uint8_t>(y * 13);
      p[2] = static_cast<uint8_t>(x ^ y);
      p[3] = static_cast<uint8_t>((x + y) * 3);  // partial alpha must survive unpremultiplied
    }
  return img;
}

TEST(Png, RoundTripsRgba) {
  for (auto [w, h] : {std::pair<uint32_t, uint32_t>{1, 1}, {64, 32}, {37, 5}}) {
    auto img = Gradient(w, h);
    auto png = EncodePng(img);
    ASSERT_TRUE(png) << png.Error();
    const uint8_t sig[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    ASSERT_GT(png.Value().size(), 8u);
    EXPECT_TRUE(std::equal(sig, sig + 8, png.Value().begin()));
    auto back = DecodePng(png.Value());
    ASSERT_TRUE(back) << back.Error();
    EXPECT_EQ(back.Value().width, w);
    EXPECT_EQ(back.Value().height, h);
    EXPECT_EQ(back.Value().pixels, img.pixels);
  }
}

TEST(Png, DecodesEveryColourTypeWithItsTransparency) {
  struct Case {
    const char* name;
    uint8_t colorType;
    std::vector<uint8_t> row;  // one scanline of two pixels, filter byte first
    std::vector<std::pair<std::string, std::vector<uint8_t>>> extra;
    std::vector<uint8_t> rgba;  // the two pixels decoded
  };
  const Case cases[] = {
      {"grey with key", 0, {0, 7, 9}, {{"tRNS", {0, 7}}}, {7, 7, 7, 0, 9, 9, 9, 255}},
      {"rgb with key", 2, {0, 1, 2, 3, 1, 2, 4}, {{"tRNS", {0, 1, 0, 2, 0, 3}}}, {1, 2, 3, 0, 1, 2, 4, 255}},
      // Index 1 lies beyond the tRNS entries, so it is opaque.
      {"palette", 3, {0, 0, 1}, {{"PLTE", {10, 20, 30, 40, 50, 60}}, {"tRNS", {128}}}, {10, 20, 30, 128, 40, 50, 60, 255}},
      {"grey alpha", 4, {0, 5, 6, 7, 8}, {}, {5, 5, 5, 6, 7, 7, 7, 8}},
      {"rgba", 6, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {}, {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const Case& c : cases) {
    auto back = DecodePng(HandMadePng(2, 1, c.colorType, c.row, c.extra));
    ASSERT_TRUE(back) << c.name << ": " << back.Error();
    EXPECT_EQ(back.Value().pixels, c.rgba) << c.name;
  }
}

TEST(Png, ImageDataDecodesWhateverWindowItsZlibHeaderDeclares) {
  // Rows repeat 1 KiB apart while the header claims a 256-byte window: a frame file that keeps
  // its source's header over newly compressed data.
  const uint32_t w = 256, h = 8;
  std::vector<uint8_t> row = Pattern(w * 4);
  std::vector<uint8_t> lines;
  for (uint32_t y = 0; y < h; ++y) {
    lines.push_back(0);
    lines.insert(lines.end(), row.begin(), row.end());
  }
  auto back = DecodePng(HandMadePng(w, h, 6, lines, {}, {0x08, 0x1D}));
  ASSERT_TRUE(back) << back.Error();
  for (uint32_t y = 0; y < h; ++y)
    ASSERT_TRUE(std::equal(row.begin(), row.end(), back.Value().pixels.begin() + y * w * 4)) << "row " << y;
}

TEST(Png, RefusesBadInputAndOversizedImages) {
  auto png = EncodePng(Gradient(64, 64)).TakeValue();
  EXPECT_FALSE(DecodePng(png, 64 * 64 - 1));  // above the pixel cap
  EXPECT_TRUE(DecodePng(png, 64 * 64));
  EXPECT_FALSE(DecodePng({}));
  EXPECT_FALSE(DecodePng(Bytes("not a png at all")));
  std::vector<uint8_t> cut(png.begin(), png.begin() + png.size() / 2);
  EXPECT_FALSE(DecodePng(cut));
  // A corrupted IDAT payload (its CRC no longer matches).
  auto bad = png;
  bad[bad.size() - 30] ^= 0x55;
  EXPECT_FALSE(DecodePng(bad));

  RgbaImage wrong;
  wrong.width = 4;
  wrong.height = 4;
  wrong.pixels.resize(10);
  EXPECT_FALSE(EncodePng(wrong));
}

}  // namespace
