#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Runs the built program as a player would and reads its log file.
TEST(Program, HeadlessBoundedRunQuitsCleanlyAndLogs) {
  const char* bin = ZINDLE_BINARY_PATH;
  std::string dir = ::testing::TempDir() + "zindle_program_test";
  std::filesystem::remove_all(dir);
  std::string cmd = std::string(bin) + " --headless --frames 30 --seed 1 --data-dir " + dir + " 2>/dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(dir + "/zindle.log");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("app: quit"), std::string::npos) << text.str();

  std::string bad = std::string(bin) + " --frames nope 2>/dev/null";
  int status = std::system(bad.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
