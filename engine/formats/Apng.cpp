/*
 * Takes an animated PNG apart and turns each frame into a full-canvas still PNG. ChunkReader walks
 * the chunks, fills the metadata, adds one FrameData per fcTL chunk and inflates the image data
 * that follows it. Composition then undoes the row filters and draws the frame on the canvas left
 * by the earlier ones, and the build functions compress the result and wrap it in chunks. Frames
 * have to be composed in order: decompressedImageData holds filtered rows at first and the
 * finished canvas afterwards, and PrepareCanvas reads that canvas from earlier frames.
 */
#include "engine/formats/Apng.h"

#include <algorithm>
#include <cstring>

#include "engine/formats/Checksum.h"
#include "engine/formats/Deflate.h"

namespace engine::apng {

namespace {

// Each entry is the CRC-32 remainder of one byte value after eight shift steps, in the
// bit-reversed form that PNG uses. The checksum loops can then take a whole byte per lookup.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

// Packs the four letters with the first in the top byte, as ReadU32 returns them from a file, so
// types compare as plain integers. "IHDR" becomes 0x49484452. The array length of 5 counts the
// terminating zero.
constexpr uint32_t TypeCode(const char (&name)[5]) {
  return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 | uint32_t(uint8_t(name[2])) << 8 |
         uint32_t(uint8_t(name[3]));
}
constexpr uint32_t kIHDR = TypeCode("IHDR");
constexpr uint32_t kPLTE = TypeCode("PLTE");
constexpr uint32_t kTRNS = TypeCode("tRNS");
constexpr uint32_t kFCTL = TypeCode("fcTL");
constexpr uint32_t kIDAT = TypeCode("IDAT");
constexpr uint32_t kFDAT = TypeCode("fdAT");
// PNG caps chunk lengths at 2^31 - 1.
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFFu;
// Four bytes of sequence number, sixteen of size and offset, four of delay and one each for
// dispose and blend.
constexpr size_t kFrameControlLength = 26;
constexpr uint16_t kDefaultDelayDen = 100;

// PNG stores its integers with the most significant byte first, whatever the byte order of the
// machine.
uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
uint16_t ReadU16(const uint8_t* p) { return uint16_t(uint16_t(p[0]) << 8 | p[1]); }

void AppendU32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v >> 24));
  out.push_back(uint8_t(v >> 16));
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

// The length field counts the data alone, while the CRC covers the type and the data.
void AppendChunk(std::vector<uint8_t>& out, const char (&type)[5], std::span<const uint8_t> data) {
  AppendU32(out, static_cast<uint32_t>(data.size()));
  // Four, not five, so that the terminating zero of the literal is not written.
  std::span<const uint8_t> typeBytes(reinterpret_cast<const uint8_t*>(type), 4);
  out.insert(out.end(), typeBytes.begin(), typeBytes.end());
  out.insert(out.end(), data.begin(), data.end());
  auto crc = CalculateChunkCRC(typeBytes, data);
  out.insert(out.end(), crc.begin(), crc.end());
}

// The delay in seconds, as a fraction. APNG reads a zero denominator as 100, so 5/0 gives 0.05 s.
// The caller must have checked that the chunk holds all its 26 bytes.
float FrameTimeOf(const uint8_t* fcTL) {
  uint16_t num = ReadU16(fcTL + 20);
  uint16_t den = ReadU16(fcTL + 22);
  if (den == 0) den = kDefaultDelayDen;
  return float(num) / float(den);
}

// The data is a view into the file's bytes, not a copy, so it is valid only while those bytes are.
struct Chunk {
  uint32_t type = 0;
  std::span<const uint8_t> data;
};

// Reads the chunk at `offset`; false at the end of the file or when the chunk runs past it. A
// missing CRC after the last chunk's data is tolerated, since CRCs are not checked.
bool ReadChunk(std::span<const uint8_t> bytes, size_t& offset, Chunk& chunk, bool& truncated) {
  truncated = false;
  if (offset >= bytes.size()) return false;
  // Eight bytes are the length and the type; fewer than that cannot start a chunk.
  if (bytes.size() - offset < 8) {
    truncated = true;
    return false;
  }
  uint32_t length = ReadU32(bytes.data() + offset);
  chunk.type = ReadU32(bytes.data() + offset + 4);
  size_t dataStart = offset + 8;
  // Compared with the bytes that remain, rather than by adding to the offset, so that a huge
  // length cannot wrap round.
  if (length > kMaxChunkLength || length > bytes.size() - dataStart) {
    truncated = true;
    return false;
  }
  chunk.data = bytes.subspan(dataStart, length);
  // The extra 4 steps over the CRC; the minimum keeps the offset inside the file when that CRC is
  // missing.
  offset = std::min(bytes.size(), dataStart + size_t(length) + 4);
  return true;
}

bool HasSignature(std::span<const uint8_t> bytes) {
  return bytes.size() >= pngHeader.size() && std::memcmp(bytes.data(), pngHeader.data(), pngHeader.size()) == 0;
}

// The zlib header of a frame file: the source's own when it is a valid DEFLATE header, with its
// window raised to 32 KiB, because the canvas is compressed with that window whatever the source
// declared; a plain default header otherwise.
std::array<uint8_t, 2> FrameZlibHeader(const std::array<uint8_t, 2>& source) {
  uint8_t cmf = source[0];
  uint8_t flg = source[1];
  // The low four bits must name DEFLATE, the high four a window of at most 32 KiB, and the two
  // bytes read as one number must be a multiple of 31. Bit 0x20 would announce a preset
  // dictionary, which a PNG stream cannot have.
  bool valid = (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && ((cmf << 8) | flg) % 31 == 0 && !(flg & 0x20);
  if (!valid) return {0x78, 0x9C};
  uint8_t level = flg & 0xC0;
  // Fills the low bits so that the pair is a multiple of 31 again. For level 0x80, 0x7880 leaves
  // 3, so the check is 28 and the second byte 0x9C. The outer modulo turns 31 into 0 when nothing
  // has to be added.
  uint8_t check = uint8_t(31 - ((0x78 << 8) | level) % 31) % 31;
  return {0x78, uint8_t(level | check)};
}

// Alpha of one frame pixel for blending over, by colour type.
int PixelAlpha(const ImageMetaData& meta, const uint8_t* px) {
  const std::vector<int>& keys = meta.chromaKeyValues;
  switch (meta.colorType) {
    case 0:
      if (keys.size() >= 1) return px[0] == keys[0] ? 0 : 255;
      return 255;
    case 2:
      if (keys.size() >= 3) return (px[0] == keys[0] && px[1] == keys[1] && px[2] == keys[2]) ? 0 : 255;
      return 255;
    case 3:
      // The tRNS chunk may be shorter than the palette; entries beyond its end are opaque.
      if (px[0] < keys.size()) return keys[px[0]];
      return 255;
    case 4:
      return px[1];
    case 6:
      return px[3];
    default:
      return 255;
  }
}

// Adding a half before the cut to int rounds to the nearest step: 0.5 becomes 128.
uint8_t ToByte(float v) { return uint8_t(std::clamp(int(v * 255.0f + 0.5f), 0, 255)); }

// PNG alpha compositing of `src` (alpha `alpha`) over the canvas pixel `dst`, for colour types 4
// and 6, whose alpha is their last byte.
void CompositeOver(uint8_t* dst, const uint8_t* src, int bpp, int alpha) {
  // Colours are stored without their alpha multiplied in, so each is weighted by its alpha and the
  // sum divided by the resulting one. White with alpha 128 over opaque black gives 128 at alpha
  // 255. When both alphas are zero the colour is set to zero, which avoids dividing by zero.
  float s = float(alpha) / 255.0f;
  float d = float(dst[bpp - 1]) / 255.0f;
  float outA = s + d * (1.0f - s);
  for (int k = 0; k < bpp - 1; ++k) {
    float value = outA > 0.0f ? (float(src[k]) / 255.0f * s + float(dst[k]) / 255.0f * d * (1.0f - s)) / outA : 0.0f;
    dst[k] = ToByte(value);
  }
  dst[bpp - 1] = ToByte(outA);
}

// Zeroes the part of the frame's region that lies on the canvas. Rows are stored with a leading
// filter byte, hence the 1 added to the stride and to the row start; those bytes are left alone.
void ClearRegion(const ImageMetaData& meta, const FrameData& frame, std::vector<uint8_t>& canvas) {
  int bpp = BytesPerPixel(meta.colorType);
  size_t stride = size_t(meta.width) * bpp + 1;
  int x0 = std::clamp(frame.x, 0, meta.width);
  // Summed in 64 bits, since offset plus width could overflow an int before the clamp.
  int x1 = std::clamp(int64_t(frame.x) + frame.width, int64_t(0), int64_t(meta.width));
  int y0 = std::clamp(frame.y, 0, meta.height);
  int y1 = std::clamp(int64_t(frame.y) + frame.height, int64_t(0), int64_t(meta.height));
  if (x1 <= x0) return;
  for (int y = y0; y < y1; ++y)
    std::memset(canvas.data() + size_t(y) * stride + 1 + size_t(x0) * bpp, 0, size_t(x1 - x0) * bpp);
}

}  // namespace

const std::array<uint32_t, 256> CrcTable = MakeCrcTable();

// Holds for 8-bit samples, the only depth ReadHeader accepts. Zero marks an unknown colour type,
// and callers test for it.
int BytesPerPixel(uint8_t colorType) {
  switch (colorType) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 4;
    default: return 0;
  }
}

// Every row carries one filter byte before its pixels, so a 4x2 image with 4 bytes per pixel takes
// 2 * (4 * 4 + 1) = 34 bytes. Sizes that are not positive give 0.
uint64_t ScanlineBytes(int width, int height, int bpp) {
  if (width <= 0 || height <= 0 || bpp <= 0) return 0;
  return uint64_t(height) * (uint64_t(width) * uint64_t(bpp) + 1);
}

// Collects the frame delays without inflating any image data. Only a wrong signature makes it
// fail; a file cut off inside a chunk still returns true with the frames found up to there.
bool GetBasicPNGInfo(std::span<const uint8_t> bytes, int& totalFrames, std::vector<float>& frameTimes,
                     size_t maxFrames) {
  totalFrames = 0;
  frameTimes.clear();
  if (!HasSignature(bytes)) return false;
  size_t offset = pngHeader.size();
  Chunk chunk;
  bool truncated = false;
  // The frame limit is tested first, so no further chunk is read once it is reached.
  while (frameTimes.size() < maxFrames && ReadChunk(bytes, offset, chunk, truncated)) {
    // The same test as the chunk reader's, so both count the same frames.
    if (chunk.type == kFCTL && chunk.data.size() >= kFrameControlLength) frameTimes.push_back(FrameTimeOf(chunk.data.data()));
  }
  totalFrames = static_cast<int>(frameTimes.size());
  return true;
}

// ---------------------------------------------------------------------------------------------
// Chunk reader

ChunkReader::ChunkReader(std::span<const uint8_t> bytes, ImageMetaData& meta, std::vector<FrameData>& frames,
                         Limits limits)
    : m_bytes(bytes), m_meta(meta), m_frames(frames), m_limits(limits) {}

// The first error is the one kept, so a damaged frame noted earlier is not hidden by what stops
// the reading later. The image data gathered so far is dropped, and further calls to Next() return
// Done.
ChunkReader::Step ChunkReader::Fail(std::string error) {
  if (m_error.empty()) m_error = std::move(error);
  m_done = true;
  m_run.clear();
  m_runType = 0;
  return Step::Done;
}

// Lets the helpers that return bool fail in one statement; Next() then returns Done.
bool ChunkReader::Refuse(std::string error) {
  Fail(std::move(error));
  return false;
}

// Reads on until an fcTL chunk has added a frame, or to the end. When it returns FrameControl, the
// new frame has its region and delay but no pixels yet, while the image data of the frame before
// it has already been inflated.
ChunkReader::Step ChunkReader::Next() {
  if (m_done) return Step::Done;
  if (!m_started) {
    m_started = true;
    if (!HasSignature(m_bytes)) return Fail("Invalid PNG! The loaded image was not a valid PNG/APNG format.");
    m_offset = pngHeader.size();
  }
  Chunk chunk;
  bool truncated = false;
  while (ReadChunk(m_bytes, m_offset, chunk, truncated)) {
    // A chunk of another type ends the run. This has to happen before the switch, because FlushRun
    // writes to the last frame and an fcTL chunk is about to add a new one.
    if (m_runType != 0 && chunk.type != m_runType) FlushRun();
    switch (chunk.type) {
      case kIHDR:
        if (!ReadHeader(chunk.data)) return Step::Done;
        break;
      case kPLTE:
        m_meta.colorPaletteBytes.assign(chunk.data.begin(), chunk.data.end());
        break;
      case kTRNS:
        ReadTransparency(chunk.data);
        break;
      case kFCTL:
        if (!ReadFrameControl(chunk.data)) return Step::Done;
        return Step::FrameControl;
      case kIDAT:
      case kFDAT: {
        // Image data belongs to the latest fcTL chunk, so an IDAT chunk with no fcTL before it
        // ends the reading.
        if (m_frames.empty()) return Fail("Invalid PNG! fcTL information missing before image data chunk!");
        std::span<const uint8_t> data = chunk.data;
        // An fdAT chunk starts with a 4-byte sequence number, which is not part of the compressed
        // stream. The number is skipped without being checked.
        if (chunk.type == kFDAT) data = data.size() >= 4 ? data.subspan(4) : std::span<const uint8_t>();
        if (m_runType == 0) {
          m_runType = chunk.type;
          // IDAT data describes the whole image, so it replaces the region that the frame's fcTL
          // chunk gave.
          if (chunk.type == kIDAT) {
            FrameData& frame = m_frames.back();
            frame.width = m_meta.width;
            frame.height = m_meta.height;
            frame.x = 0;
            frame.y = 0;
          }
        }
        // One zlib stream may be split over many chunks at any byte, so the pieces are joined and
        // inflated together.
        m_run.insert(m_run.end(), data.begin(), data.end());
        break;
      }
      default:
        break;
    }
  }
  // A file that stops right after its image data still gives that data to its frame.
  if (m_runType != 0) FlushRun();
  m_done = true;
  // Set only after the last run is flushed, so a message about damaged data in that run takes
  // precedence.
  if (truncated && m_error.empty()) m_error = "Invalid PNG! The file ends inside a chunk.";
  return Step::Done;
}

bool ChunkReader::ReadHeader(std::span<const uint8_t> data) {
  if (m_haveHeader) return Refuse("Invalid PNG! More than one IHDR chunk.");
  if (data.size() < 13) return Refuse("Invalid PNG! The IHDR chunk is too short.");
  uint32_t width = ReadU32(data.data());
  uint32_t height = ReadU32(data.data() + 4);
  // The product is taken in 64 bits, since two 32-bit sides could wrap to a small number and pass
  // the limit.
  if (width == 0 || height == 0 || width > m_limits.maxSide || height > m_limits.maxSide ||
      uint64_t(width) * height > m_limits.maxPixels)
    return Refuse("Invalid PNG! The image size " + std::to_string(width) + "x" + std::to_string(height) +
                " is outside the limit.");
  m_meta.width = int(width);
  m_meta.height = int(height);
  m_meta.bitDepth = data[8];
  m_meta.colorType = data[9];
  m_meta.compressionMethod = data[10];
  m_meta.filterMethod = data[11];
  m_meta.interlaceMethod = data[12];
  m_haveHeader = true;
  // The canvas holds whole bytes per pixel in scanline order, so only 8-bit, non-interlaced
  // images can be composed and written back unchanged.
  if (m_meta.bitDepth != 8)
    return Refuse("Invalid PNG! Only 8-bit images can be animated, this one has " + std::to_string(m_meta.bitDepth) +
                "-bit samples.");
  if (m_meta.interlaceMethod != 0) return Refuse("Invalid PNG! Interlaced images cannot be animated.");
  if (BytesPerPixel(m_meta.colorType) == 0)
    return Refuse("Invalid PNG! Unknown colour type " + std::to_string(m_meta.colorType) + ".");
  if (m_meta.compressionMethod != 0 || m_meta.filterMethod != 0)
    return Refuse("Invalid PNG! Unknown compression or filter method.");
  return true;
}

// How the bytes are read depends on the colour type, so the header must have been read before. The
// raw bytes are kept as well, because BuildFrameFile writes them out unchanged.
void ChunkReader::ReadTransparency(std::span<const uint8_t> data) {
  m_meta.transparencyInfoBytes.assign(data.begin(), data.end());
  m_meta.hasTransparencyChunk = true;
  m_meta.chromaKeyValues.clear();
  // For palette images each byte is the alpha of the entry with the same index. Greyscale and RGB
  // instead name one 16-bit sample per channel that counts as transparent.
  if (m_meta.colorType == 3) {
    m_meta.chromaKeyValues.assign(data.begin(), data.end());
  } else if (m_meta.colorType == 2 && data.size() >= 6) {
    m_meta.chromaKeyValues = {ReadU16(data.data()), ReadU16(data.data() + 2), ReadU16(data.data() + 4)};
  } else if (m_meta.colorType == 0 && data.size() >= 2) {
    m_meta.chromaKeyValues = {ReadU16(data.data())};
  }
}

// Checks the region and the memory cost before the frame is added, so a refused chunk leaves the
// frame list as it was.
bool ChunkReader::ReadFrameControl(std::span<const uint8_t> data) {
  if (!m_haveHeader) return Refuse("Invalid PNG! fcTL chunk before the IHDR chunk.");
  if (data.size() < kFrameControlLength) return Refuse("Invalid PNG! The fcTL chunk is too short.");
  if (m_frames.size() >= m_limits.maxFrames)
    return Refuse("Invalid PNG! More than " + std::to_string(m_limits.maxFrames) + " frames.");
  uint32_t w = ReadU32(data.data() + 4);
  uint32_t h = ReadU32(data.data() + 8);
  uint32_t x = ReadU32(data.data() + 12);
  uint32_t y = ReadU32(data.data() + 16);
  // The sums are taken in 64 bits, so an offset near 2^32 cannot wrap round and pass as inside the
  // image.
  if (w == 0 || h == 0 || uint64_t(x) + w > uint64_t(m_meta.width) || uint64_t(y) + h > uint64_t(m_meta.height))
    return Refuse("Invalid PNG! A frame region lies outside the image.");
  // Each frame keeps its filtered rows and later its canvas: both count against the cap.
  int bpp = BytesPerPixel(m_meta.colorType);
  // A 10x10 frame on a 100x100 RGBA canvas costs 10 * 41 + 100 * 401 = 40510 bytes.
  uint64_t cost = ScanlineBytes(int(w), int(h), bpp) + ScanlineBytes(m_meta.width, m_meta.height, bpp);
  if (m_outputBytes + cost > m_limits.maxOutputBytes)
    return Refuse("Invalid PNG! The animation is larger than the decoder's limit.");
  m_outputBytes += cost;

  FrameData frame;
  frame.width = int(w);
  frame.height = int(h);
  frame.x = int(x);
  frame.y = int(y);
  frame.frameTime = FrameTimeOf(data.data());
  // Says what becomes of the canvas after this frame: 0 keeps it, 1 clears the region, 2 goes back
  // to the state before the frame. PrepareCanvas acts on it for later frames.
  frame.clearFlag = data[24];
  // 0 replaces the canvas pixels, alpha included; other values blend over them.
  frame.blendOperation = data[25];
  m_frames.push_back(std::move(frame));
  return true;
}

// Inflates the gathered image data into the last frame. It expects a run to be open, which also
// means that at least one frame exists.
void ChunkReader::FlushRun() {
  FrameData& frame = m_frames.back();
  m_runType = 0;
  std::vector<uint8_t> run = std::move(m_run);
  // A moved-from vector has unspecified contents, so it is cleared before the next run is gathered
  // in it.
  m_run.clear();
  // Kept so that BuildIdatChunk can carry over the source's compression level bits.
  if (run.size() >= 2) frame.zlibHeaderData = {run[0], run[1]};
  // Without the 2-byte zlib header and the 4-byte Adler-32, whatever window the header
  // declares: raw inflation always takes the largest.
  size_t expected = size_t(ScanlineBytes(frame.width, frame.height, BytesPerPixel(m_meta.colorType)));
  std::span<const uint8_t> body;
  // Two header bytes and four checksum bytes come off: a run of 100 bytes leaves 94. A run of 6
  // bytes or fewer has no body and is passed on as empty.
  if (run.size() > 6) body = std::span<const uint8_t>(run).subspan(2, run.size() - 6);
  auto inflated = DecompressDatastream(body, expected);
  if (inflated) {
    frame.decompressedImageData = inflated.TakeValue();
  } else {
    // A damaged frame draws as transparent rows rather than ending the animation.
    frame.decompressedImageData.clear();
    if (m_error.empty())
      m_error = "Invalid PNG! The image data of frame " + std::to_string(m_frames.size()) + " is damaged (" +
                inflated.Error() + ").";
  }
}

// Reads the whole file in one go. Frames found before an error stay in the list; the error text is
// written only when the caller passes a place for it.
void ProcessPNGChunks(std::span<const uint8_t> bytes, ImageMetaData& meta, std::vector<FrameData>& frames,
                      std::string* error, Limits limits) {
  ChunkReader reader(bytes, meta, frames, limits);
  while (reader.Next() != ChunkReader::Step::Done) {
  }
  if (error) *error = reader.Error();
}

// ---------------------------------------------------------------------------------------------
// Composition

std::vector<uint8_t> PrepareCanvas(const ImageMetaData& meta, const std::vector<FrameData>& frames, size_t index) {
  // An index equal to the number of frames is accepted and gives the canvas after the last one; a
  // larger index gives a blank canvas.
  size_t canvasBytes = size_t(ScanlineBytes(meta.width, meta.height, BytesPerPixel(meta.colorType)));
  if (index == 0 || index > frames.size()) return std::vector<uint8_t>(canvasBytes, 0);
  // The canvas after frame j's dispose: none keeps it, background clears j's region, previous
  // goes back to what j started from.
  for (size_t j = index; j-- > 0;) {
    const FrameData& frame = frames[j];
    // A frame that restores the previous state leaves what it started from, so the answer lies
    // further back. If frame 1 has this flag, frame 2 starts from the canvas of frame 0. When no
    // frame is left, the canvas is blank.
    if (frame.clearFlag == 2) continue;
    // A different size means that this frame does not hold a composed canvas, so there is nothing
    // to start from and the result is blank.
    if (frame.decompressedImageData.size() != canvasBytes) break;
    std::vector<uint8_t> canvas = frame.decompressedImageData;
    if (frame.clearFlag == 1) ClearRegion(meta, frame, canvas);
    return canvas;
  }
  return std::vector<uint8_t>(canvasBytes, 0);
}

// Works on a band of rows, so a frame can be composed in several calls. Bands must go from top to
// bottom without gaps, since the filters read the reconstructed row above. The rows are unfiltered
// in place, so running a row twice would apply its filter twice.
void ApplyFilteringAndBlending(const ImageMetaData& meta, FrameData& frame, std::vector<uint8_t>& canvas,
                               int firstRow, int endRow) {
  const int bpp = BytesPerPixel(meta.colorType);
  if (bpp == 0 || frame.width <= 0 || frame.height <= 0) return;
  const size_t rowBytes = size_t(frame.width) * bpp;
  const size_t stride = rowBytes + 1;
  const size_t canvasStride = size_t(meta.width) * bpp + 1;
  // Missing rows read as zeros; surplus bytes are never touched.
  size_t frameBytes = size_t(ScanlineBytes(frame.width, frame.height, bpp));
  if (frame.decompressedImageData.size() < frameBytes) frame.decompressedImageData.resize(frameBytes, 0);
  size_t canvasBytes = size_t(ScanlineBytes(meta.width, meta.height, bpp));
  if (canvas.size() != canvasBytes) canvas.assign(canvasBytes, 0);

  firstRow = std::max(firstRow, 0);
  endRow = std::min(endRow, frame.height);
  // Pixels outside the canvas are reconstructed (later rows need them) but not drawn.
  const int64_t drawX0 = std::max<int64_t>(0, -int64_t(frame.x));
  // The columns are clipped on both sides. A frame 5 wide at x = -2 on a canvas 10 wide draws its
  // columns 2 to 4 at canvas columns 0 to 2.
  const int64_t drawX1 = std::min<int64_t>(frame.width, int64_t(meta.width) - frame.x);
  uint8_t* data = frame.decompressedImageData.data();

  for (int row = firstRow; row < endRow; ++row) {
    uint8_t* line = data + size_t(row) * stride;
    uint8_t filter = line[0];
    uint8_t* cur = line + 1;
    // The first row has nothing above it, and the filters below count the missing row as zeros.
    const uint8_t* prev = row > 0 ? cur - stride : nullptr;
    switch (filter) {
      case 1:
        // Starts at the second pixel, because the left neighbour of the first one counts as zero.
        // The additions wrap at 256, as PNG filtering requires.
        for (size_t i = size_t(bpp); i < rowBytes; ++i) cur[i] = uint8_t(cur[i] + cur[i - bpp]);
        break;
      case 2:
        if (prev)
          for (size_t i = 0; i < rowBytes; ++i) cur[i] = uint8_t(cur[i] + prev[i]);
        break;
      case 3:
        for (size_t i = 0; i < rowBytes; ++i) {
          int a = i >= size_t(bpp) ? cur[i - bpp] : 0;
          int b = prev ? prev[i] : 0;
          // The sum is made in int so that it does not wrap before it is halved: 200 and 100
          // average to 150.
          cur[i] = uint8_t(cur[i] + ((a + b) >> 1));
        }
        break;
      case 4:
        for (size_t i = 0; i < rowBytes; ++i) {
          uint8_t a = i >= size_t(bpp) ? cur[i - bpp] : 0;
          uint8_t b = prev ? prev[i] : 0;
          uint8_t c = (prev && i >= size_t(bpp)) ? prev[i - bpp] : 0;
          cur[i] = uint8_t(cur[i] + PaethPredictor(a, b, c));
        }
        break;
      default:
        // 0 is None; unknown filter types are read as None rather than failing the frame.
        break;
    }

    int64_t canvasRow = int64_t(frame.y) + row;
    if (canvasRow < 0 || canvasRow >= meta.height || drawX1 <= drawX0) continue;
    // The 1 skips the canvas row's filter byte. On a canvas that started as zeros those bytes stay
    // 0, which marks the rows as unfiltered when they are compressed again.
    uint8_t* dst = canvas.data() + size_t(canvasRow) * canvasStride + 1 + size_t(frame.x + drawX0) * bpp;
    const uint8_t* src = cur + size_t(drawX0) * bpp;
    size_t count = size_t(drawX1 - drawX0);
    if (frame.blendOperation == 0) {
      std::memcpy(dst, src, count * bpp);
      continue;
    }
    for (size_t px = 0; px < count; ++px, dst += bpp, src += bpp) {
      int alpha = PixelAlpha(meta, src);
      if (alpha == 0) continue;
      // A palette index cannot be mixed with another, so any pixel that is not fully transparent
      // is copied whole. Greyscale and RGB pixels are either opaque or skipped, so only the types
      // with their own alpha get as far as CompositeOver.
      if (alpha == 255 || meta.colorType == 3 || bpp < 2) {
        std::memcpy(dst, src, bpp);
      } else {
        CompositeOver(dst, src, bpp, alpha);
      }
    }
  }
}

// Composes the whole frame and then replaces its filtered rows with the finished canvas, which is
// what PrepareCanvas and BuildIdatChunk read. The frame's own rows are gone afterwards, so it can
// be called only once per frame.
void ApplyFilteringAndBlending(const ImageMetaData& meta, FrameData& frame, std::vector<uint8_t> canvas) {
  ApplyFilteringAndBlending(meta, frame, canvas, 0, frame.height);
  frame.decompressedImageData = std::move(canvas);
}

// Picks whichever of left (a), above (b) and upper left (c) is closest to a + b - c. For 10, 20
// and 12 the estimate is 18, the distances are 8, 2 and 6, and 20 is returned. Ties must go to a,
// then b, as in the encoder, or the rows decode wrongly.
uint8_t PaethPredictor(uint8_t a, uint8_t b, uint8_t c) {
  int p = int(a) + int(b) - int(c);
  int pa = std::abs(p - int(a));
  int pb = std::abs(p - int(b));
  int pc = std::abs(p - int(c));
  if (pa <= pb && pa <= pc) return a;
  if (pb <= pc) return b;
  return c;
}

// ---------------------------------------------------------------------------------------------
// Streams, checksums and frame files

Result<std::vector<uint8_t>> DecompressDatastream(std::span<const uint8_t> deflateBytes, size_t maxOutput) {
  return InflateRaw(deflateBytes, maxOutput);
}

std::vector<uint8_t> CompressDatastream(std::span<const uint8_t> bytes) { return DeflateRaw(bytes); }

// zlib stores its checksum with the most significant byte first.
std::array<uint8_t, 4> CalculatezlibChecksum(std::span<const uint8_t> data) {
  uint32_t adler = Adler32(data);
  return {uint8_t(adler >> 24), uint8_t(adler >> 16), uint8_t(adler >> 8), uint8_t(adler)};
}

// Runs over the type and then the data as if they were one sequence, so the two need not be copied
// together. Starting from all ones and inverting at the end is part of the PNG definition.
std::array<uint8_t, 4> CalculateChunkCRC(std::span<const uint8_t> typeBytes, std::span<const uint8_t> dataBytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (std::span<const uint8_t> part : {typeBytes, dataBytes})
    for (uint8_t byte : part) crc = CrcTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  crc = ~crc;
  return {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
}

uint32_t CalculateCRC(std::span<const uint8_t> input) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t byte : input) crc = CrcTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Expects a composed frame, whose rows already include their filter bytes. The zlib stream is put
// together by hand from header, raw DEFLATE data and a checksum, which is taken over the
// uncompressed bytes.
std::vector<uint8_t> BuildIdatChunk(const FrameData& frame) {
  std::vector<uint8_t> data;
  auto header = FrameZlibHeader(frame.zlibHeaderData);
  std::vector<uint8_t> deflated = CompressDatastream(frame.decompressedImageData);
  auto adler = CalculatezlibChecksum(frame.decompressedImageData);
  data.reserve(deflated.size() + 6);
  data.insert(data.end(), header.begin(), header.end());
  data.insert(data.end(), deflated.begin(), deflated.end());
  data.insert(data.end(), adler.begin(), adler.end());
  std::vector<uint8_t> chunk;
  // Twelve bytes for the length, the type and the CRC around the data.
  chunk.reserve(data.size() + 12);
  AppendChunk(chunk, "IDAT", data);
  return chunk;
}

// Takes a complete IDAT chunk, not bare data, and copies it as it is. The order matters to PNG
// readers: the palette comes before the transparency, and both before the image data.
std::vector<uint8_t> BuildFrameFile(const ImageMetaData& meta, std::span<const uint8_t> idatChunk) {
  std::vector<uint8_t> out(pngHeader.begin(), pngHeader.end());
  out.reserve(idatChunk.size() + 128 + meta.colorPaletteBytes.size() + meta.transparencyInfoBytes.size());
  std::vector<uint8_t> ihdr;
  AppendU32(ihdr, uint32_t(meta.width));
  AppendU32(ihdr, uint32_t(meta.height));
  ihdr.insert(ihdr.end(), {meta.bitDepth, meta.colorType, meta.compressionMethod, meta.filterMethod,
                           meta.interlaceMethod});
  AppendChunk(out, "IHDR", ihdr);
  if (!meta.colorPaletteBytes.empty()) AppendChunk(out, "PLTE", meta.colorPaletteBytes);
  if (meta.hasTransparencyChunk) AppendChunk(out, "tRNS", meta.transparencyInfoBytes);
  out.insert(out.end(), idatChunk.begin(), idatChunk.end());
  AppendChunk(out, "IEND", {});
  return out;
}

// An error does not empty the result: the frames read before it are still composed and written,
// next to the error text. Each entry of frameFiles belongs to the frame with the same index.
DecodedAnimation DecodeAnimation(std::span<const uint8_t> bytes, Limits limits) {
  DecodedAnimation out;
  ProcessPNGChunks(bytes, out.meta, out.frames, &out.error, limits);
  for (size_t i = 0; i < out.frames.size(); ++i) {
    // Needs the earlier frames already composed, so this loop cannot be reordered or run in
    // parallel.
    ApplyFilteringAndBlending(out.meta, out.frames[i], PrepareCanvas(out.meta, out.frames, i));
    out.frameFiles.push_back(BuildFrameFile(out.meta, BuildIdatChunk(out.frames[i])));
  }
  return out;
}

}  // namespace engine::apng
