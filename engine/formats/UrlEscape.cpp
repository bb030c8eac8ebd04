/*
 * Escapes and unescapes bytes for URLs, with the escaping driven by tables. The compiler first
 * builds a yes/no table of bytes to escape, then from it a table of ready-made output texts, so
 * the order of the constants matters. UrlEscape uses the first to size its result and the second
 * to fill it; UrlUnescape needs neither and parses the hex digits itself.
 */
#include "engine/formats/UrlEscape.h"

#include <array>
#include <cstring>

namespace engine {

namespace {

constexpr std::array<bool, 256> MakeEscapeTable() {
  std::array<bool, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = b < 0x20 || b > 0x7E;
  for (unsigned char b : {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x2B, 0x2C, 0x2F, 0x3A, 0x3B, 0x3C,
                          0x3D, 0x3E, 0x3F, 0x40, 0x5B, 0x5C, 0x5D, 0x5E, 0x60, 0x7B, 0x7C, 0x7D})
    t[b] = true;
  return t;
}

constexpr std::array<bool, 256> kEscape = MakeEscapeTable();
constexpr char kHex[] = "0123456789abcdef";

struct Escaped {
  char text[4];
  size_t length;
};

constexpr std::array<Escaped, 256> MakeEscapedTable() {
  std::array<Escaped, 256> t{};
  for (int b = 0; b < 256; ++b) {
    if (b == 0x20) {
      t[b] = {{'+', 0, 0, 0}, 1};
    } else if (kEscape[b]) {
      // High nibble first: '+' is 0x2B and gives "%2b", which keeps it apart from the "+" that
      // stands for a space.
      t[b] = {{'%', kHex[b >> 4], kHex[b & 15], 0}, 3};
    } else {
      t[b] = {{static_cast<char>(b), 0, 0, 0}, 1};
    }
  }
  return t;
}

constexpr std::array<Escaped, 256> kEscaped = MakeEscapedTable();

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool UrlEscapesByte(unsigned char byte) { return kEscape[byte]; }

std::string UrlEscape(std::string_view bytes) {
  size_t n = bytes.size();
  for (char ch : bytes) n += kEscape[static_cast<unsigned char>(ch)] ? 2 : 0;
  // Each byte copies its 4-byte table entry and moves on by the entry's length: no branches.
  std::string out(n + 3, '\0');
  // The 3 spare bytes take the tail of the last 4-byte copy; the resize below drops them.
  char* o = out.data();
  for (char ch : bytes) {
    const Escaped& e = kEscaped[static_cast<unsigned char>(ch)];
    std::memcpy(o, e.text, 4);
    o += e.length;
  }
  out.resize(n);
  return out;
}

std::string UrlUnescape(std::string_view text) {
  // Each step writes one byte for one or three read, so a buffer of the input's size is large
  // enough.
  std::string out(text.size(), '\0');
  char* o = out.data();
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    char c = text[i];
    if (c == '+') {
      *o++ = ' ';
    } else if (c == '%' && i + 2 < n && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      *o++ = static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      *o++ = c;
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

}  // namespace engine
