// Number texts, letter case, GUIDs and Unix time.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/formats/Guid.h"
#include "engine/formats/NumberFormat.h"
#include "engine/formats/TextCase.h"
#include "engine/formats/UnixTime.h"

using namespace engine;

namespace {

// Checks the text helpers against fixed expected strings: numbers with fixed decimals, patterns or
// shortest round-trip digits, letter case, GUID forms and the narrowing of Unix time. The helpers
// are called directly and share no state, so the tests can run in any order. Float and double
// arguments are both used because the number of significant digits kept depends on the type.
TEST(NumberFormat, FixedAndGrouped) {
  EXPECT_EQ(FormatFixed(2.5f, 0), "3");        // halves away from zero
  EXPECT_EQ(FormatFixed(-2.5f, 0), "-3");
  EXPECT_EQ(FormatFixed(0.125f, 2), "0.13");
  EXPECT_EQ(FormatFixed(87.45f, 1), "87.5");   // 87.4499969 taken to 7 digits first
  EXPECT_EQ(FormatFixed(2.675, 2), "2.68");    // 15 digits for doubles
  EXPECT_EQ(FormatFixed(-0.001f, 2), "0.00");  // no sign on a zero result
  EXPECT_EQ(FormatFixed(12.0f, 0), "12");
  EXPECT_EQ(FormatFixed(999.96f, 1), "1000.0");
  EXPECT_EQ(FormatFixed(1e10f, 0), "10000000000");
  EXPECT_EQ(FormatFixed(0.0f, 2), "0.00");
  EXPECT_EQ(FormatFixed(3.14159, 3), "3.142");
  EXPECT_EQ(FormatFixed(std::nan(""), 2), "NaN");
  EXPECT_EQ(FormatFixed(-std::numeric_limits<float>::infinity(), 2), "-Infinity");
  EXPECT_EQ(FormatNumber(1234567.891, 2), "1,234,567.89");
  EXPECT_EQ(FormatNumber(-1234.5f, 0), "-1,235");
  EXPECT_EQ(FormatNumber(999.0f, 0), "999");
  EXPECT_EQ(FormatNumber(0.05, 1), "0.1");
}

TEST(NumberFormat, CustomPatterns) {
  // '#' shows a digit only where the number has one, while '0' forces it, so zero gives an empty
  // text with "##,###.##" but "0" with "#,##0". Rounding comes first: 0.004 is zero at two
  // decimals and also gives an empty text. Other characters, such as " mi", are copied.
  struct Case {
    float value;
    const char* pattern;
    const char* text;
  } cases[] = {
      {0.5f, "##,###.##", ".5"},  // no mandatory integer digit
      {12.0f, "##,###.##", "12"},
      {1234.567f, "##,###.##", "1,234.57"},
      {1234567.5f, "##,###.##", "1,234,568"},  // 7 significant digits leave no decimals
      {0.0f, "##,###.##", ""},
      {0.004f, "##,###.##", ""},
      {-12.25f, "##,###.##", "-12.25"},
      {0.5f, "##,###.00", ".50"},
      {12.0f, "##,###.00", "12.00"},
      {0.0f, "#,##0", "0"},
      {1234.5f, "#,##0", "1,235"},
      {7.0f, "000", "007"},
      {5.0f, "#,##0 mi", "5 mi"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatCustom(c.value, c.pattern), c.text) << c.value << " " << c.pattern;
  // A double keeps 15 significant digits, so the decimals survive here, while the float of similar
  // size above loses them at 7.
  EXPECT_EQ(FormatCustom(1234567.891, "#,##0.00"), "1,234,567.89");
}

TEST(NumberFormat, RoundTripIsShortestAndReadsBack) {
  EXPECT_EQ(FormatRoundTrip(0.1f), "0.1");
  EXPECT_EQ(FormatRoundTrip(0.3), "0.3");
  // The sum is not the double nearest to 0.3, so it takes 17 digits to tell the two apart.
  EXPECT_EQ(FormatRoundTrip(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(FormatRoundTrip(12.0f), "12");
  EXPECT_EQ(FormatRoundTrip(1234567.0f), "1234567");
  // Floats change to exponent form at 1E+07 and doubles at 1E+15. Small values change below
  // 0.0001, and the exponent has a sign and at least two digits.
  EXPECT_EQ(FormatRoundTrip(1e7f), "1E+07");
  EXPECT_EQ(FormatRoundTrip(123456789012345.0), "123456789012345");
  EXPECT_EQ(FormatRoundTrip(1e15), "1E+15");
  EXPECT_EQ(FormatRoundTrip(0.0001), "0.0001");
  EXPECT_EQ(FormatRoundTrip(0.00001), "1E-05");
  EXPECT_EQ(FormatRoundTrip(3.4028235e38f), "3.4028235E+38");
  EXPECT_EQ(FormatRoundTrip(-1.5f), "-1.5");
  // Negative zero keeps its sign here so that it reads back as the same value, unlike a zero
  // result of FormatFixed.
  EXPECT_EQ(FormatRoundTrip(-0.0), "-0");
  for (float f : {0.7f, 1.0f / 3.0f, 123.456f, 1e-3f, 65504.01f}) EXPECT_EQ(std::stof(FormatRoundTrip(f)), f);

  EXPECT_EQ(GroupDigits(1234567), "1,234,567");
  EXPECT_EQ(GroupDigits(123), "123");
  // The sign does not count as a digit when the groups of three are formed from the right.
  EXPECT_EQ(GroupDigits(-1000), "-1,000");
  EXPECT_EQ(GroupDigits(0), "0");
  EXPECT_EQ(GroupDigits(1234567, "."), "1.234.567");
}

TEST(TextCase, TitleCaseByEnUsRules) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"unknown", "Unknown"},
      {"shareit", "Shareit"},
      {"mi getapps store", "Mi Getapps Store"},
      {"hELLO wORLD", "Hello World"},
      {"NASA rocks", "NASA Rocks"},  // all-capital words stay
      {"o'neil-smith", "O'neil-Smith"},
      {"", ""},
  };
  // A hyphen starts a new word but an apostrophe does not, as "O'neil-Smith" shows.
  for (const auto& c : cases) EXPECT_EQ(ToTitleCase(c.in), c.out);
  // Lowering comes first because an all-capital word would be left as it is.
  EXPECT_EQ(ToTitleCase(ToLowerInvariant("SHAREIT")), "Shareit");
  EXPECT_EQ(ToUpperInvariant("xiaomistore"), "XIAOMISTORE");
  EXPECT_EQ(ToLowerInvariant("Com.Tarvel.GAME"), "com.tarvel.game");
}

TEST(Guid, RandomVersion4InBothTextForms) {
  Guid a = Guid::NewRandom();
  Guid b = Guid::NewRandom();
  EXPECT_NE(a, b);
  std::string d = a.ToString();
  ASSERT_EQ(d.size(), 36u);
  EXPECT_EQ(d[8], '-');
  EXPECT_EQ(d[13], '-');
  // Index 14 opens the third group and holds the version digit. Index 19 opens the fourth, where
  // the variant bits 10xx allow only 8, 9, a or b.
  EXPECT_EQ(d[14], '4');
  EXPECT_NE(std::string("89ab").find(d[19]), std::string::npos);
  EXPECT_EQ(d.find_first_not_of("0123456789abcdef-"), std::string::npos);
  std::string n = a.ToString('N');
  // The 'N' form is the same text without its four hyphens, 36 - 4 = 32.
  EXPECT_EQ(n.size(), 32u);
  EXPECT_EQ(Guid::Parse(d), a);
  EXPECT_EQ(Guid::Parse(n), a);
  EXPECT_FALSE(Guid::Parse("not-a-guid"));
  // The length and the hyphens are right here, so only a check of the digits can reject it.
  EXPECT_FALSE(Guid::Parse("zzzzzzzz-zzzz-zzzz-zzzz-zzzzzzzzzzzz"));
}

TEST(UnixTime, ThirtyTwoBitsIsTheTruncatedSixtyFour) {
  int64_t now = UnixTimeSeconds64();
  EXPECT_GT(now, 1700000000);  // after November 2023
  EXPECT_EQ(TruncateUnixSeconds(now), static_cast<int32_t>(now));
  int32_t now32 = UnixTimeSeconds32();
  // The two values come from separate clock reads, so a few seconds of difference are allowed.
  // Widening to 64 bits keeps the subtraction from overflowing.
  EXPECT_LE(std::abs(int64_t(now32) - now), 5);
  EXPECT_EQ(TruncateUnixSeconds(2147483647LL), 2147483647);
  // 2147483648 is 0x80000000, and its low 32 bits read as a signed number are INT32_MIN.
  EXPECT_EQ(TruncateUnixSeconds(2147483648LL), INT32_MIN);  // the 2038 wrap
}

}  // namespace
