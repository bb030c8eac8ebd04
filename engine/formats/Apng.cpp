#include "engine/formats/Apng.h"

namespace engine::apng {

const std::array<uint32_t, 256> CrcTable{};

int BytesPerPixel(uint8_t) { return 0; }
uint64_t ScanlineBytes(int, int, int) { return 0; }
bool GetBasicPNGInfo(std::span<const uint8_t>, int& totalFrames, std::vector<float>& frameTimes, size_t) {
  totalFrames = 0;
  frameTimes.clear();
  return false;
}
ChunkReader::ChunkReader(std::span<const uint8_t> bytes, ImageMetaData& meta, std::vector<FrameData>& frames,
                         Limits limits)
    : m_bytes(bytes), m_meta(meta), m_frames(frames), m_limits(limits) {}
ChunkReader::Step ChunkReader::Next() { return Step::Done; }
void ProcessPNGChunks(std::span<const uint8_t>, ImageMetaData&, std::vector<FrameData>&, std::string*, Limits) {}
std::vector<uint8_t> PrepareCanvas(const ImageMetaData&, const std::vector<FrameData>&, size_t) { return {}; }
void ApplyFilteringAndBlending(const ImageMetaData&, FrameData&, std::vector<uint8_t>&, int, int) {}
void ApplyFilteringAndBlending(const ImageMetaData&, FrameData&, std::vector<uint8_t>) {}
uint8_t PaethPredictor(uint8_t a, uint8_t, uint8_t) { return a; }
Result<std::vector<uint8_t>> DecompressDatastream(std::span<const uint8_t>, size_t) {
  return Result<std::vector<uint8_t>>::Fail("not built");
}
std::vector<uint8_t> CompressDatastream(std::span<const uint8_t>) { return {}; }
std::array<uint8_t, 4> CalculatezlibChecksum(std::span<const uint8_t>) { return {}; }
std::array<uint8_t, 4> CalculateChunkCRC(std::span<const uint8_t>, std::span<const uint8_t>) { return {}; }
uint32_t CalculateCRC(std::span<const uint8_t>) { return 0; }
std::vector<uint8_t> BuildIdatChunk(const FrameData&) { return {}; }
std::vector<uint8_t> BuildFrameFile(const ImageMetaData&, std::span<const uint8_t>) { return {}; }
DecodedAnimation DecodeAnimation(std::span<const uint8_t>, Limits) { return {}; }

}  // namespace engine::apng
