#include "engine/formats/Apng.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/formats/Checksum.h"
#include "engine/formats/Png.h"
#include "tests/engine/formats/ApngSamples.h"

namespace {

namespace apng = engine::apng;
namespace samples = zindle::test::apng_samples;

samples::Frame MakeFrame(int x, int y, int w, int h, int bpp, uint32_t seed, uint8_t dispose, uint8_t blend,
                         int modulo = 256) {
  samples::Frame f;
  f.x = x;
  f.y = y;
  f.w = w;
  f.h = h;
  f.dispose = dispose;
  f.blend = blend;
  f.samples = samples::Noise(size_t(w) * h * bpp, seed, modulo);
  f.chunks = 3;
  return f;
}

// Four frames on a 13 x 9 canvas exercising every dispose and blend, every filter and image data
// split over several chunks; frame 0 disposes with "previous".
samples::Image MakeAnimation(uint8_t colorType, int modulo = 256) {
  samples::Image img;
  img.width = 13;
  img.height = 9;
  img.colorType = colorType;
  int bpp = samples::Bpp(colorType);
  img.frames = {MakeFrame(0, 0, 13, 9, bpp, 1, 2, 0, modulo), MakeFrame(2, 1, 7, 5, bpp, 2, 1, 1, modulo),
                MakeFrame(5, 3, 8, 6, bpp, 3, 2, 1, modulo), MakeFrame(1, 2, 4, 7, bpp, 4, 0, 0, modulo),
                MakeFrame(3, 0, 9, 4, bpp, 5, 0, 1, modulo)};
  return img;
}

std::vector<std::string> ChunkTypes(const std::vector<uint8_t>& file) {
  std::vector<std::string> types;
  for (size_t at = 8; at + 8 <= file.size();) {
    uint32_t length = uint32_t(file[at]) << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
    types.emplace_back(reinterpret_cast<const char*>(&file[at + 4]), 4);
    at += 12 + length;
  }
  return types;
}

// Frames equal to the reference composition: each written frame file, decoded by the PNG
// decoder, shows the canvas a player shows after that frame.
TEST(ApngTest, ComposedFramesEqualTheReferenceComposition) {
  struct Case {
    const char* name;
    samples::Image image;
    int tolerance;  // partial-alpha compositing may round either way
  };
  std::vector<Case> cases;
  cases.push_back({"rgba", MakeAnimation(6), 1});
  cases.push_back({"grey+alpha", MakeAnimation(4), 1});
  {
    // Keys hit often: samples only take 4 values.
    samples::Image img = MakeAnimation(2, 4);
    img.hasTrns = true;
    img.trns = {0, 1, 0, 2, 0, 3};
    cases.push_back({"rgb with key", img, 0});
  }
  cases.push_back({"rgb", MakeAnimation(2), 0});
  {
    samples::Image img = MakeAnimation(0, 3);
    img.hasTrns = true;
    img.trns = {0, 2};
    cases.push_back({"grey with key", img, 0});
  }
  {
    samples::Image img = MakeAnimation(3, 6);
    img.plte = samples::Noise(18, 9);
    img.hasTrns = true;
    img.trns = {0, 128, 255, 7};  // indices 4 and 5 have no entry: opaque
    cases.push_back({"palette with tRNS", img, 0});
  }
  {
    samples::Image img = MakeAnimation(3, 6);
    img.plte = samples::Noise(18, 10);
    cases.push_back({"palette", img, 0});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto expected = samples::Reference(c.image);
    apng::DecodedAnimation anim = apng::DecodeAnimation(samples::Write(c.image));
    EXPECT_EQ(anim.error, "");
    ASSERT_EQ(anim.frameFiles.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      auto decoded = engine::DecodePng(anim.frameFiles[i]);
      ASSERT_TRUE(decoded) << decoded.Error();
      ASSERT_EQ(decoded.Value().pixels.size(), expected[i].size());
      int worst = 0;
      for (size_t b = 0; b < expected[i].size(); ++b)
        worst = std::max(worst, std::abs(int(decoded.Value().pixels[b]) - int(expected[i][b])));
      EXPECT_LE(worst, c.tolerance) << "frame " << i;
    }
  }
}

TEST(ApngTest, FrameTimesComeFromTheDelayFraction) {
  samples::Image img = MakeAnimation(6);
  img.frames.resize(3);
  img.frames[0].delayNum = 3, img.frames[0].delayDen = 4;    // 0.75 s
  img.frames[1].delayNum = 7, img.frames[1].delayDen = 0;    // a den of 0 counts as 100
  img.frames[2].delayNum = 0, img.frames[2].delayDen = 0;    // 0 s
  std::vector<uint8_t> file = samples::Write(img);

  int total = 0;
  std::vector<float> times;
  ASSERT_TRUE(apng::GetBasicPNGInfo(file, total, times));
  EXPECT_EQ(total, 3);
  ASSERT_EQ(times.size(), 3u);
  EXPECT_FLOAT_EQ(times[0], 0.75f);
  EXPECT_FLOAT_EQ(times[1], 0.07f);
  EXPECT_FLOAT_EQ(times[2], 0.0f);

  apng::ImageMetaData meta;
  std::vector<apng::FrameData> frames;
  apng::ProcessPNGChunks(file, meta, frames);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_FLOAT_EQ(frames[1].frameTime, 0.07f);
  EXPECT_EQ(frames[1].clearFlag, 1);
  EXPECT_EQ(frames[1].blendOperation, 1);
  EXPECT_EQ(frames[1].x, 2);
  EXPECT_EQ(frames[1].width, 7);
}

TEST(ApngTest, PaethPredictorBreaksTiesTowardsLeftThenAbove) {
  struct Row {
    uint8_t a, b, c, expected;
  } rows[] = {
      {10, 10, 10, 10},   // all equal
      {20, 30, 25, 25},   // p = 25: pa = pb = 5, pc = 0 -> c
      {50, 60, 40, 60},   // p = 70: pb = 10 < pa = 20
      {60, 50, 40, 60},   // p = 70: pa = 10 < pb = 20
      {100, 0, 50, 50},   // p = 50: pa = pb = 50, pc = 0
      {0, 100, 100, 0},   // p = 0: pa = 0
      {100, 100, 0, 100}, // p = 200: pa = pb = 100 -> a
      {0, 0, 255, 0},     // p = -255: pa = pb = 255 < pc = 510 -> a
      {25, 10, 20, 10},   // p = 15: pb = pc = 5 < pa = 10 -> b
      {10, 25, 20, 10},   // p = 15: pa = pc = 5 < pb = 10 -> a
      {255, 0, 128, 128}, // p = 127: pc = 1 is least
  };
  for (const Row& r : rows)
    EXPECT_EQ(apng::PaethPredictor(r.a, r.b, r.c), r.expected) << int(r.a) << " " << int(r.b) << " " << int(r.c);

  // Ties in a real row: a flat grey image filtered with Paeth everywhere reconstructs exactly.
  samples::Image img;
  img.width = img.height = 6;
  img.colorType = 0;
  img.frames = {MakeFrame(0, 0, 6, 6, 1, 0, 0, 0)};
  for (size_t i = 0; i < img.frames[0].samples.size(); ++i) img.frames[0].samples[i] = uint8_t(i % 6 < 3 ? 40 : 200);
  img.frames[0].filters = {4};
  auto anim = apng::DecodeAnimation(samples::Write(img));
  ASSERT_EQ(anim.frameFiles.size(), 1u);
  auto decoded = engine::DecodePng(anim.frameFiles[0]);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded.Value().pixels, samples::Reference(img)[0]);
}

TEST(ApngTest, FrameFilesCarryPaletteAndTransparencyOnlyWhenPresent) {
  struct Case {
    const char* name;
    uint8_t colorType;
    bool palette, trns;
    std::vector<std::string> chunks;
  } cases[] = {
      {"palette with tRNS", 3, true, true, {"IHDR", "PLTE", "tRNS", "IDAT", "IEND"}},
      {"palette", 3, true, false, {"IHDR", "PLTE", "IDAT", "IEND"}},
      {"rgb", 2, false, false, {"IHDR", "IDAT", "IEND"}},
      {"rgb with key", 2, false, true, {"IHDR", "tRNS", "IDAT", "IEND"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    samples::Image img = MakeAnimation(c.colorType, 4);
    if (c.palette) img.plte = samples::Noise(12, 3);
    img.hasTrns = c.trns;
    if (c.trns) img.trns = c.colorType == 3 ? std::vector<uint8_t>{9, 99} : std::vector<uint8_t>{0, 1, 0, 1, 0, 1};
    auto anim = apng::DecodeAnimation(samples::Write(img));
    ASSERT_FALSE(anim.frameFiles.empty());
    const std::vector<uint8_t>& file = anim.frameFiles.back();
    EXPECT_EQ(ChunkTypes(file), c.chunks);
    EXPECT_EQ(std::memcmp(file.data(), apng::pngHeader.data(), 8), 0);
    // The tRNS data is the source's own.
    if (c.trns) {
      auto at = std::search(file.begin(), file.end(), img.trns.begin(), img.trns.end());
      EXPECT_NE(at, file.end());
    }
  }
}

TEST(ApngTest, ChecksumsMatchZlibAndTheKnownChunkCrc) {
  std::vector<uint8_t> data = samples::Noise(1000, 42);
  EXPECT_EQ(apng::CalculateCRC(data), engine::Crc32(data));
  const uint8_t iend[] = {'I', 'E', 'N', 'D'};
  EXPECT_EQ(apng::CalculateChunkCRC(iend, {}), (std::array<uint8_t, 4>{0xAE, 0x42, 0x60, 0x82}));
  uint32_t adler = engine::Adler32(data);
  EXPECT_EQ(apng::CalculatezlibChecksum(data),
            (std::array<uint8_t, 4>{uint8_t(adler >> 24), uint8_t(adler >> 16), uint8_t(adler >> 8), uint8_t(adler)}));
  auto back = apng::DecompressDatastream(apng::CompressDatastream(data), data.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(back.Value(), data);
}

// The stream header may declare any window: inflation ignores it and the written frames carry a
// header that fits the canvas's own stream.
TEST(ApngTest, DeclaredZlibWindowIsIgnored) {
  samples::Image img = MakeAnimation(6);
  img.width = 200;
  for (auto& f : img.frames) {
    f.x = 0;
    f.w = 200;
    f.samples.assign(size_t(f.w) * f.h * 4, 0);
    // Rows repeat 700 bytes apart: matches reach beyond a 512-byte window.
    for (size_t i = 0; i < f.samples.size(); ++i) f.samples[i] = uint8_t((i % 700) * 13 + (i / 700) % 3);
  }
  img.zlibHeader = {0x18, 0x19};  // a 512-byte window, a valid check
  auto expected = samples::Reference(img);
  auto anim = apng::DecodeAnimation(samples::Write(img));
  EXPECT_EQ(anim.error, "");
  ASSERT_EQ(anim.frameFiles.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    auto decoded = engine::DecodePng(anim.frameFiles[i]);
    ASSERT_TRUE(decoded) << decoded.Error();
    EXPECT_EQ(decoded.Value().pixels, expected[i]);
  }
}

TEST(ApngTest, OtherDepthsAndInterlacingAreRefused) {
  struct Case {
    const char* name;
    uint8_t bitDepth, interlace;
    std::string error;
  } cases[] = {
      {"16-bit", 16, 0, "Only 8-bit images can be animated"},
      {"4-bit", 4, 0, "Only 8-bit images can be animated"},
      {"interlaced", 8, 1, "Interlaced images cannot be animated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    samples::Image img = MakeAnimation(6);
    img.bitDepth = c.bitDepth;
    img.interlace = c.interlace;
    auto anim = apng::DecodeAnimation(samples::Write(img));
    EXPECT_NE(anim.error.find(c.error), std::string::npos) << anim.error;
    EXPECT_TRUE(anim.frames.empty());
    EXPECT_TRUE(anim.frameFiles.empty());
  }
}

// Everything a file states about sizes is bounded; faults keep the frames read before them.
TEST(ApngTest, HostileFilesAreBoundedAndKeepEarlierFrames) {
  constexpr size_t kAny = ~size_t(0);
  samples::Image base = MakeAnimation(6);
  const std::vector<uint8_t> good = samples::Write(base);
  auto withIhdrSize = [&](uint32_t w, uint32_t h) {
    std::vector<uint8_t> f = good;
    for (int k = 0; k < 4; ++k) f[16 + k] = uint8_t(w >> (24 - 8 * k)), f[20 + k] = uint8_t(h >> (24 - 8 * k));
    return f;
  };
  samples::Image outside = base;
  outside.frames[2].x = 6;  // 6 + 8 > 13
  samples::Image small = base;
  small.width = small.height = 2;
  small.frames = {MakeFrame(0, 0, 2, 2, 4, 1, 0, 0)};
  std::vector<uint8_t> idatFirst = samples::Write(small);
  {
    // Drop the fcTL chunk (after IHDR 33 bytes and acTL 20 bytes: 38 bytes of fcTL).
    idatFirst.erase(idatFirst.begin() + 8 + 25 + 20, idatFirst.begin() + 8 + 25 + 20 + 38);
  }
  std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
  std::vector<uint8_t> hugeLength = good;
  // The acTL chunk's length field says 2 GiB.
  hugeLength[33] = 0x7F;
  apng::Limits fewFrames;
  fewFrames.maxFrames = 2;
  apng::Limits littleOutput;
  littleOutput.maxOutputBytes = 1000;

  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    apng::Limits limits;
    size_t frames;  // frame records kept; kAny when the cut decides
    std::string error;
  } cases[] = {
      {"no signature", std::vector<uint8_t>(good.begin() + 1, good.end()), {}, 0, "not a valid PNG/APNG format"},
      {"canvas too wide", withIhdrSize(100000, 9), {}, 0, "outside the limit"},
      {"canvas too many pixels", withIhdrSize(8000, 8000), {}, 0, "outside the limit"},
      {"region outside the canvas", samples::Write(outside), {}, 2, "region lies outside"},
      {"image data before fcTL", idatFirst, {}, 0, "fcTL information missing before image data chunk!"},
      {"chunk length past the end", hugeLength, {}, 0, "ends inside a chunk"},
      {"truncated in the middle", truncated, {}, kAny, ""},
      {"too many frames", good, fewFrames, 2, "More than 2 frames"},
      {"output over the cap", good, littleOutput, 1, "larger than the decoder's limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto anim = apng::DecodeAnimation(c.file, c.limits);
    if (c.frames != kAny) {
      EXPECT_EQ(anim.frames.size(), c.frames);
    }
    if (!c.error.empty()) {
      EXPECT_NE(anim.error.find(c.error), std::string::npos) << anim.error;
    } else {
      EXPECT_NE(anim.error, "");
    }
    EXPECT_EQ(anim.frameFiles.size(), anim.frames.size());
    for (const auto& file : anim.frameFiles) EXPECT_TRUE(engine::DecodePng(file));
  }
}

// A file whose last chunk is image data (no IEND) still gives that data to its frame.
TEST(ApngTest, TrailingImageDataIsFlushed) {
  samples::Image img = MakeAnimation(6);
  img.writeIend = false;
  auto expected = samples::Reference(img);
  auto anim = apng::DecodeAnimation(samples::Write(img));
  ASSERT_EQ(anim.frameFiles.size(), expected.size());
  auto last = engine::DecodePng(anim.frameFiles.back());
  ASSERT_TRUE(last);
  int worst = 0;
  for (size_t b = 0; b < expected.back().size(); ++b)
    worst = std::max(worst, std::abs(int(last.Value().pixels[b]) - int(expected.back()[b])));
  EXPECT_LE(worst, 1);
}

}  // namespace
