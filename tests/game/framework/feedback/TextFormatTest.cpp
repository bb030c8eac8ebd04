/*
 * Pins the exact strings TT builds for coloured markup, prices, zero padding and distances, in one
 * table of finished results against expected text.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/framework/feedback/TT.h"

namespace {

TEST(TT, ColourMarkupAndNumbers) {
  struct Case {
    std::string got;
    std::string expected;
  };
  // xprice groups digits in threes, while price leaves them plain. moarZeros pads to a minimum
  // width and never cuts, so 7 at width 3 becomes 007 but 12345 stays whole. formatDistance rounds
  // to two decimals and drops trailing zeros down to one decimal, so 1234.567 gives 1,234.57 and
  // 12 gives 12.0; newFormatDistance keeps both decimals.
  const Case cases[] = {
      {TT::red("Fine"), "[F83636]Fine[-]"},
      {TT::red(-10), "[F83636]-10[-]"},
      {TT::blue(5), "[DFC960]5[-]"},
      {TT::realBlue("x"), "[6464DF]x[-]"},
      {TT::green(250), "[60FE60]250[-]"},
      {TT::black("b"), "[000000]b[-]"},
      {TT::white("w"), "[FFFFFF]w[-]"},
      {TT::slate("s"), "[181818]s[-]"},
      {TT::grey("g"), "[666666]g[-]"},
      {TT::yellow("y"), "[E5E500]y[-]"},
      {TT::alpha("a"), "[88FFFFFF]a[-]"},
      // Prices: plain digits whatever useDP says.
      {TT::price(1500, false), "1500"},
      {TT::price(1500, true), "1500"},
      {TT::price(-25, true), "-25"},
      {TT::xprice(1234567), "1,234,567"},
      {TT::xprice(123), "123"},
      {TT::xprice(1000), "1,000"},
      {TT::moarZeros(7, 3), "007"},
      {TT::moarZeros(12345, 3), "12345"},
      {TT::moarZeros(42, 2), "42"},
      // Distances: a decimal point always, and a digit before it.
      {TT::formatDistance(0.5f), "0.5"},
      {TT::formatDistance(12.0f), "12.0"},
      {TT::formatDistance(1234.567f), "1,234.57"},
      {TT::formatDistance(0.0f), "0.0"},
      {TT::newFormatDistance(12.0f), "12.00"},
      {TT::newFormatDistance(0.5f), "0.50"},
      {TT::newFormatDistance(98765.4f), "98,765.40"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

}  // namespace
