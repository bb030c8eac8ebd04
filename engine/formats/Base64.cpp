/*
 * Turns bytes into padded Base64 text and back, through one alphabet and a reverse table built
 * from it at compile time, so the two directions cannot disagree. Encoding packs three bytes into
 * 24 bits and cuts them into four 6-bit indexes. Decoding runs a quick loop over the leading
 * groups, then a careful one that handles the last group, its padding and the reporting of bad
 * characters.
 */
#include "engine/formats/Base64.h"

#include <array>

namespace engine {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> MakeDecodeTable() {
  std::array<int8_t, 256> table{};
  for (auto& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}

constexpr std::array<int8_t, 256> kDecode = MakeDecodeTable();

}  // namespace

std::string Base64Encode(std::span<const uint8_t> bytes) {
  std::string out;
  // Rounds up to whole groups, so the writes through o exactly fill the string: 4 bytes give (4 +
  // 2) / 3 * 4 = 8 characters.
  out.resize((bytes.size() + 2) / 3 * 4);
  size_t o = 0;
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
    out[o++] = kAlphabet[(v >> 18) & 63];
    out[o++] = kAlphabet[(v >> 12) & 63];
    out[o++] = kAlphabet[(v >> 6) & 63];
    out[o++] = kAlphabet[v & 63];
  }
  size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t v = uint32_t(bytes[i]) << 16;
    if (rest == 2) v |= uint32_t(bytes[i + 1]) << 8;
    out[o++] = kAlphabet[(v >> 18) & 63];
    out[o++] = kAlphabet[(v >> 12) & 63];
    out[o++] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out[o++] = '=';
  }
  return out;
}

Result<std::vector<uint8_t>> Base64Decode(std::string_view text) {
  using R = Result<std::vector<uint8_t>>;
  if (text.size() % 4 != 0) return R::Fail("Base64 text length is not a multiple of 4");
  size_t pad = 0;
  if (!text.empty() && text.back() == '=') pad = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  // Leaves the last group to the careful loop, as only that one may hold padding; 8 characters
  // give fast = 4.
  size_t fast = text.size() >= 4 ? text.size() - 4 : 0;
  size_t i = 0;
  for (; i < fast; i += 4) {
    int32_t a = kDecode[static_cast<uint8_t>(text[i])], b = kDecode[static_cast<uint8_t>(text[i + 1])];
    int32_t c = kDecode[static_cast<uint8_t>(text[i + 2])], d = kDecode[static_cast<uint8_t>(text[i + 3])];
    // A bad character reads as -1 and its sign bit survives the OR, so one test covers all four.
    if ((a | b | c | d) < 0) break;  // the careful loop below names the bad character
    uint32_t v = (uint32_t(a) << 18) | (uint32_t(b) << 12) | (uint32_t(c) << 6) | uint32_t(d);
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
  }
  for (; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) {
      char c = text[i + k];
      int8_t d = kDecode[static_cast<uint8_t>(c)];
      if (d < 0) {
        bool padding = c == '=' && last && k >= 4 - pad;
        if (!padding) return R::Fail("invalid Base64 character at position " + std::to_string(i + k));
        d = 0;
      }
      v = (v << 6) | static_cast<uint32_t>(d);
    }
    // "QQ==" has pad 2, so n is 1: v is 0x410000 and only 0x41 goes out.
    size_t n = last ? 3 - pad : 3;
    out.push_back(static_cast<uint8_t>(v >> 16));
    if (n > 1) out.push_back(static_cast<uint8_t>(v >> 8));
    if (n > 2) out.push_back(static_cast<uint8_t>(v));
  }
  return R::Ok(std::move(out));
}

}  // namespace engine
