#pragma once
// Raw DEFLATE and zlib streams (zlib underneath). Inflation always takes an output cap, so a
// small hostile input cannot expand into unbounded memory.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/formats/Result.h"

namespace engine {

/// zlib's default level.
constexpr int kDeflateDefaultLevel = -1;

/// Raw DEFLATE (no header, no checksum). Level -1 (default) or 0..9.
std::vector<uint8_t> DeflateRaw(std::span<const uint8_t> bytes, int level = kDeflateDefaultLevel);
/// Inflates a raw DEFLATE stream. Fails on corrupt or truncated data and when the output would
/// exceed maxOutput bytes. Bytes after the end of the stream are ignored.
Result<std::vector<uint8_t>> InflateRaw(std::span<const uint8_t> bytes, size_t maxOutput);

/// zlib stream: 2-byte header, DEFLATE data, Adler-32.
std::vector<uint8_t> ZlibCompress(std::span<const uint8_t> bytes, int level = kDeflateDefaultLevel);
/// Also checks the header and the Adler-32.
Result<std::vector<uint8_t>> ZlibDecompress(std::span<const uint8_t> bytes, size_t maxOutput);

}  // namespace engine
