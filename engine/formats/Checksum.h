#pragma once
// CRC-32 (the PNG/zlib polynomial) and Adler-32, over zlib's implementations.

#include <cstdint>
#include <span>

namespace engine {

/// Pass the previous result as `crc` to continue over several pieces (0 to start).
uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);
/// Pass the previous result as `adler` to continue (1 to start).
uint32_t Adler32(std::span<const uint8_t> bytes, uint32_t adler = 1);

}  // namespace engine
