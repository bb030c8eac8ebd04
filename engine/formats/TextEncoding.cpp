/*
 * Converts, checks and repairs Unicode text one code point at a time. DecodeOne is the shared
 * UTF-8 reader, and its callers advance by the len it sets, which is at least 1, so their loops
 * always end. AppendUtf8 is the shared writer. The surrogate mode affects the two conversions,
 * while validation and repair always reject surrogates.
 */
#include "engine/formats/TextEncoding.h"

namespace engine {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Decodes one sequence at text[i]; returns the code point and sets len to the bytes consumed.
// On an invalid sequence returns kReplacement with len = the length of the maximal subpart
// (at least 1). allowSurrogates admits ED A0..BF xx.
char32_t DecodeOne(std::string_view text, size_t i, size_t& len, bool allowSurrogates, bool& valid) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  uint8_t b0 = byte(i);
  valid = true;
  len = 1;
  if (b0 < 0x80) return b0;
  int need;
  char32_t cp;
  uint8_t lo = 0x80, hi = 0xBF;
  // C0 and C1 could only begin overlong forms, so they fall through to the invalid branch along
  // with stray continuation bytes and F5 and above.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    // A smaller second byte would encode a value below 0x800, which fits in two bytes.
    if (b0 == 0xE0) lo = 0xA0;
    // ED 9F ends at U+D7FF; ED A0 would begin the surrogates.
    if (b0 == 0xED && !allowSurrogates) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    // Below 90 the value would fit in three bytes; for F4, above 8F it would pass U+10FFFF.
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    valid = false;
    return kReplacement;
  }
  for (int k = 1; k <= need; ++k) {
    // Text that ends early gives one replacement for the bytes present: a final E2 82 has len 2.
    if (i + k >= text.size()) {
      valid = false;
      len = k;
      return kReplacement;
    }
    uint8_t b = byte(i + k);
    uint8_t l = k == 1 ? lo : 0x80;
    uint8_t h = k == 1 ? hi : 0xBF;
    // The offending byte is not consumed, as it may begin the next character: E2 41 gives U+FFFD
    // and then "A".
    if (b < l || b > h) {
      valid = false;
      len = k;
      return kReplacement;
    }
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  len = need + 1;
  return cp;
}

}  // namespace

// The caller keeps c at or below U+10FFFF; the last branch does not test it.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::u16string Utf8ToUtf16(std::string_view utf8, SurrogateMode mode) {
  std::u16string out;
  // An upper bound, since no sequence yields more units than it has bytes.
  out.reserve(utf8.size());
  bool allow = mode == SurrogateMode::Keep;
  for (size_t i = 0; i < utf8.size();) {
    size_t len;
    bool valid;
    char32_t c = DecodeOne(utf8, i, len, allow, valid);
    i += len;
    if (c >= 0x10000) {
      // U+1F600 leaves 0xF600, which splits into D83D and DE00.
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16, SurrogateMode mode) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    // Only a high surrogate directly followed by a low one forms a pair; the index test guards a
    // high one at the end of the text.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (IsSurrogate(c) && mode == SurrogateMode::Replace) {
      c = kReplacement;
    }
    AppendUtf8(out, c);
  }
  return out;
}

bool IsValidUtf8(std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    size_t len;
    bool valid;
    DecodeOne(utf8, i, len, false, valid);
    if (!valid) return false;
    i += len;
  }
  return true;
}

std::string SanitizeUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    size_t len;
    bool valid;
    char32_t c = DecodeOne(utf8, i, len, false, valid);
    // Tests valid rather than c, because a U+FFFD already in the text decodes to the same value
    // and is copied.
    if (valid)
      out.append(utf8.substr(i, len));
    else
      AppendUtf8(out, c);
    i += len;
  }
  return out;
}

}  // namespace engine
