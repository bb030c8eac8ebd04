// The save-record scramble and the stored-text chain around it: NRBF buffer, Base64, scramble,
// UTF-8, URL escaping, and back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/formats/Base64.h"
#include "engine/formats/NrbfWriter.h"
#include "engine/formats/Scramble.h"
#include "engine/formats/StoredText.h"
#include "engine/formats/TextEncoding.h"
#include "engine/formats/UrlEscape.h"
#include "tests/engine/formats/NrbfSamples.h"

using namespace engine;

namespace {

namespace samples = zindle::test::nrbf_samples;

// Shaped like a shipped key: 14 units, the last one Latin-1, and no 'A' among them.
constexpr std::u16string_view kKey = u"qUiet-tR4ck#9\u00D8";
constexpr ScrambleKey kStoredKey{kKey, 500};

TEST(Scramble, StrideByTextLength) {
  struct Row {
    int length, stride, changed;
  };
  const Row rows[] = {
      {344, 1, 344},    // a 256-byte buffer
      {499, 1, 499},    // below the limit: every character
      {500, 1, 500},    // 500 to 999: still every character
      {999, 1, 999},
      {1368, 2, 684},   // a 1024-byte buffer: every second
      {2732, 5, 546},   // every fifth
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ScrambleStride(r.length, 500), r.stride) << r.length;
    // The key holds no 'A', so each scrambled position differs from the plain text.
    std::u16string plain(r.length, u'A');
    std::u16string scrambled = Scramble(plain, kStoredKey);
    int changed = 0;
    for (int p = 0; p < r.length; ++p)
      if (scrambled[p] != plain[p]) {
        ++changed;
        EXPECT_EQ(p % r.stride, 0) << r.length << " at " << p;
      }
    EXPECT_EQ(changed, r.changed) << r.length;
    EXPECT_EQ(Scramble(scrambled, kStoredKey), plain) << "the scramble undoes itself";
  }
}

TEST(Scramble, KeyUnitFollowsTheTextPositionAndEmptyKeyIsPlain) {
  // Stride 3 over 7 characters: positions 0 and 3 only (7 / 3 = 2 of them, so 6 stays plain),
  // both with key unit 0: the key index is the text position, not a count of scrambled ones.
  const ScrambleKey key{u"\x01\x02\x04", 2};
  EXPECT_EQ(ScrambleStride(7, 2), 3);
  EXPECT_EQ(Scramble(u"@@@@@@@", key), u"A@@A@@@");
  // A limit of zero or less scrambles every character.
  EXPECT_EQ(ScrambleStride(5000, 0), 1);
  EXPECT_EQ(ScrambleStride(5000, -3), 1);
  EXPECT_EQ(Scramble(u"text", ScrambleKey{u"", 500}), u"text");
}

TEST(StoredText, EveryScrambledCharacterSurvivesEscaping) {
  // Scrambled Base64 characters lie in 0..255: spaces, control codes, reserved and Latin-1.
  std::u16string all;
  for (char16_t c = 0; c < 256; ++c) all.push_back(c);
  std::string escaped = UrlEscape(Utf16ToUtf8(all));
  for (char c : escaped) {
    unsigned char b = static_cast<unsigned char>(c);
    EXPECT_TRUE(b > 0x20 && b < 0x7F && (b == '%' || b == '+' || !UrlEscapesByte(b))) << int(b);
  }
  EXPECT_EQ(Utf8ToUtf16(UrlUnescape(escaped)), all);
}

TEST(StoredText, BytesGiveTheWorkedText) {
  // "foobar" is Zm9vYmFy; 8 characters over a limit of 4 scramble positions 0, 2, 4, 6 with key
  // units 0, 2, 1, 0: 'Z'^'f' = '<' (%3c), '9'^' ' = 0x19, 'Y'^0xE9 = U+00B0 (UTF-8 c2 b0),
  // 'F'^'f' = a space ("+").
  const ScrambleKey key{u"f\u00E9 ", 4};
  const std::vector<uint8_t> bytes{'f', 'o', 'o', 'b', 'a', 'r'};
  EXPECT_EQ(EncodeStoredBytes(bytes, key), "%3cm%19v%c2%b0m+y");
  auto back = DecodeStoredBytes("%3cm%19v%c2%b0m+y", key);
  ASSERT_TRUE(back) << back.Error();
  EXPECT_EQ(back.Value(), bytes);
  // Unescaping reads either hex case.
  auto upper = DecodeStoredBytes("%3Cm%19v%C2%B0m+y", key);
  ASSERT_TRUE(upper) << upper.Error();
  EXPECT_EQ(upper.Value(), bytes);
}

TEST(StoredText, GraphRoundTripsAsTheWholeBuffer) {
  for (const char* name : {"settings", "analytics"}) {
    SCOPED_TRACE(name);
    nrbf::Graph graph = samples::Make(name);
    auto serialized = nrbf::Serialize(graph);
    ASSERT_TRUE(serialized) << serialized.Error();
    auto stored = EncodeStoredText(graph, kStoredKey);
    ASSERT_TRUE(stored) << stored.Error();
    EXPECT_EQ(stored.Value(), EncodeStoredBytes(serialized.Value().buffer, kStoredKey));

    // The zero tail behind the stream is stored too.
    auto bytes = DecodeStoredBytes(stored.Value(), kStoredKey);
    ASSERT_TRUE(bytes) << bytes.Error();
    EXPECT_EQ(bytes.Value(), serialized.Value().buffer);

    auto doc = DecodeStoredText(stored.Value(), kStoredKey);
    ASSERT_TRUE(doc) << doc.Error();
    EXPECT_EQ(doc.Value().bytesRead, serialized.Value().length);
    samples::GraphCompare cmp;
    EXPECT_TRUE(cmp.Same(graph.Root(), doc.Value().graph.Root(), "root")) << cmp.Why();
  }
}

// Stored text made from a plain (unscrambled) text, to reach each later step with a known fault.
std::string StoredFrom(std::u16string plain) { return UrlEscape(Utf16ToUtf8(Scramble(std::move(plain), kStoredKey))); }

// The first `length` bytes of a sample's stream.
std::vector<uint8_t> StreamHead(const char* sample, std::size_t length) {
  auto buffer = nrbf::Serialize(samples::Make(sample)).Value().buffer;
  buffer.resize(length);
  return buffer;
}

TEST(StoredText, EachStepRejectsWhatItCannotRead) {
  std::string analytics = EncodeStoredText(samples::Make("analytics"), kStoredKey).Value();
  const ScrambleKey otherKey{u"rUiet-tR4ck#9\u00D8", 500};
  struct Case {
    const char* why;
    std::string stored;
    ScrambleKey key;
    const char* reason;  // part of the error text
  };
  const Case cases[] = {
      {"a unit above ASCII once unscrambled", StoredFrom(u"Zm9v\u00E9mFy"), kStoredKey,
       "not Base64: a character above ASCII at position 4"},
      {"a character outside the alphabet", StoredFrom(u"Zm9v YmF"), kStoredKey, "invalid Base64 character at position 4"},
      {"a length that is not a multiple of 4", StoredFrom(u"Zm9vYmF"), kStoredKey, "not a multiple of 4"},
      {"Base64 but not a stream", EncodeStoredBytes(std::vector<uint8_t>(256, 7), kStoredKey), kStoredKey, ""},
      {"a stream cut short", EncodeStoredBytes(StreamHead("analytics", 40), kStoredKey), kStoredKey, "truncated"},
      // The first key unit touches positions 0, 14, ...: the header no longer reads.
      {"another key", analytics, otherKey, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    auto doc = DecodeStoredText(c.stored, c.key);
    ASSERT_FALSE(doc);
    EXPECT_NE(doc.Error().find(c.reason), std::string::npos) << doc.Error();
  }
  // A graph that does not serialize gives the serializer's reason, not an empty text.
  auto none = EncodeStoredText(nrbf::Graph{}, kStoredKey);
  ASSERT_FALSE(none);
  EXPECT_FALSE(none.Error().empty());
}

}  // namespace
