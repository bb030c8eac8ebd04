/*
 * Exercises events, random numbers, the log file and application settings through small
 * independent tests. The log tests share one order of calls: delete leftovers, open, write, close,
 * then read the file back from disk. Log, Random and Application are used through static calls, so
 * their state is not held by the test itself. For Application that state lives in the current
 * Runtime, which is why a Runtime is constructed before the first setting is read.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "tests/support/SceneFixture.h"

using namespace engine;

namespace {

struct Listener {
  int hits = 0;
  void OnHit(int n) { hits += n; }
};

TEST(Event, AddIsIdempotentAndRemovalDuringInvokeIsSafe) {
  Event<int> e;
  Listener a, b;
  e.Add(&a, &Listener::OnHit);
  // Adding the same object and method again leaves one subscription, so Invoke(2) gives a.hits 2
  // and not 4.
  e.Add(&a, &Listener::OnHit);
  e.Add(&b, &Listener::OnHit);
  e.Add(&b, [&](int) { e.Remove(&a, &Listener::OnHit); });  // a key of its own: b's address
  // a is called before the lambda removes it, so it still gets this 2, and b's handler is not
  // skipped by the removal.
  e.Invoke(2);
  EXPECT_EQ(a.hits, 2);
  EXPECT_EQ(b.hits, 2);
  // The lambda runs again and removes a handler that is already gone, which has to be harmless. b
  // goes from 2 to 3 while a stays at 2.
  e.Invoke(1);
  EXPECT_EQ(a.hits, 2);
  EXPECT_EQ(b.hits, 3);
}

class EventOnObject : public zindle::test::SceneFixture {};

struct Target : Behaviour {
  ENGINE_COMPONENT(Target)
 public:
  int hits = 0;
  void OnHit(int) { ++hits; }
};

TEST_F(EventOnObject, HandlersOfDestroyedObjectsAreSkipped) {
  Event<int> e;
  Target* t = nullptr;
  Build([&](Scene& s) { t = s.CreateObject("t")->AddComponent<Target>(); });
  e.Add(t, &Target::OnHit);
  e.Invoke(0);
  EXPECT_EQ(t->hits, 1);
  scene().DestroyImmediate(t);
  // The event still holds a subscription made with the old pointer, so Invoke has to notice that
  // its object is gone before calling it.
  e.Invoke(0);  // must not touch the destroyed target
  Step();
  // A new target, possibly at the old address, subscribes afresh.
  Target* t2 = scene().CreateObject("t2")->AddComponent<Target>();
  e.Add(t2, &Target::OnHit);
  e.Invoke(0);
  EXPECT_EQ(t2->hits, 1);
  // The destroyed target's entry no longer counts, which leaves the one for t2.
  EXPECT_EQ(e.size(), 1u);
}

TEST(RandomTest, RangesAndSeeding) {
  Rng rng(42);
  bool sawMin = false;
  // Many draws are made because a single one could satisfy the bounds by luck. Integers come from
  // 0, 1 and 2, whereas the float range may include its upper end.
  for (int i = 0; i < 2000; ++i) {
    int v = rng.Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3) << "the integer range excludes its top";
    // Remembers whether the lower bound ever came up, so a range that left out 0 would fail as
    // well.
    sawMin |= v == 0;
    float f = rng.Range(1.0f, 2.0f);
    ASSERT_GE(f, 1.0f);
    ASSERT_LE(f, 2.0f);
    ASSERT_LE(rng.insideUnitSphere().sqrMagnitude(), 1.0f);
    ASSERT_NEAR(rng.onUnitSphere().magnitude(), 1.0f, 1e-4f);
  }
  EXPECT_TRUE(sawMin);
  // An empty integer range returns its lower bound, although the top is otherwise excluded.
  EXPECT_EQ(rng.Range(5, 5), 5);
  Random::InitState(7);
  int a = Random::Range(0, 1000000);
  // Seeding again with 7 restarts the sequence, so the first draw after it equals the first draw
  // before.
  Random::InitState(7);
  EXPECT_EQ(Random::Range(0, 1000000), a);
}

TEST(LogTest, WritesLinesToTheLogFile) {
  std::string path = ::testing::TempDir() + "zindle_log_test.txt";
  // A file left by an earlier run could otherwise satisfy the search below.
  std::remove(path.c_str());
  ASSERT_TRUE(Log::OpenFile(path));
  Log::Warning("tag", "something odd");
  // Closing comes before reading so that buffered text has reached the file.
  Log::CloseFile();
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // The text is searched rather than compared whole, because a time stamp precedes it on the line.
  EXPECT_NE(text.str().find("[warning] tag: something odd"), std::string::npos) << text.str();
}

// A file that cannot be opened reads as empty text, so callers that care about the difference must
// test for existence themselves.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each line starts with the local time to the millisecond, so a log read later says when.
TEST(LogTest, LinesInTheFileCarryTheTime) {
  std::string path = ::testing::TempDir() + "zindle_log_stamp.txt";
  std::remove(path.c_str());
  ASSERT_TRUE(Log::OpenFile(path));
  Log::Info("tag", "first");
  Log::Error("tag", "second");
  Log::CloseFile();
  const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[(info|error)\] tag: (first|second))");
  std::stringstream text(ReadAll(path));
  int lines = 0;
  // regex_match needs the whole line to fit the pattern, so extra text before the stamp or after
  // the message fails too.
  for (std::string l; std::getline(text, l); ++lines) EXPECT_TRUE(std::regex_match(l, line)) << l;
  EXPECT_EQ(lines, 2);
}

// Every session starts a file of its own; the last few stay beside it, older ones go.
TEST(LogTest, SessionFilesRotateKeepingTheLastFew) {
  std::string path = ::testing::TempDir() + "zindle_log_rotate.log";
  // Files from an earlier run would be rotated along with the new ones and upset the expected
  // numbering.
  for (const char* suffix : {"", ".1", ".2", ".3", ".4"}) std::remove((path + suffix).c_str());
  for (int session = 1; session <= 5; ++session) {
    // With 3 older files kept, each opening shifts the previous sessions one suffix up. After five
    // sessions the plain path holds 5, ".1" to ".3" hold 4, 3 and 2, and session 1 has been
    // dropped.
    ASSERT_TRUE(Log::OpenSessionFile(path, 3));
    Log::Info("tag", "session " + std::to_string(session));
    Log::CloseFile();
  }
  struct Case {
    const char* suffix;
    const char* holds;  // empty: no such file
  };
  for (const Case& c : {Case{"", "session 5"}, Case{".1", "session 4"}, Case{".2", "session 3"},
                        Case{".3", "session 2"}, Case{".4", ""}}) {
    std::string text = ReadAll(path + c.suffix);
    if (*c.holds == 0) {
      EXPECT_FALSE(std::filesystem::exists(path + c.suffix)) << c.suffix;
    } else {
      EXPECT_NE(text.find(c.holds), std::string::npos) << c.suffix << ": " << text;
      // The second search starts one past the first hit, so finding nothing means the file was
      // started anew and not appended to.
      EXPECT_EQ(text.find("session", text.find("session") + 1), std::string::npos) << c.suffix << ": one session";
    }
  }
}

// A folder where the log file should be is left alone and named as the reason.
TEST(LogTest, AFolderAtTheLogPathIsRefusedWithItsReason) {
  std::string path = ::testing::TempDir() + "zindle_log_folder.log";
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  std::string error;
  EXPECT_FALSE(Log::OpenSessionFile(path, 3, &error));
  EXPECT_EQ(error, "it is a folder");
  EXPECT_FALSE(Log::OpenFile(path, &error));
  EXPECT_EQ(error, "it is a folder");
  EXPECT_TRUE(std::filesystem::is_directory(path));
  // The refusal comes before any rotation, so the folder has not been renamed to make room.
  EXPECT_FALSE(std::filesystem::exists(path + ".1"));
}

TEST(ApplicationTest, PlatformFactsAndSettingsBelongToTheRuntime) {
  struct Case {
    RuntimePlatform platform;
    bool editor;
    bool mobile;
  };
  const Case cases[] = {
      {RuntimePlatform::Android, false, true},  // what the desktop program stands in for
      {RuntimePlatform::IPhonePlayer, false, true},
      {RuntimePlatform::LinuxPlayer, false, false},
      {RuntimePlatform::WindowsEditor, true, false},
      {RuntimePlatform::OSXEditor, true, false},
      {RuntimePlatform::LinuxEditor, true, false},
  };
  Runtime runtime;
  EXPECT_EQ(Application::platform(), RuntimePlatform::Android);
  for (const Case& c : cases) {
    Application::SetPlatform(c.platform);
    EXPECT_EQ(Application::isEditor(), c.editor) << static_cast<int>(c.platform);
    EXPECT_EQ(Application::isMobilePlatform(), c.mobile) << static_cast<int>(c.platform);
  }
  Application::SetSleepTimeout(SleepTimeout::NeverSleep);
  Application::SetRunInBackground(true);
  Application::SetTargetFrameRate(25);
  EXPECT_EQ(runtime.targetFrameRate, 25);
  Application::SetTargetFrameRate(0);
  EXPECT_EQ(Application::targetFrameRate(), -1) << "0 means as fast as possible";
  {
    // While it lives, this second runtime is the one the static calls reach. When the block ends
    // they go back to the outer runtime, whose settings are intact.
    Runtime other;  // a new runtime starts from the defaults
    EXPECT_EQ(Application::sleepTimeout(), SleepTimeout::SystemSetting);
    EXPECT_FALSE(Application::runInBackground());
  }
  EXPECT_EQ(Application::sleepTimeout(), SleepTimeout::NeverSleep);
  EXPECT_TRUE(Application::runInBackground());
  // Quit just records the request; the next frame carries it out, hence the two separate checks.
  Application::Quit();
  EXPECT_TRUE(runtime.quitRequested());
  runtime.Frame(0.02);
  EXPECT_TRUE(runtime.hasQuit());
}

}  // namespace
