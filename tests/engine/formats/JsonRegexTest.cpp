// JSON into plain structs and the regular expressions the promo catalogue relies on.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/formats/Json.h"
#include "engine/formats/Regex.h"

using namespace engine;

namespace {

// Shaped like a promo catalogue entry; missing members must stay at these values.
struct Entry {
  std::string slotid;
  int32_t adid = 0;
  int64_t updatetime = 0;
  bool active = false;
  std::string adurl, imgurl, animated_imgurl;
};

// The caller owns the reader and gets the failures through it: members that can't be read leave
// their defaults in the entry, and what went wrong is found in the reader afterwards.
std::vector<Entry> ReadCatalogue(const nlohmann::json& doc, JsonReader& reader) {
  std::vector<Entry> entries;
  // The callback runs for elements that are objects. Of the four elements in the test below it
  // sees three; the string at index 3 adds an error and no entry.
  reader.ReadObjects("slots", [&](JsonReader& r) {
    Entry e;
    // A failed read does not break the chain. In slots[1] the bad adid is reported and the bad
    // active after it is still reached and reported too.
    r.Read("slotid", e.slotid).Read("adid", e.adid).Read("updatetime", e.updatetime).Read("active", e.active);
    r.Read("adurl", e.adurl).Read("imgurl", e.imgurl).Read("animated_imgurl", e.animated_imgurl);
    entries.push_back(e);
  });
  (void)doc;
  return entries;
}

TEST(Json, ReadsPresentMembersLeavesMissingOnesAndReportsWrongTypes) {
  auto doc = ParseJson(R"({"slots":[
      {"slotid":"1a","adid":5,"updatetime":1700000000000,"active":true,"adurl":"u","imgurl":"i"},
      {"slotid":"1b","adid":"six","active":1,"imgurl":null},
      {"slotid":2,"adid":3000000000,"updatetime":1.7e12},
      "not an object"]})");
  ASSERT_TRUE(doc) << doc.Error();
  JsonReader reader(doc.Value());
  auto entries = ReadCatalogue(doc.Value(), reader);
  // This has to stop the test on failure, because entries[0] to entries[2] are indexed below.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].slotid, "1a");
  EXPECT_EQ(entries[0].adid, 5);
  EXPECT_EQ(entries[0].updatetime, 1700000000000LL);
  EXPECT_TRUE(entries[0].active);
  EXPECT_EQ(entries[0].animated_imgurl, "");  // missing: unset
  EXPECT_EQ(entries[1].adid, 0);              // wrong type: unset
  EXPECT_FALSE(entries[1].active);
  EXPECT_EQ(entries[1].imgurl, "");           // null counts as missing
  EXPECT_EQ(entries[2].slotid, "");
  EXPECT_EQ(entries[2].adid, 0);              // out of the 32-bit range
  EXPECT_EQ(entries[2].updatetime, 1700000000000LL);  // a whole number in float form still reads

  EXPECT_FALSE(reader.Ok());
  const auto& errors = reader.Errors();
  // Two errors come from slots[1], two from slots[2] and one from slots[3]. The null imgurl and
  // the absent members add none, so a missing member can be told from a wrong one.
  ASSERT_EQ(errors.size(), 5u) << reader.ErrorText();
  EXPECT_EQ(errors[0], "slots[1].adid: expected an integer, got string");
  EXPECT_EQ(errors[1], "slots[1].active: expected a boolean, got number");
  EXPECT_EQ(errors[2], "slots[2].slotid: expected a string, got number");
  EXPECT_NE(errors[3].find("slots[2].adid"), std::string::npos);
  EXPECT_EQ(errors[4], "slots[3]: expected an object, got string");
}

TEST(Json, ParseErrorsAndNonObjectsAreReportedNotThrown) {
  // The empty text and a complete object followed by more text count as parse errors too, and so
  // does a byte that can't occur in UTF-8.
  for (const char* bad : {"", "{", "{\"a\":}", "[1,2", "{\"a\":1} trailing", "\xFF"}) {
    auto r = ParseJson(bad);
    EXPECT_FALSE(r) << bad;
    EXPECT_NE(r.Error().find("parse error"), std::string::npos) << r.Error();
  }
  // Any JSON value parses; it is the reader that asks for an object. The failed Read leaves x at 7
  // and adds no second error, since the whole error text is the one message about the root.
  auto arr = ParseJson("[1]");
  ASSERT_TRUE(arr);
  JsonReader reader(arr.Value());
  int32_t x = 7;
  reader.Read("x", x);
  EXPECT_FALSE(reader.IsObject());
  EXPECT_EQ(x, 7);
  EXPECT_EQ(reader.ErrorText(), "value: expected an object, got array");

  auto obj = ParseJson(R"({"key":"k","udpStore":"XiaomiStore","list":["a",2,"b"]})");
  ASSERT_TRUE(obj);
  JsonReader r(obj.Value());
  // An optional tells a missing member from an empty one: store gets a value, missing stays
  // without one, and neither case is an error.
  std::optional<std::string> store, missing;
  std::vector<std::string> list;
  r.Read("udpStore", store).Read("cloudProjectId", missing).Read("list", list);
  EXPECT_EQ(store, "XiaomiStore");
  EXPECT_FALSE(missing);
  // An element of the wrong type is dropped and the rest are kept, so three elements give two
  // strings. The error still names the index in the JSON array, 1.
  EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(r.ErrorText(), "list[1]: expected a string, got number");
}

struct FirstMatch {
  const char* subject;
  const char* match;  // nullptr: no match
};

template <size_t N>
void ExpectFirstMatches(const Regex& re, const FirstMatch (&cases)[N]) {
  // An expected "" differs from nullptr: the pattern must match there, with no characters. The
  // ASSERT below guards the dereference of m and leaves only this helper, not the calling test.
  for (const auto& c : cases) {
    auto m = re.Search(c.subject);
    if (!c.match) {
      EXPECT_FALSE(m) << c.subject;
      continue;
    }
    ASSERT_TRUE(m) << c.subject;
    EXPECT_EQ(m->Group(c.subject), c.match) << c.subject;
  }
}

TEST(Regex, PackageNameByLookBehindAndNegativeLookAhead) {
  auto re = Regex::Compile(R"((?<=id=)((?!(&|\?)).)*)");
  ASSERT_TRUE(re) << re.Error();
  // The match starts right after "id=" and takes one character at a time until the next is "&" or
  // "?". With nothing after "id=" it repeats zero times, which gives an empty match rather than
  // none.
  const FirstMatch cases[] = {
      {"https://play.google.com/store/apps/details?id=com.tarvel.game&hl=en", "com.tarvel.game"},
      {"https://play.google.com/store/apps/details?id=com.tarvel.game", "com.tarvel.game"},
      {"market://details?hl=en&id=com.a.b?ref=x", "com.a.b"},
      {"https://play.google.com/store/apps/details?id=", ""},
      {"https://example.com/no-package", nullptr},
  };
  ExpectFirstMatches(re.Value(), cases);
}

TEST(Regex, ImageExtensionAfterTheUploadsPath) {
  // The first "." after the uploads path, letters in A..z, and one more character that is none
  // of ( ) ? | and the double quote.
  auto re = Regex::Compile(R"(/uploads/adverts/[^.]*\K\.[A-z]+[^()?|"])");
  ASSERT_TRUE(re) << re.Error();
  // In "ad11.png?v=2" the letters first take "png", but the last class refuses "?". The letters
  // give back the "g", the last class takes it, and the match is ".png". Dots in the host name
  // don't matter, as \K drops everything up to the extension only after the path has matched.
  const FirstMatch cases[] = {
      {"https://promo.example/uploads/adverts/ad11.png", ".png"},
      {"https://promo.example/uploads/adverts/ad11.png?v=2", ".png"},
      {"https://promo.example/uploads/adverts/anim.gif\"", ".gif"},
      {"https://cdn.example.v2/uploads/adverts/x.jpeg", ".jpeg"},
      {"https://promo.example/images/ad11.png", nullptr},
  };
  ExpectFirstMatches(re.Value(), cases);
}

TEST(Regex, CompileErrorsReplaceAndSearchAll) {
  auto bad = Regex::Compile("(unclosed");
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.Error().find("offset"), std::string::npos) << bad.Error();
  // Look-behind must have a bounded length in this engine.
  EXPECT_FALSE(Regex::Compile("(?<=a.*)b"));

  auto digits = Regex::Compile(R"((\d+)([a-z]))").TakeValue();
  auto m = digits.Search("slot 12b");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->Group("slot 12b", 1), "12");
  EXPECT_EQ(m->Group("slot 12b", 2), "b");
  // Replace changes every match unless its third argument is false, which stops it after the
  // first. $0 is the whole match, $1 and $2 are the groups.
  EXPECT_EQ(digits.Replace("1a 2b 33c", "$2$1").Value(), "a1 b2 c33");
  EXPECT_EQ(digits.Replace("1a 2b", "[$0]", false).Value(), "[1a] 2b");
  EXPECT_EQ(digits.SearchAll("1a 2b 33c").size(), 3u);

  auto secure = Regex::Compile("http://").TakeValue();
  std::string longText(10000, 'x');
  // Each replacement is one character longer than its match, so 10017 characters become 10019 and
  // the result does not fit in a buffer of the subject's size.
  longText += "http://a http://b";
  auto replaced = secure.Replace(longText, "https://");
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced.Value(), std::string(10000, 'x') + "https://a https://b");

  // Catastrophic backtracking ends as "no match" instead of hanging.
  auto evil = Regex::Compile("(a+)+$").TakeValue();
  // The "!" keeps $ from matching after the run of letters, and 64 letters can be split between
  // the nested repeats in 2^63 ways.
  EXPECT_FALSE(evil.IsMatch(std::string(64, 'a') + "!"));
  // Invalid UTF-8 in a subject is searched, not refused.
  EXPECT_TRUE(Regex::Compile("b").Value().IsMatch("a\xFF" "b"));
}

}  // namespace
