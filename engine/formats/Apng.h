#pragma once
// Animated PNG: reads the chunks of an APNG file, inflates each frame's image data, undoes the
// scanline filters, composes every frame on a full-size canvas with the APNG dispose and blend
// rules, and writes each composed frame as a plain PNG file. Only 8-bit samples without
// interlacing are handled: the canvas is kept in PNG scanline layout so a frame file is the
// canvas compressed as it stands. Every size read from the file is bounded by `Limits`, so a
// hostile download fails with an error text rather than taking unbounded memory.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/formats/Result.h"

namespace engine::apng {

/// The PNG signature.
inline constexpr std::array<uint8_t, 8> pngHeader = {137, 80, 78, 71, 13, 10, 26, 10};
/// The table of the PNG chunk CRC-32 (reflected polynomial 0xEDB88320).
extern const std::array<uint32_t, 256> CrcTable;

/// Caps on what one file may make the decoder hold.
struct Limits {
  uint32_t maxSide = 8192;                      // px, each side of the canvas
  uint64_t maxPixels = 16ull * 1024 * 1024;     // px, canvas width x height
  size_t maxFrames = 1024;                      // fcTL chunks read
  uint64_t maxOutputBytes = 256ull << 20;       // bytes, all frames' inflated data together
};

/// From IHDR, PLTE and tRNS.
struct ImageMetaData {
  int width = 0;   // px
  int height = 0;  // px
  uint8_t bitDepth = 0;
  uint8_t colorType = 0;
  uint8_t compressionMethod = 0;
  uint8_t filterMethod = 0;
  uint8_t interlaceMethod = 0;
  std::vector<uint8_t> colorPaletteBytes;      // PLTE data, empty when none
  std::vector<uint8_t> transparencyInfoBytes;  // tRNS data, empty when none
  bool hasTransparencyChunk = false;           // a tRNS chunk was read (even an empty one)
  /// Colour type 3: one alpha per tRNS byte; 2: red, green, blue keys; 0: the grey key.
  std::vector<int> chromaKeyValues;
};

/// One fcTL and the image data that follows it.
struct FrameData {
  int width = 0;           // px, the frame's region on the canvas
  int height = 0;          // px
  int x = 0;               // px
  int y = 0;               // px
  float frameTime = 0.0f;  // s, delay_num / delay_den, a den of 0 counting as 100
  uint8_t clearFlag = 0;   // dispose: 0 none, 1 background, 2 previous
  uint8_t blendOperation = 0;  // 0 source, 1 over
  std::array<uint8_t, 2> zlibHeaderData{};
  /// First the frame's inflated, filtered scanlines; after drawing, the canvas it made.
  std::vector<uint8_t> decompressedImageData;
};

/// Bytes per pixel of 8-bit samples for a PNG colour type; 0 for an unknown type.
int BytesPerPixel(uint8_t colorType);
/// Bytes of an image in scanline layout: height rows of one filter byte and width x bpp bytes.
uint64_t ScanlineBytes(int width, int height, int bpp);

/// Frame count and frame times from the fcTL chunks. False when the signature is missing; a
/// truncated chunk ends the walk with what was read.
bool GetBasicPNGInfo(std::span<const uint8_t> bytes, int& totalFrames, std::vector<float>& frameTimes,
                     size_t maxFrames = Limits{}.maxFrames);

/// The chunk reader, one fcTL at a time so callers can spread the work over several frames.
class ChunkReader {
 public:
  enum class Step {
    FrameControl,  // an fcTL was just read; call Next() again
    Done,          // the end of the file, or an error (see Error())
  };

  /// `bytes` must outlive the reader; `meta` and `frames` are filled as chunks are read.
  ChunkReader(std::span<const uint8_t> bytes, ImageMetaData& meta, std::vector<FrameData>& frames,
              Limits limits = {});

  Step Next();
  /// The first fault met: one that ended reading, or a damaged frame that reads as transparent.
  /// Empty when the file was read whole.
  const std::string& Error() const { return m_error; }

 private:
  bool ReadHeader(std::span<const uint8_t> data);
  void ReadTransparency(std::span<const uint8_t> data);
  bool ReadFrameControl(std::span<const uint8_t> data);
  void FlushRun();
  Step Fail(std::string error);
  bool Refuse(std::string error);

  std::span<const uint8_t> m_bytes;
  ImageMetaData& m_meta;
  std::vector<FrameData>& m_frames;
  Limits m_limits;
  size_t m_offset = 0;
  bool m_started = false;
  bool m_done = false;
  bool m_haveHeader = false;
  uint32_t m_runType = 0;  // IDAT or fdAT while a run of data chunks is being joined
  std::vector<uint8_t> m_run;
  uint64_t m_outputBytes = 0;
  std::string m_error;
};

/// Reads the whole file. The error of a fault is in `error` (frames read before it stay).
void ProcessPNGChunks(std::span<const uint8_t> bytes, ImageMetaData& meta, std::vector<FrameData>& frames,
                      std::string* error = nullptr, Limits limits = {});

/// The canvas frame `index` starts from, chosen by the dispose operation of the frame before it
/// (frames before `index` must hold their composed canvases).
std::vector<uint8_t> PrepareCanvas(const ImageMetaData& meta, const std::vector<FrameData>& frames, size_t index);

/// Undoes the filters of rows [firstRow, endRow) of the frame in place and draws them on the
/// canvas with the frame's blend operation. Rows must be drawn in order.
void ApplyFilteringAndBlending(const ImageMetaData& meta, FrameData& frame, std::vector<uint8_t>& canvas,
                               int firstRow, int endRow);
/// Draws the whole frame, then keeps the resulting canvas in the frame's decompressedImageData.
void ApplyFilteringAndBlending(const ImageMetaData& meta, FrameData& frame, std::vector<uint8_t> canvas);

uint8_t PaethPredictor(uint8_t a, uint8_t b, uint8_t c);

/// Raw INFLATE, any window size; fails past maxOutput bytes or on corrupt data.
Result<std::vector<uint8_t>> DecompressDatastream(std::span<const uint8_t> deflateBytes, size_t maxOutput);
/// Raw DEFLATE at the default level.
std::vector<uint8_t> CompressDatastream(std::span<const uint8_t> bytes);
/// Adler-32 as 4 big-endian bytes.
std::array<uint8_t, 4> CalculatezlibChecksum(std::span<const uint8_t> data);
/// CRC-32 of the type followed by the data, as 4 big-endian bytes.
std::array<uint8_t, 4> CalculateChunkCRC(std::span<const uint8_t> typeBytes, std::span<const uint8_t> dataBytes);
/// Table-driven CRC-32 over CrcTable.
uint32_t CalculateCRC(std::span<const uint8_t> input);

/// The IDAT chunk of a composed frame: its zlib header, the raw DEFLATE of the canvas, the
/// Adler-32 of the canvas.
std::vector<uint8_t> BuildIdatChunk(const FrameData& frame);
/// A plain PNG file: signature, IHDR, PLTE when there is a palette, tRNS when the source had
/// one, the IDAT chunk, IEND.
std::vector<uint8_t> BuildFrameFile(const ImageMetaData& meta, std::span<const uint8_t> idatChunk);

/// The whole path at once: chunks, composition and a frame file per frame.
struct DecodedAnimation {
  ImageMetaData meta;
  std::vector<FrameData> frames;
  std::vector<std::vector<uint8_t>> frameFiles;
  std::string error;  // the reader's first fault; empty when none
};
DecodedAnimation DecodeAnimation(std::span<const uint8_t> bytes, Limits limits = {});

}  // namespace engine::apng
