// Our NRBF writer and reader against each other, and the reader against broken and hostile
// streams. The runtime peer checks compatibility in NrbfPeerTest.cpp.

#include <gtest/gtest.h>

#include <algorithm>

#include "NrbfSamples.h"
#include "engine/formats/Base64.h"
#include "engine/formats/NrbfReader.h"
#include "engine/formats/NrbfWriter.h"

using namespace engine::nrbf;
namespace samples = zindle::test::nrbf_samples;

namespace {

// Exercises the NRBF writer and reader by turning graphs into bytes and back, and by feeding the
// reader streams that are damaged or built by hand. The round-trip tests serialize, deserialize,
// then compare values, sizes and object identity. The tests on bad input cut, flip or assemble
// bytes and look for a failed result that carries a message. The small byte builders in the middle
// each give one record or field, and Stream joins them behind a fixed header, so the order of its
// arguments is the order in the stream.
const char* kSamples[] = {"settings-default", "settings", "analytics", "promo", "mix"};

// Uses EXPECT because a fatal ASSERT cannot stand in a function that returns a value. On failure
// it returns no bytes, which the reader refuses as truncated, so the caller's own ASSERT on the
// document then stops the test.
std::vector<uint8_t> Write(const Graph& g) {
  auto r = Serialize(g);
  EXPECT_TRUE(r) << r.Error();
  return r ? r.Value().buffer : std::vector<uint8_t>{};
}

TEST(Nrbf, EverySampleRoundTripsThroughOurWriterAndReader) {
  for (const char* name : kSamples) {
    Graph g = samples::Make(name);
    auto written = Serialize(g);
    ASSERT_TRUE(written) << name << ": " << written.Error();
    const SerializedBuffer& buf = written.Value();
    auto read = Deserialize(buf.buffer);
    ASSERT_TRUE(read) << name << ": " << read.Error();
    // The reader stops at the message end; the zero tail stays unread.
    EXPECT_EQ(read.Value().bytesRead, buf.length) << name;
    samples::GraphCompare cmp;
    EXPECT_TRUE(cmp.Same(g.Root(), read.Value().graph.Root(), "root")) << name << ": " << cmp.Why();
  }
}

TEST(Nrbf, ReadRecordsAnswerTypedQueries) {
  Graph g = samples::Make("promo");
  // The document stays in a named variable because root, square and ad3 are plain pointers to
  // objects reached through its graph.
  auto doc = Deserialize(Write(g));
  ASSERT_TRUE(doc) << doc.Error();
  const ClassObject* root = doc.Value().graph.Root()->AsClass();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->typeName, "AdJsonFileData");
  auto slots = ListItems(root->GetObject("slotInts"));
  ASSERT_TRUE(slots);
  ASSERT_EQ(slots->size(), 2u);
  const ClassObject* square = std::get<Object*>((*slots)[0])->AsClass();
  EXPECT_EQ(square->GetInt32("slotInt"), 1);
  auto ads = ListItems(square->GetObject("advert"));
  ASSERT_TRUE(ads);
  ASSERT_EQ(ads->size(), 5u);
  const ClassObject* ad3 = std::get<Object*>((*ads)[3])->AsClass();
  EXPECT_EQ(ad3->GetChar("slotChar"), u'd');
  EXPECT_EQ(ad3->GetInt64("lastUpdated"), 1700000000003LL);
  // A null string reads as present-but-null; a missing member or a wrong type as nullopt.
  ASSERT_TRUE(ad3->GetString("packageName"));
  EXPECT_FALSE(ad3->GetString("packageName")->has_value());
  EXPECT_FALSE(ad3->GetString("nope"));
  // lastUpdated holds an Int64, so asking for an Int32 gives nullopt instead of a narrowed number.
  EXPECT_FALSE(ad3->GetInt32("lastUpdated"));

  auto settings = Deserialize(Write(samples::Make("settings")));
  ASSERT_TRUE(settings);
  const ClassObject* s = settings.Value().graph.Root()->AsClass();
  EXPECT_EQ(s->GetEnum("ControlMethod"), 1);
  EXPECT_EQ(s->GetSingle("RotationSensitivity"), 23.5f);
}

TEST(Nrbf, BufferStartsAt256AndDoublesOrGrowsToTheNeed) {
  Graph g = samples::Make("settings-default");
  auto small = Serialize(g).TakeValue();
  // The stream needs more than 256 bytes but no more than 512, so one doubling of the starting
  // size is enough.
  EXPECT_EQ(small.buffer.size(), 512u);
  EXPECT_GT(small.length, 256u);
  EXPECT_TRUE(std::all_of(small.buffer.begin() + small.length, small.buffer.end(), [](uint8_t b) { return b == 0; }));

  // The progress record fills 1024 bytes, so its Base64 text has 1368 characters.
  auto analytics = Serialize(samples::Make("analytics")).TakeValue();
  EXPECT_EQ(analytics.buffer.size(), 1024u);
  // Base64 covers the whole buffer, zero tail included: 1024 bytes make 342 groups of three, the
  // last one padded, and 342 * 4 = 1368.
  EXPECT_EQ(engine::Base64Encode(analytics.buffer).size(), 1368u);

  Graph tiny;
  tiny.SetRoot(tiny.NewClass("T", samples::Lib()));
  EXPECT_EQ(Serialize(tiny).Value().buffer.size(), 256u);

  // One 5000-byte array write is more than doubling gives: the buffer takes exactly the need
  // of its first 4096-byte piece, then doubles.
  Graph big;
  // uint8_t{7} selects the byte alternative of Value, which has to agree with the Byte element
  // type declared for the array.
  std::vector<Value> bytes(5000, uint8_t{7});
  ArrayObject* arr = big.NewArray(MemberType::Of(PrimitiveType::Byte), bytes);
  big.SetRoot(arr);
  auto out = Serialize(big).TakeValue();
  // The header is one record byte and four 32-bit integers, 17 bytes. The array info is a record
  // byte, the id, the length and the element type: 1 + 4 + 4 + 1 = 10.
  size_t headerAndArrayInfo = 17 + 10;
  // The final 1 is the message end record.
  EXPECT_EQ(out.length, headerAndArrayInfo + 5000 + 1);
  // The first piece needs 27 + 4096 = 4123 bytes, more than 256 doubled, so the buffer becomes
  // exactly 4123. The other 904 bytes no longer fit, and doubling gives 8246.
  EXPECT_EQ(out.buffer.size(), 2 * (headerAndArrayInfo + 4096));
}

TEST(Nrbf, WriterRefusesGraphsTheRuntimeCouldNotWrite) {
  {
    Graph g;
    // A graph whose root was never set has nothing to write and is refused.
    EXPECT_FALSE(Serialize(g));
  }
  {
    Graph g;
    ClassObject* c = g.NewClass("T", samples::Lib());
    c->Add("n", MemberType::Of(PrimitiveType::Int32), std::string("not an int"));
    g.SetRoot(c);
    auto r = Serialize(g);
    EXPECT_FALSE(r);
    // The message names the type and the member, so a mismatch can be found in a large graph.
    EXPECT_NE(r.Error().find("T.n"), std::string::npos) << r.Error();
  }
  {
    Graph g;
    ClassObject* c = g.NewClass("T", samples::Lib());
    // 0xD800 is half of a surrogate pair and has no UTF-8 form on its own.
    c->AddChar("c", char16_t(0xD800));
    g.SetRoot(c);
    EXPECT_FALSE(Serialize(g));
  }
  {
    // A value type that contains itself would be written inline for ever.
    Graph g;
    ClassObject* v = g.NewClass("V", samples::Lib());
    v->valueType = true;
    v->AddObject("self", MemberType::Class("V", samples::Lib()), v);
    ClassObject* root = g.NewClass("T", samples::Lib());
    root->AddObject("v", MemberType::Class("V", samples::Lib()), v);
    g.SetRoot(root);
    EXPECT_FALSE(Serialize(g));
  }
}

// Unlike a value type that contains itself, a cycle of references can be written, because the
// second visit to an object needs only its id.
TEST(Nrbf, CyclesOfReferencesRoundTrip) {
  Graph g;
  ClassObject* a = g.NewClass("Node", samples::Lib());
  ClassObject* b = g.NewClass("Node", samples::Lib());
  MemberType node = MemberType::Class("Node", samples::Lib());
  a->AddObject("next", node, b);
  b->AddObject("next", node, a);
  g.SetRoot(a);
  auto doc = Deserialize(Write(g));
  ASSERT_TRUE(doc) << doc.Error();
  const ClassObject* ra = doc.Value().graph.Root()->AsClass();
  const ClassObject* rb = ra->GetObject("next")->AsClass();
  // Compares pointers, not contents: the way back must lead to the same object and not to an equal
  // copy.
  EXPECT_EQ(rb->GetObject("next"), ra);
}

TEST(Nrbf, EveryTruncationIsAnError) {
  for (const char* name : kSamples) {
    auto buf = Serialize(samples::Make(name)).TakeValue();
    // Stops before buf.length because a cut there is the complete stream. The longest cut, length
    // - 1, lacks only the message end byte. Cuts inside the zero tail would read without error, so
    // buffer.size() would be the wrong bound.
    for (size_t n = 0; n < buf.length; ++n) {
      auto r = Deserialize(std::span<const uint8_t>(buf.buffer.data(), n));
      ASSERT_FALSE(r) << name << " cut at " << n;
      ASSERT_FALSE(r.Error().empty());
    }
  }
}

TEST(Nrbf, CorruptedBytesNeverCrash) {
  auto buf = Serialize(samples::Make("mix")).TakeValue();
  size_t failures = 0;
  for (size_t i = 0; i < buf.length; ++i) {
    // The masks flip the lowest bit, the highest bit and all bits, so a byte 0x05 becomes 0x04,
    // 0x85 and 0xFA. Each round starts from a fresh copy, so just one byte is wrong at a time. A
    // changed stream may still read; only a failure must carry a message.
    for (uint8_t x : {0x01, 0x80, 0xFF}) {
      auto copy = buf.buffer;
      copy[i] ^= x;
      auto r = Deserialize(copy);
      if (!r) {
        ++failures;
        EXPECT_FALSE(r.Error().empty());
      }
    }
  }
  // Most of the stream is string text, where any byte is valid; the record structure is not.
  EXPECT_GT(failures, 0u);
}

// Streams assembled by hand: header, then the given bytes.
std::vector<uint8_t> Stream(std::initializer_list<std::vector<uint8_t>> parts, int32_t root = 1) {
  // Byte 0 is the header record type, 1 to 4 the root id, 5 to 8 the header id -1, 9 to 12 the
  // major version 1 and 13 to 16 the minor version 0. The root id is overwritten below, and the
  // wrong-version case changes byte 9.
  std::vector<uint8_t> s = {0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0};
  std::memcpy(&s[1], &root, 4);
  for (const auto& p : parts) s.insert(s.end(), p.begin(), p.end());
  return s;
}
std::vector<uint8_t> I32(int32_t v) {
  // Copies the integer in the machine's byte order, which is the stream's order on a little-endian
  // machine.
  std::vector<uint8_t> b(4);
  std::memcpy(b.data(), &v, 4);
  return b;
}
std::vector<uint8_t> Str(const std::string& s) {
  std::vector<uint8_t> b;
  b.reserve(s.size() + 1);
  // A length takes one byte only up to 127, since the format stores seven bits per byte and uses
  // the top bit to say that more follow. Longer strings need their prefix written by hand, as in
  // the nesting and limits test.
  b.push_back(static_cast<uint8_t>(s.size()));
  for (char c : s) b.push_back(static_cast<uint8_t>(c));
  return b;
}
// Record type 11 ends the message. Most hand-built streams finish with it, so that the intended
// defect is what fails and not a missing end.
const std::vector<uint8_t> kEnd = {11};
std::vector<uint8_t> Lib2() {
  // Record type 12 declares a library. Its id 2 is the default library of ClassOneMember, so it
  // has to come first in the stream.
  auto b = std::vector<uint8_t>{12};
  auto id = I32(2), name = Str("L");
  b.insert(b.end(), id.begin(), id.end());
  b.insert(b.end(), name.begin(), name.end());
  return b;
}
// ClassWithMembersAndTypes id 1 "C", one member "m" of the given type byte and extra info.
std::vector<uint8_t> ClassOneMember(int32_t id, uint8_t binaryType, std::vector<uint8_t> info, int32_t lib = 2) {
  // The fields must keep this order: id, class name, member count, member name, type byte, extra
  // type info, library id. The member's value is not included, so the caller appends it. For
  // example, type 0 with info {8} is an Int32 and is followed by I32(5), while type 2 has no info
  // and is followed by a whole record.
  std::vector<uint8_t> b = {5};
  for (auto& part : {I32(id), Str("C"), I32(1), Str("m"), std::vector<uint8_t>{binaryType}, info, I32(lib)})
    b.insert(b.end(), part.begin(), part.end());
  return b;
}

TEST(Nrbf, HostileStreamsGiveClearErrors) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* error;  // part of the expected message
  } cases[] = {
      {"empty input", {}, "truncated"},
      {"not a stream", {1, 2, 3}, "not a serialized object stream"},
      {"wrong version", [] { auto s = Stream({kEnd}); s[9] = 2; return s; }(), "version"},
      {"no message end", Stream({Lib2(), ClassOneMember(1, 0, {8}), I32(5)}), "truncated"},
      {"root never defined", Stream({Lib2(), ClassOneMember(7, 0, {8}), I32(5), kEnd}), "root object 1"},
      {"unknown library", Stream({ClassOneMember(1, 0, {8}, 9), I32(5), kEnd}), "unknown library"},
      {"dangling reference", Stream({Lib2(), ClassOneMember(1, 2, {}), {9}, I32(44), kEnd}), "unknown object id 44"},
      {"duplicate id", Stream({Lib2(), ClassOneMember(1, 1, {}), {6}, I32(1), Str("s"), kEnd}), "used twice"},
      {"id zero", Stream({Lib2(), ClassOneMember(0, 0, {8}), I32(5), kEnd}, 0), "object id 0"},
      {"bad primitive type", Stream({Lib2(), ClassOneMember(1, 0, {17}), kEnd}), "primitive type"},
      {"bad member type", Stream({Lib2(), ClassOneMember(1, 9, {}), kEnd}), "member type"},
      {"metadata of unknown object", Stream({{1}, I32(1), I32(3), kEnd}), "metadata"},
      {"huge member count", Stream({Lib2(), {5}, I32(1), Str("C"), I32(0x7FFFFFF0), kEnd}), "member count"},
      {"negative array length", Stream({{16}, I32(1), I32(-1), kEnd}), "negative"},
      {"primitive array longer than the stream", Stream({{15}, I32(1), I32(1000000), {8}, kEnd}), "exceeds the stream"},
      // Two billion nulls from six bytes must not be allocated.
      {"null run far past the array", Stream({{16}, I32(1), I32(4), {14}, I32(0x7FFFFFFF), kEnd}), "null run"},
      {"array too long for the value budget", Stream({{16}, I32(1), I32(0x7FFFFFFF), kEnd}), "too many values"},
      {"null multiple in a member", Stream({Lib2(), ClassOneMember(1, 2, {}), {13, 2}, kEnd}), "unexpected record type 13"},
      {"string length overflow", Stream({{6}, I32(1), {0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, kEnd}), "string length"},
      {"string longer than the stream", Stream({{6}, I32(1), {0x7F}, {'a'}, kEnd}), "truncated"},
      {"rank 2 array", Stream({{7}, I32(1), {2}, I32(2), I32(1), I32(1), {0, 8}, I32(0), kEnd}), "rank"},
      {"unknown record", Stream({{42}, kEnd}), "unexpected record type 42"},
      {"invalid Char", Stream({Lib2(), ClassOneMember(1, 0, {3}), {0xFF}, kEnd}), "invalid Char"},
  };
  for (const auto& c : cases) {
    auto r = Deserialize(c.bytes);
    ASSERT_FALSE(r) << c.what;
    // Matching part of the message shows that the reader failed for the intended reason, since a
    // stream with one defect could also fail at some later step.
    EXPECT_NE(r.Error().find(c.error), std::string::npos) << c.what << ": " << r.Error();
  }
}

TEST(Nrbf, LimitsBoundNestingAndCopiedStrings) {
  // An object nested inline 200 deep.
  std::vector<uint8_t> deep = Stream({Lib2()});
  for (int i = 1; i <= 200; ++i) {
    // Type 4 is a class from a library, and its info is the name "C" with library id 2. Each
    // record leaves its member value open, so the next record becomes that value. The innermost
    // value and the message end are absent: without a depth limit the error would be a truncation
    // instead.
    auto rec = ClassOneMember(i, 4, {1, 'C', 2, 0, 0, 0});
    deep.insert(deep.end(), rec.begin(), rec.end());
  }
  auto r = Deserialize(deep);
  ASSERT_FALSE(r);
  EXPECT_NE(r.Error().find("nested too deeply"), std::string::npos) << r.Error();

  // One 100 KB string referenced 1000 times would copy 100 MB.
  std::vector<uint8_t> amp = Stream({{17}, I32(1), I32(1001), {6}, I32(2), {0xA0, 0x8D, 0x06}});
  amp.resize(amp.size() + 100000, 'x');
  for (int i = 0; i < 1000; ++i) {
    // A reference takes five bytes in the stream but costs a 100000-byte copy in the graph, so the
    // size of the input alone does not bound the memory used.
    amp.push_back(9);
    auto id = I32(2);
    amp.insert(amp.end(), id.begin(), id.end());
  }
  amp.push_back(11);
  ReadLimits limits;
  // 10 MiB is 10485760 bytes, room for 104 copies of the string but not for 105.
  limits.maxStringBytes = 10u << 20;
  auto a = Deserialize(amp, limits);
  ASSERT_FALSE(a);
  EXPECT_NE(a.Error().find("string data exceeds"), std::string::npos) << a.Error();
  // With a larger budget the same stream reads, each item a copy of the string.
  limits.maxStringBytes = 200u << 20;
  auto ok = Deserialize(amp, limits);
  ASSERT_TRUE(ok) << ok.Error();
  const ArrayObject* arr = ok.Value().graph.Root()->AsArray();
  EXPECT_EQ(std::get<std::string>(arr->items[1000]).size(), 100000u);
}

TEST(Nrbf, TrailingBytesAfterTheMessageEndAreNotRead) {
  auto buf = Serialize(samples::Make("settings")).TakeValue();
  std::vector<uint8_t> withJunk(buf.Used().begin(), buf.Used().end());
  // These bytes are not zero, so the reader would notice them if it went on past the message end.
  withJunk.insert(withJunk.end(), {0xDE, 0xAD, 0xBE, 0xEF});
  auto r = Deserialize(withJunk);
  ASSERT_TRUE(r) << r.Error();
  EXPECT_EQ(r.Value().bytesRead, buf.length);
}

TEST(Nrbf, InvalidUtf8InStringsReadsAsReplacementCharacters) {
  auto s = Stream({{6}, I32(1), {3, 'a', 0xFF, 'b'}, kEnd});
  // A root that is a string is not an object graph.
  EXPECT_FALSE(Deserialize(s));
  auto arr = Stream({{17}, I32(1), I32(1), {6}, I32(2), {3, 'a', 0xFF, 'b'}, kEnd});
  auto r = Deserialize(arr);
  ASSERT_TRUE(r) << r.Error();
  // The byte 0xFF becomes U+FFFD, which is EF BF BD in UTF-8. The literal is split because 'b' is
  // a hex digit and would otherwise be taken into the \xBD escape.
  EXPECT_EQ(std::get<std::string>(r.Value().graph.Root()->AsArray()->items[0]), "a\xEF\xBF\xBD" "b");
}

}  // namespace
