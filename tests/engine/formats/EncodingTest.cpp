// Base64, UTF-8/UTF-16 and URL escaping: the text layers of the stored save records.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/formats/Base64.h"
#include "engine/formats/TextEncoding.h"
#include "engine/formats/UrlEscape.h"

using namespace engine;

namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Base64, EncodesTheStandardVectors) {
  struct Case {
    const char* plain;
    const char* encoded;
  } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Base64Encode(Bytes(c.plain)), c.encoded);
    auto decoded = Base64Decode(c.encoded);
    ASSERT_TRUE(decoded) << c.encoded;
    EXPECT_EQ(decoded.Value(), Bytes(c.plain));
  }
}

TEST(Base64, RoundTripsEveryByteAndZeroTail) {
  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  all.resize(512, 0);  // a serializer buffer ends in zero bytes; they must survive
  std::string text = Base64Encode(all);
  EXPECT_EQ(text.size(), 684u);
  EXPECT_NE(text.find('+'), std::string::npos);
  EXPECT_NE(text.find('/'), std::string::npos);
  auto back = Base64Decode(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back.Value(), all);
}

TEST(Base64, RejectsMalformedText) {
  const char* bad[] = {
      "Zg=",       // length not a multiple of 4
      "Zg==Zg==",  // padding in the middle
      "Z===",      // three padding characters
      "Zm9v YmFy", // whitespace
      "Zm9-",      // URL-safe alphabet is not ours
      "=Zm9",      // padding first
      "Zm\x80v",   // byte above ASCII
  };
  for (const char* text : bad) {
    auto r = Base64Decode(text);
    EXPECT_FALSE(r) << text;
    EXPECT_FALSE(r.Error().empty());
  }
}

TEST(TextEncoding, KeepsEveryUtf16CodeUnit) {
  // A pair, both lone halves, a BMP character, a NUL and plain ASCII.
  std::u16string text = {u'A', 0xD83D, 0xDE00, 0xD800, u'x', 0xDC00, 0x00E9, 0x0000, 0xFFFF};
  std::string utf8 = Utf16ToUtf8(text);
  EXPECT_EQ(Utf8ToUtf16(utf8), text);
  // The pair became one 4-byte sequence, the lone halves 3-byte sequences of their own.
  EXPECT_NE(utf8.find("\xF0\x9F\x98\x80"), std::string::npos);
  EXPECT_NE(utf8.find("\xED\xA0\x80"), std::string::npos);
  EXPECT_FALSE(IsValidUtf8(utf8));
}

TEST(TextEncoding, ReplaceModeWritesWhatTheRuntimeWrites) {
  std::u16string text = {u'a', 0xD800, u'b'};
  EXPECT_EQ(Utf16ToUtf8(text, SurrogateMode::Replace), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80", SurrogateMode::Replace), (std::u16string{0xFFFD, 0xFFFD, 0xFFFD}));
}

TEST(TextEncoding, InvalidUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string in;
    std::u16string out;
  } cases[] = {
      {"\xC3", {0xFFFD}},                     // truncated 2-byte sequence
      {"\xC0\xAF", {0xFFFD, 0xFFFD}},         // overlong
      {"\xE2\x82", {0xFFFD}},                 // truncated 3-byte sequence is one subpart
      {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},  // above U+10FFFF
      {"a\xFF" "b", {u'a', 0xFFFD, u'b'}},
      {"\xE2\x82\xAC", {0x20AC}},             // valid euro sign
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.in), c.out);
  EXPECT_EQ(SanitizeUtf8("a\xFF"), "a\xEF\xBF\xBD");
  EXPECT_TRUE(IsValidUtf8("h\xC3\xA9llo \xF0\x9F\x98\x80"));
}

TEST(UrlEscape, EveryByteFollowsTheStoredRules) {
  const std::string reserved = "!\"#$%&'+,/:;<=>?@[\\]^`{|}";
  ASSERT_EQ(reserved.size(), 25u);
  const char* hex = "0123456789abcdef";
  for (int b = 0; b < 256; ++b) {
    std::string in(1, static_cast<char>(b));
    std::string expected;
    if (b == 0x20)
      expected = "+";
    else if (b < 0x20 || b > 0x7E || reserved.find(static_cast<char>(b)) != std::string::npos)
      expected = std::string("%") + hex[b >> 4] + hex[b & 15];
    else
      expected = in;
    EXPECT_EQ(UrlEscape(in), expected) << "byte " << b;
    EXPECT_EQ(UrlUnescape(expected), in) << "byte " << b;
  }
}

TEST(UrlEscape, EscapesTextAsUtf8AndUnescapesLeniently) {
  // A scrambled Latin-1 character is two UTF-8 bytes, each escaped.
  EXPECT_EQ(UrlEscape(Utf16ToUtf8(u"a\u00e9 b")), "a%c3%a9+b");
  EXPECT_EQ(Utf8ToUtf16(UrlUnescape("a%C3%A9+b")), u"a\u00e9 b");
  // A "%" without two hex digits passes through as it is.
  EXPECT_EQ(UrlUnescape("100%"), "100%");
  EXPECT_EQ(UrlUnescape("%4"), "%4");
  EXPECT_EQ(UrlUnescape("%zz%41"), "%zzA");
  EXPECT_EQ(UrlUnescape("~*()-._"), "~*()-._");
}

}  // namespace
