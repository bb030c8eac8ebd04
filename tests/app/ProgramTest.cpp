#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "app/Program.h"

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

// A second instance on the data folder of a running one says the folder is in use and exits
// with an error, writing nothing into the first one's log.
TEST(Program, ASecondInstanceOnTheSameDataFolderIsRefused) {
  const std::string bin = ProgramPath();
  ASSERT_FALSE(bin.empty()) << "ZINDLE_BINARY is not set";
  std::string dir = FreshDir("zindle_program_second");
  pid_t first = ::fork();
  if (first == 0) {
    ::execl(bin.c_str(), bin.c_str(), "--headless", "--seconds", "60", "--data-dir", dir.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(first, 0);
  // The first is up once its log names the data folder.
  for (int i = 0; i < 200 && ReadFile(dir + "/zindle.log").find("data folder") == std::string::npos; ++i) ::usleep(50000);
  const std::string err = dir + "/second.err";
  EXPECT_EQ(RunCommand(bin + " --headless --frames 5 --data-dir " + dir + " 2>" + err), 1);
  EXPECT_NE(ReadFile(err).find("in use"), std::string::npos) << ReadFile(err);
  ::kill(first, SIGTERM);
  int status = 0;
  ::waitpid(first, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first did not end cleanly on SIGTERM";
  const std::string log = ReadFile(dir + "/zindle.log");
  EXPECT_EQ(log.find("app: data folder"), log.rfind("app: data folder")) << "the second wrote into the first's log";
  EXPECT_EQ(log.find("frames in"), log.rfind("frames in")) << log;
  EXPECT_NE(log.find("app: quit"), std::string::npos);
}

// Every line has a time stamp; each start begins a new log and keeps the last few sessions';
// the session's last lines (its play time) come before the file is closed.
TEST(Program, TheLogIsStampedRotatedAndComplete) {
  const std::string bin = ProgramPath();
  ASSERT_FALSE(bin.empty()) << "ZINDLE_BINARY is not set";
  std::string dir = FreshDir("zindle_program_log");
  for (int run = 0; run < 7; ++run)
    ASSERT_EQ(RunCommand(bin + " --headless --frames 2 --seed " + std::to_string(run) + " --data-dir " + dir + " 2>/dev/null"), 0);
  const std::string log = ReadFile(dir + "/zindle.log");
  EXPECT_NE(log.find("PlayTime / Alltime"), std::string::npos) << log;
  EXPECT_EQ(log.find("PlayTime", log.find("app: quit")), std::string::npos) << "play time after the close";
  std::stringstream lines(log);
  const std::regex stamped(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[(info|warning|error)\] .*)");
  int count = 0;
  for (std::string l; std::getline(lines, l); ++count) EXPECT_TRUE(std::regex_match(l, stamped)) << l;
  EXPECT_GT(count, 3);
  EXPECT_EQ(log.find("app: data folder"), log.rfind("app: data folder")) << "one session per file";
  for (int kept = 1; kept <= zindle::app::kKeptLogSessions; ++kept)
    EXPECT_TRUE(std::filesystem::exists(dir + "/zindle.log." + std::to_string(kept))) << kept;
  EXPECT_FALSE(std::filesystem::exists(dir + "/zindle.log." + std::to_string(zindle::app::kKeptLogSessions + 1)));
}

// What really failed is said: a data folder that cannot be written, a log path that is a
// folder, a screenshot that cannot be written (before any frame runs).
TEST(Program, SaysWhatReallyFailed) {
  const std::string bin = ProgramPath();
  ASSERT_FALSE(bin.empty()) << "ZINDLE_BINARY is not set";
  {
    // Root may write anywhere: the program runs as user nobody on a folder it does not own.
    std::string dir = FreshDir("zindle_program_unwritable");
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                          std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                          std::filesystem::perms::others_exec);
    const std::string as = ::getuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    if (::getuid() != 0) std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const std::string err = FreshDir("zindle_program_unwritable_err") + "/stderr.txt";
    EXPECT_EQ(RunCommand(as + bin + " --headless --frames 2 --data-dir " + dir + " 2>" + err), 0);
    const std::string text = ReadFile(err);
    EXPECT_NE(text.find("not writable"), std::string::npos) << text;
    EXPECT_NE(text.find("cannot write the log file"), std::string::npos) << text;
    EXPECT_EQ(text.find("corrupt"), std::string::npos) << text;
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
  }
  {
    std::string dir = FreshDir("zindle_program_log_folder");
    std::filesystem::create_directories(dir + "/zindle.log");
    const std::string err = dir + "/stderr.txt";
    EXPECT_EQ(RunCommand(bin + " --headless --frames 2 --data-dir " + dir + " 2>" + err), 0);
    EXPECT_NE(ReadFile(err).find("cannot write the log file " + dir + "/zindle.log: it is a folder"), std::string::npos)
        << ReadFile(err);
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/zindle.log"));
  }
  {
    std::string dir = FreshDir("zindle_program_bad_shot");
    // A run this long would take minutes if the path were found bad only at its end.
    EXPECT_EQ(RunCommand(bin + " --headless --frames 100000000 --screenshot " + dir + "/missing/shot.png --data-dir " + dir +
                         " 2>/dev/null"),
              1);
    const std::string log = ReadFile(dir + "/zindle.log");
    EXPECT_NE(log.find("cannot write the screenshot"), std::string::npos) << log;
    EXPECT_EQ(log.find("frames in"), std::string::npos) << log;
  }
}

}  // namespace
