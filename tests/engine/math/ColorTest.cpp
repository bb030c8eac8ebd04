/*
 * Converts colours between floats, bytes, hex text and HSV, and checks the limits at each step.
 * Hex text is parsed into either colour type, and float channels become bytes by limiting and
 * rounding, so a byte colour survives the trip through floats. Arithmetic on float colours is not
 * limited.
 */
#include "engine/math/Color.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace engine {
namespace {

TEST(Color, HexParsesSixAndEightDigits) {
  struct Case {
    const char* text;
    Color32 expected;
  };
  // Six digits leave alpha at 255, and eight supply it. Either letter case is read: 1a, 2B and 3c
  // are 26, 43 and 60.
  const Case good[] = {{"FF0000", {255, 0, 0, 255}},
                       {"00ff0080", {0, 255, 0, 128}},
                       {"1a2B3c", {26, 43, 60, 255}},
                       {"00000000", {0, 0, 0, 0}}};
  for (const Case& c : good) {
    const std::optional<Color32> parsed = Color32::FromHex(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(*parsed, c.expected) << c.text;
    // Each byte is turned into a float and rounded back, and must come out unchanged.
    const std::optional<Color> asFloat = Color::FromHex(c.text);
    ASSERT_TRUE(asFloat.has_value());
    EXPECT_EQ(Color32(*asFloat), c.expected) << c.text;
  }
  EXPECT_EQ(*Color::FromHex("FFFFFF"), Color::white);
}

TEST(Color, HexRejectsBadInput) {
  // Length and digits are both checked. Entries such as "FF-000" and " FF0000" would get past a
  // lenient number parser that accepts signs or leading spaces.
  const char* bad[] = {"",         "#FF0000", "FF00",     "FF00001",   "FF0000FF00",
                       "GG0000",   " FF0000", "FF0000 ", "FF-000",    "0x0000",
                       "ff00zz00", "-"};
  for (const char* text : bad) {
    EXPECT_FALSE(Color32::FromHex(text).has_value()) << '"' << text << '"';
    EXPECT_FALSE(Color::FromHex(text).has_value()) << '"' << text << '"';
  }
  // An embedded NUL is not a terminator.
  EXPECT_FALSE(Color32::FromHex(std::string_view("FF\0000", 6)).has_value());
}

TEST(Color, HexWritesUpperCaseAndRoundTrips) {
  EXPECT_EQ(Color::red.ToHex(), "FF0000");
  // Alpha is written only on request; 0.5 x 255 = 127.5 rounds to 128, hex 80.
  EXPECT_EQ(Color(0, 1, 0, 0.5f).ToHex(true), "00FF0080");
  // The channel value 7 keeps its leading zero, so the text stays at eight digits.
  EXPECT_EQ(Color32(26, 43, 60, 7).ToHex(true), "1A2B3C07");
  EXPECT_EQ(Color32::FromHex("C0FFEE42")->ToHex(true), "C0FFEE42");
  // Out-of-range channels are limited, not wrapped.
  EXPECT_EQ(Color(2.0f, -1.0f, 0.0f).ToHex(), "FF0000");
}

TEST(Color, ByteConversionRoundsAndLimits) {
  // The half rounds up to 128, while 1.5 and -0.2 are held at 255 and 0.
  EXPECT_EQ(Color32(Color(0.5f, 1.0f / 255.0f, 1.5f, -0.2f)), Color32(128, 1, 255, 0));
  const Color back = Color32(51, 102, 153, 255);
  EXPECT_NEAR(back.r, 0.2f, 1e-6f);
  EXPECT_NEAR(back.b, 0.6f, 1e-6f);
  // Lerp between bytes drops the fraction, so 127.5 becomes 127 here, unlike the 128 from the
  // float conversion above.
  EXPECT_EQ(Color32::Lerp({0, 0, 0, 0}, {255, 255, 255, 255}, 0.5f), Color32(127, 127, 127, 127));
  // The blend factor is limited to 1.
  EXPECT_EQ(Color32::Lerp({0, 0, 0, 0}, {255, 255, 255, 255}, 3.0f), Color32(255, 255, 255, 255));
}

TEST(Color, NamedColoursArithmeticAndLerp) {
  EXPECT_EQ(Color::gray, Color::grey);
  EXPECT_EQ(Color::clear.a, 0.0f);
  EXPECT_EQ(Color::Lerp(Color::black, Color::white, 0.25f), Color(0.25f, 0.25f, 0.25f, 1));
  EXPECT_EQ(Color::Lerp(Color::black, Color::white, -1.0f), Color::black);
  EXPECT_EQ(Color::red * Color::yellow, Color(1, 0, 0, 1));
  // Alpha is added like the other channels and may go above 1.
  EXPECT_EQ(Color::red + Color::blue, Color(1, 0, 1, 2));
  EXPECT_EQ(Color::white * 0.5f, Color(0.5f, 0.5f, 0.5f, 0.5f));
}

// Hue is a fraction of a full turn. For (1, 0, 0.5) the raw hue is -0.5 / 6 = -1/12, which wraps
// to 11/12. For (0.2, 0.4, 0.3) saturation is 0.2 / 0.4 = 0.5 and hue is (2 + 0.5) / 6 = 5/12.
TEST(Color, HsvConversionsRoundTrip) {
  struct Case {
    Color rgb;
    float h, s, v;
  };
  const Case cases[] = {{Color::red, 0, 1, 1},
                        {Color::green, 1.0f / 3, 1, 1},
                        {Color::blue, 2.0f / 3, 1, 1},
                        {Color::black, 0, 0, 0},
                        {Color::gray, 0, 0, 0.5f},
                        {Color(1, 0, 0.5f), 11.0f / 12, 1, 1},
                        {Color(0.2f, 0.4f, 0.3f), 5.0f / 12, 0.5f, 0.4f}};
  for (const Case& c : cases) {
    // The outputs start at -1 so that greys and black must have hue and saturation written as 0.
    float h = -1, s = -1, v = -1;
    Color::RGBToHSV(c.rgb, h, s, v);
    EXPECT_NEAR(h, c.h, 1e-5f) << c.rgb.ToString();
    EXPECT_NEAR(s, c.s, 1e-5f) << c.rgb.ToString();
    EXPECT_NEAR(v, c.v, 1e-5f) << c.rgb.ToString();
    EXPECT_EQ(Color::HSVToRGB(h, s, v), c.rgb) << c.rgb.ToString();
  }
  // Hue 1 is a full turn and gives the same colour as hue 0.
  EXPECT_EQ(Color::HSVToRGB(1.0f, 1, 1), Color::red);
  // With the last argument false, the value of 3 is limited to 1.
  EXPECT_EQ(Color::HSVToRGB(0.5f, 1, 3, false), Color::cyan);
}

}  // namespace
}  // namespace engine
