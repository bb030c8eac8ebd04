/*
 * Makes random GUIDs and converts them to and from hex text. Text follows the order of the byte
 * array, two digits per byte with the high one first, so parsing what was printed gives back an
 * equal value.
 */
#include "engine/formats/Guid.h"

#include <random>

namespace engine {

Guid Guid::NewRandom() {
  std::random_device source;
  Guid g;
  for (size_t i = 0; i < 16; i += 4) {
    uint32_t r = source();
    for (size_t k = 0; k < 4; ++k) g.bytes[i + k] = static_cast<uint8_t>(r >> (8 * k));
  }
  // The version goes in the high half of byte 6 and the variant in the top two bits of byte 8:
  // 0xFF becomes 0x4F and 0xBF.
  g.bytes[6] = static_cast<uint8_t>((g.bytes[6] & 0x0F) | 0x40);
  g.bytes[8] = static_cast<uint8_t>((g.bytes[8] & 0x3F) | 0x80);
  return g;
}

std::string Guid::ToString(char format) const {
  const char* hex = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < 16; ++i) {
    if (format != 'N' && (i == 4 || i == 6 || i == 8 || i == 10)) out += '-';
    out += hex[bytes[i] >> 4];
    out += hex[bytes[i] & 15];
  }
  return out;
}

std::optional<Guid> Guid::Parse(std::string_view text) {
  bool dashed = text.size() == 36;
  if (!dashed && text.size() != 32) return std::nullopt;
  Guid g;
  size_t pos = 0;
  for (size_t i = 0; i < 16; ++i) {
    // The length check above keeps pos in range: 32 digits plus these four dashes make 36.
    if (dashed && (i == 4 || i == 6 || i == 8 || i == 10)) {
      if (text[pos] != '-') return std::nullopt;
      ++pos;
    }
    int v = 0;
    for (int k = 0; k < 2; ++k) {
      char c = text[pos++];
      int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
      if (d < 0) return std::nullopt;
      v = v * 16 + d;
    }
    g.bytes[i] = static_cast<uint8_t>(v);
  }
  return g;
}

}  // namespace engine
