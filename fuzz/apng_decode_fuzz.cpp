// libFuzzer target: the animated-PNG path of the promo frame cache on arbitrary bytes (promo
// files are downloads): the stepped chunk reader, composition in row slices, the frame files
// and their PNG decoding. The stepped path must agree with the one-call path, every canvas must
// have the size its header says, and every frame file must be a PNG that decodes to the canvas size.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "engine/formats/Apng.h"
#include "engine/formats/Png.h"

namespace apng = engine::apng;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  // Small caps keep each run fast; the caps themselves are what is being exercised.
  apng::Limits limits;
  limits.maxSide = 512;
  limits.maxPixels = 1u << 16;
  limits.maxFrames = 64;
  limits.maxOutputBytes = 8u << 20;

  int total = 0;
  std::vector<float> times;
  apng::GetBasicPNGInfo(bytes, total, times, limits.maxFrames);
  if (total != int(times.size())) std::abort();

  apng::ImageMetaData meta;
  std::vector<apng::FrameData> frames;
  apng::ChunkReader reader(bytes, meta, frames, limits);
  while (reader.Next() == apng::ChunkReader::Step::FrameControl) {
  }
  if (frames.size() > times.size()) std::abort();

  apng::DecodedAnimation whole = apng::DecodeAnimation(bytes, limits);
  if (whole.frames.size() != frames.size()) std::abort();

  const uint64_t canvasBytes = apng::ScanlineBytes(meta.width, meta.height, apng::BytesPerPixel(meta.colorType));
  for (size_t i = 0; i < frames.size(); ++i) {
    std::vector<uint8_t> canvas = apng::PrepareCanvas(meta, frames, i);
    if (canvas.size() != canvasBytes) std::abort();
    // Slices as the game draws them: row 0, then 100 rows at a time.
    for (int row = 0; row < frames[i].height;) {
      int end = row == 0 ? 1 : row + 100;
      apng::ApplyFilteringAndBlending(meta, frames[i], canvas, row, end);
      row = end;
    }
    if (canvas.size() != canvasBytes) std::abort();
    frames[i].decompressedImageData = std::move(canvas);
    if (frames[i].decompressedImageData != whole.frames[i].decompressedImageData) std::abort();
    std::vector<uint8_t> file = apng::BuildFrameFile(meta, apng::BuildIdatChunk(frames[i]));
    if (file != whole.frameFiles[i]) std::abort();
    auto image = engine::DecodePng(file, limits.maxPixels);
    // A palette image whose palette is missing or short does not decode; all others must.
    if (!image) {
      if (meta.colorType != 3) std::abort();
      continue;
    }
    if (image.Value().width != uint32_t(meta.width) || image.Value().height != uint32_t(meta.height)) std::abort();
  }
  return 0;
}
