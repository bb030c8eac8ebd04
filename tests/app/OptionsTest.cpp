/*
 * Hands argument lists straight to the parser without starting the program, then checks the parsed
 * fields of one long valid line and the error text for a table of invalid ones.
 */
#include <gtest/gtest.h>

#include "app/Options.h"

using zindle::app::ParseOptions;

namespace {

TEST(Options, GoodCommandLines) {
  // Both value forms, "--name value" and "--name=value", are mixed in one call, so each must
  // consume exactly its own arguments.
  auto r = ParseOptions({"--headless", "--frames", "120", "--seconds=2.5", "--data-dir", "/tmp/z", "--seed", "7",
                         "--screenshot", "out.png", "--width", "800", "--height=600", "--fullscreen",
                         "--graphics-tier", "2", "--map", "2"});
  // Stops the test on failure, because seconds is dereferenced below.
  ASSERT_TRUE(r.ok()) << r.error;
  const auto& o = r.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 120);
  EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
  EXPECT_EQ(o.dataDir, "/tmp/z");
  EXPECT_EQ(o.seed, 7u);
  EXPECT_EQ(o.screenshot, "out.png");
  EXPECT_EQ(o.width, 800);
  EXPECT_EQ(o.height, 600);
  EXPECT_TRUE(o.fullscreen);
  EXPECT_EQ(o.graphicsTier, 2);
  EXPECT_EQ(o.map, 2);
  EXPECT_TRUE(ParseOptions({"--help"}).options.help);
  EXPECT_TRUE(ParseOptions({}).ok());
}

TEST(Options, BadCommandLinesSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Some rows fail only at the edge: 4294967296 is 2^32, one more than 32 unsigned bits hold, and
  // "12x" begins with a valid number.
  const Case cases[] = {
      {{"--bogus"}, "unknown option: --bogus"},
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "-1"}, "bad value for --frames"},
      {{"--frames", "12x"}, "bad value for --frames"},
      {{"--seconds", "nan"}, "bad value for --seconds"},
      {{"--seed", "4294967296"}, "bad value for --seed"},
      {{"--width", "10"}, "bad value for --width"},
      {{"--graphics-tier", "4"}, "bad value for --graphics-tier"},
      {{"--map", "3"}, "bad value for --map"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--screenshot="}, "bad value for --screenshot"},
      {{"stray"}, "unknown option: stray"},
  };
  for (const auto& c : cases) {
    auto r = ParseOptions(c.args);
    EXPECT_FALSE(r.ok()) << c.args[0];
    // A substring match, so the error may carry further text around the message.
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
  }
}

}  // namespace
