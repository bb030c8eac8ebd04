/*
 * Runs zlib's CRC-32 and Adler-32 over a span piece by piece, each call taking the previous result
 * as its seed, so the split does not change the checksum. Empty input returns the seed unchanged.
 */
#include "engine/formats/Checksum.h"

#include <zlib.h>

#include <algorithm>

namespace engine {

namespace {
// zlib takes uInt lengths; feed huge inputs in pieces.
constexpr size_t kPiece = 1u << 30;
}  // namespace

uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc) {
  uLong c = crc;
  for (size_t i = 0; i < bytes.size(); i += kPiece)
    c = crc32(c, bytes.data() + i, static_cast<uInt>(std::min(kPiece, bytes.size() - i)));
  return static_cast<uint32_t>(c);
}

uint32_t Adler32(std::span<const uint8_t> bytes, uint32_t adler) {
  uLong a = adler;
  for (size_t i = 0; i < bytes.size(); i += kPiece)
    a = adler32(a, bytes.data() + i, static_cast<uInt>(std::min(kPiece, bytes.size() - i)));
  return static_cast<uint32_t>(a);
}

}  // namespace engine
