// Animated promo images: decoding and composing a 20-frame 256 x 256 animation, per frame,
// against libpng decoding the same composed frames as static PNGs. Two animations: every frame
// the whole canvas, and frames of moving 96 x 96 regions blended over the canvas.

#include <benchmark/benchmark.h>

#include "engine/formats/Apng.h"
#include "engine/formats/Png.h"
#include "tests/engine/formats/ApngSamples.h"

namespace {

namespace apng = engine::apng;
namespace samples = zindle::test::apng_samples;

constexpr int kSide = 256;
constexpr int kFrames = 20;

// Smooth gradients with a little noise, like a rendered promo picture.
std::vector<uint8_t> Picture(int w, int h, int seed, bool translucent) {
  std::vector<uint8_t> noise = samples::Noise(size_t(w) * h, uint32_t(seed), 8);
  std::vector<uint8_t> out;
  out.reserve(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t n = noise[size_t(y) * w + x];
      // The casts wrap modulo 256, so gradients start over instead of saturating: x = 250 with
      // seed 1 and n = 0 gives 257, stored as 1.
      out.push_back(uint8_t(x + seed * 7 + n));
      out.push_back(uint8_t(y * 2 + seed * 3));
      out.push_back(uint8_t((x ^ y) + n));
      // Translucent pixels get alpha 128 to 255, never 0, so blending has partly covered pixels to
      // mix; the others are opaque.
      out.push_back(translucent ? uint8_t(128 + (x * y + seed) % 128) : 255);
    }
  return out;
}

// Builds the same animation on each call, since every picture is seeded by its frame index; the
// composing and libpng cases thus work on equal content.
samples::Image Animation(bool regions) {
  samples::Image img;
  img.width = img.height = kSide;
  // PNG colour type 6 is RGBA, matching the four bytes per pixel that Picture writes.
  img.colorType = 6;
  for (int i = 0; i < kFrames; ++i) {
    samples::Frame f;
    // Frame 0 covers the canvas even in the regions case, giving later regions a full picture to
    // blend over.
    bool whole = i == 0 || !regions;
    f.w = f.h = whole ? kSide : 96;
    // The remainder is at most 159, so a 96-pixel region ends within the 256-pixel canvas: frame 5
    // gives x = 185 % 160 = 25.
    f.x = whole ? 0 : (i * 37) % (kSide - 96);
    f.y = whole ? 0 : (i * 23) % (kSide - 96);
    f.blend = whole ? 0 : 1;
    // Regions cycle through APNG's three disposals (0 keep, 1 clear, 2 restore previous), so each
    // way of preparing the next canvas is exercised.
    f.dispose = whole ? 0 : uint8_t(i % 3);
    f.samples = Picture(f.w, f.h, i, !whole);
    f.filters = {1, 2, 4, 4, 3};
    img.frames.push_back(f);
  }
  return img;
}

void Compose(benchmark::State& state, bool regions) {
  std::vector<uint8_t> file = samples::Write(Animation(regions));
  for (auto _ : state) {
    apng::ImageMetaData meta;
    std::vector<apng::FrameData> frames;
    apng::ProcessPNGChunks(file, meta, frames);
    // Ascending order matters: a frame's canvas builds on what earlier frames left behind.
    for (size_t i = 0; i < frames.size(); ++i)
      apng::ApplyFilteringAndBlending(meta, frames[i], apng::PrepareCanvas(meta, frames, i));
    benchmark::DoNotOptimize(frames.back().decompressedImageData.data());
  }
  // Counting frames as items makes the reported rate frames per second, comparable across the
  // cases.
  state.SetItemsProcessed(state.iterations() * kFrames);
}

// The whole cache build: composition, the frame file and its decoding into RGBA.
void ComposeWriteAndDecode(benchmark::State& state, bool regions) {
  std::vector<uint8_t> file = samples::Write(Animation(regions));
  for (auto _ : state) {
    apng::DecodedAnimation anim = apng::DecodeAnimation(file);
    for (const auto& frame : anim.frameFiles) benchmark::DoNotOptimize(engine::DecodePng(frame).Value().pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}

void LibpngStaticFrames(benchmark::State& state, bool regions) {
  std::vector<std::vector<uint8_t>> pngs;
  // Composed frames are encoded before timing starts, so the loop measures decoding alone, on full
  // canvases even for the regions animation.
  for (const auto& rgba : samples::Reference(Animation(regions)))
    pngs.push_back(engine::EncodePng({uint32_t(kSide), uint32_t(kSide), rgba}).TakeValue());
  for (auto _ : state)
    for (const auto& png : pngs) benchmark::DoNotOptimize(engine::DecodePng(png).Value().pixels.data());
  state.SetItemsProcessed(state.iterations() * kFrames);
}

BENCHMARK_CAPTURE(Compose, whole_frames, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LibpngStaticFrames, whole_frames, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Compose, region_frames, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LibpngStaticFrames, region_frames, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ComposeWriteAndDecode, whole_frames, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ComposeWriteAndDecode, region_frames, true)->Unit(benchmark::kMicrosecond);

}  // namespace
