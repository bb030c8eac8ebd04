#include <gtest/gtest.h>

#include "tests/app/AppTestSupport.h"

namespace {

using namespace zindle::test;

// Runs the built program as a player would and reads its log file.
TEST(Program, HeadlessBoundedRunQuitsCleanlyAndLogs) {
  const std::string bin = ProgramPath();
  ASSERT_FALSE(bin.empty()) << "ZINDLE_BINARY is not set";
  std::string dir = FreshDir("zindle_program_test");
  EXPECT_EQ(RunCommand(bin + " --headless --frames 30 --seed 1 --data-dir " + dir + " 2>/dev/null"), 0);
  EXPECT_NE(ReadFile(dir + "/zindle.log").find("app: quit"), std::string::npos);

  EXPECT_EQ(RunCommand(bin + " --frames nope 2>/dev/null"), 2);
  EXPECT_EQ(RunCommand(bin + " --no-such-flag 2>/dev/null"), 2);
}

// A new player (empty data folder) first meets the consent screen; a returning one the menu.
TEST(Program, HeadlessRunOf600FramesShowsTheFirstScreen) {
  const std::string bin = ProgramPath();
  ASSERT_FALSE(bin.empty()) << "ZINDLE_BINARY is not set";
  for (bool returning : {false, true}) {
    std::string dir = FreshDir(returning ? "zindle_program_600_returning" : "zindle_program_600_new");
    if (returning) SeedReturningPlayer(dir);
    EXPECT_EQ(RunCommand(bin + " --headless --frames 600 --data-dir " + dir + " 2>/dev/null"), 0);
    std::string log = ReadFile(dir + "/zindle.log");
    EXPECT_NE(log.find("app: headless"), std::string::npos) << log;
    EXPECT_NE(log.find(returning ? "app: screen Main Menu" : "app: screen GDPR"), std::string::npos) << log;
    EXPECT_EQ(log.find(returning ? "app: screen GDPR" : "app: screen Main Menu"), std::string::npos) << log;
    EXPECT_NE(log.find("app: quit"), std::string::npos) << log;
    // The saved store is read back on the next start.
    EXPECT_EQ(RunCommand(bin + " --headless --seconds 1 --data-dir " + dir + " 2>/dev/null"), 0);
    EXPECT_EQ(ReadFile(dir + "/zindle.log").find("no key-value store"), std::string::npos);
  }
}

// --seconds runs on the real clock at the target frame rate (60), not as fast as frames go.
TEST(Program, SecondsRunOnTheRealClockAtTheTargetFrameRate) {
  const std::string bin = ProgramPath();
  ASSERT_FALSE(bin.empty()) << "ZINDLE_BINARY is not set";
  std::string dir = FreshDir("zindle_program_seconds");
  EXPECT_EQ(RunCommand(bin + " --headless --seconds 0.5 --data-dir " + dir + " 2>/dev/null"), 0);
  std::string log = ReadFile(dir + "/zindle.log");
  auto at = log.find(" frames in ");
  ASSERT_NE(at, std::string::npos) << log;
  auto start = log.rfind("app: ", at) + 5;
  int frames = std::stoi(log.substr(start, at - start));
  double seconds = std::stod(log.substr(at + 11));
  EXPECT_GE(seconds, 0.5);
  // Unpaced, a headless frame takes microseconds: thousands of frames would run.
  EXPECT_LE(frames, 60 * seconds + 3);
  EXPECT_GE(frames, 2);
  EXPECT_NE(log.find("app: quit"), std::string::npos);
}

}  // namespace
