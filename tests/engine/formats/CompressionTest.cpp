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
