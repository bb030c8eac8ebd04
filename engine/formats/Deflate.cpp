/*
 * Wraps zlib's stream calls for raw DEFLATE and for zlib streams. The four public functions only
 * pick the window bits, whose sign selects the format, and hand over to one shared compressor or
 * decompressor. Compression makes a single finishing call, while decompression feeds input and
 * grows output in pieces of up to 64 KiB until the stream ends, the cap is passed or the data
 * proves bad.
 */
#include "engine/formats/Deflate.h"

#include <zlib.h>

#include <algorithm>
#include <string>

namespace engine {

namespace {

// Raw streams use negative window bits; zlib streams the plain 15.
constexpr int kRawWindow = -15;
constexpr int kZlibWindow = 15;
constexpr size_t kChunk = 1u << 16;

std::vector<uint8_t> Compress(std::span<const uint8_t> bytes, int level, int windowBits) {
  z_stream zs{};
  if (level < -1 || level > 9) level = Z_DEFAULT_COMPRESSION;
  deflateInit2(&zs, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
  std::vector<uint8_t> out(deflateBound(&zs, static_cast<uLong>(bytes.size())));
  zs.next_in = const_cast<Bytef*>(bytes.data());
  zs.avail_in = static_cast<uInt>(bytes.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  // The buffer is deflateBound-sized, so one finishing call completes the stream.
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

Result<std::vector<uint8_t>> Decompress(std::span<const uint8_t> bytes, size_t maxOutput, int windowBits) {
  using R = Result<std::vector<uint8_t>>;
  z_stream zs{};
  if (inflateInit2(&zs, windowBits) != Z_OK) return R::Fail("inflate could not start");
  std::vector<uint8_t> out;
  size_t inPos = 0;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    // Refills only once zlib has used up the previous piece, since next_in still points at unread
    // bytes until then.
    if (zs.avail_in == 0 && inPos < bytes.size()) {
      size_t n = std::min(kChunk, bytes.size() - inPos);
      zs.next_in = const_cast<Bytef*>(bytes.data() + inPos);
      zs.avail_in = static_cast<uInt>(n);
      inPos += n;
    }
    size_t used = out.size();
    if (used >= maxOutput) {
      // One more byte of room tells a stream that ends exactly at the cap from one that goes on.
      uint8_t probe;
      zs.next_out = &probe;
      zs.avail_out = 1;
      rc = inflate(&zs, Z_NO_FLUSH);
      // Zero here means the probe byte was filled, so the data goes past the cap. A stream that
      // only had its end marker or checksum left to read leaves avail_out at 1.
      if (zs.avail_out == 0) {
        inflateEnd(&zs);
        return R::Fail("inflated data exceeds the limit of " + std::to_string(maxOutput) + " bytes");
      }
    } else {
      size_t room = std::min(kChunk, maxOutput - used);
      out.resize(used + room);
      zs.next_out = out.data() + used;
      zs.avail_out = static_cast<uInt>(room);
      rc = inflate(&zs, Z_NO_FLUSH);
      // Cuts off the unfilled tail, so out.size() is the exact inflated count when the next pass
      // compares it with maxOutput.
      out.resize(used + (room - zs.avail_out));
    }
    if (rc == Z_STREAM_END) break;
    // Z_BUF_ERROR only says that no progress was possible, so it is fatal just when no input is
    // left; otherwise the loop goes round with more input or fresh room.
    if (rc == Z_BUF_ERROR && zs.avail_in == 0 && inPos >= bytes.size()) {
      inflateEnd(&zs);
      return R::Fail("compressed data is truncated");
    }
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      std::string msg = zs.msg ? zs.msg : "corrupt compressed data";
      inflateEnd(&zs);
      return R::Fail("inflate failed: " + msg);
    }
  }
  inflateEnd(&zs);
  return R::Ok(std::move(out));
}

}  // namespace

std::vector<uint8_t> DeflateRaw(std::span<const uint8_t> bytes, int level) {
  return Compress(bytes, level, kRawWindow);
}

Result<std::vector<uint8_t>> InflateRaw(std::span<const uint8_t> bytes, size_t maxOutput) {
  return Decompress(bytes, maxOutput, kRawWindow);
}

std::vector<uint8_t> ZlibCompress(std::span<const uint8_t> bytes, int level) {
  return Compress(bytes, level, kZlibWindow);
}

Result<std::vector<uint8_t>> ZlibDecompress(std::span<const uint8_t> bytes, size_t maxOutput) {
  return Decompress(bytes, maxOutput, kZlibWindow);
}

}  // namespace engine
