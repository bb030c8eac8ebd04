/*
 * Checks a class that reads, writes, lists and deletes files by plain name inside one folder, and
 * a lock that lets one holder at a time use such a folder. Tests that touch the disk work in a
 * temporary directory of their own and compare the class's answers with what std::filesystem or a
 * plain stream finds there. Names that could lead out of the folder, links and failing calls are
 * covered as well as the round trip. The default root test changes the process environment, so it
 * has to reach its last lines to put it back.
 */
#include "engine/storage/DataFolder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "tests/support/TempDir.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::DataFolder;
using zindle::test::LogCapture;
using zindle::test::TempDir;

// Sorted because directory_iterator promises no order. Subfolders, links and stray temporary files
// are all included, so comparing against this shows that nothing extra was left.
std::vector<std::string> FolderEntries(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DataFolder, WildcardMatching) {
  struct Case {
    const char* name;
    const char* wildcard;
    bool matches;
  };
  // Name and wildcard must both be used up: "abcd" against "abc" leaves a 'd' over, and "ab"
  // against "abc" leaves a 'c' of the wildcard over, so both fail.
  const Case cases[] = {
      {"IAS_3.png", "IAS_*", true},
      {"IAS_3.png", "*.png", true},
      {"IAS_3.png", "IAS_?.png", true},
      {"IAS_31.png", "IAS_?.png", false},  // '?' is exactly one character
      {"IAS_.png", "IAS_?.png", false},
      {"a.png", "*", true},
      {"abcbc", "*bc", true},                       // needs backtracking past the first "bc"
      {"aXbXbc", "a*b*c", true},
      {"abc", "a*b*c*d", false},
      {"IAS_3_frame_12.png", "IAS_3_frame_*.png", true},
      {"IAS_3_animated.gif", "IAS_3_frame_*", false},
      {"abc", "abc", true},                         // no wildcard: the whole name
      {"abcd", "abc", false},
      {"ab", "abc", false},
      {"x", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " ~ " + c.wildcard);
    EXPECT_EQ(DataFolder::MatchesWildcard(c.name, c.wildcard), c.matches);
  }
}

TEST(DataFolder, ListsMatchingFilesSorted) {
  TempDir dir;
  DataFolder folder(dir.Path());
  // Written out of order, so a sorted result cannot come from creation order alone.
  for (const char* name : {"IAS_2.png", "IAS_10_animated.gif", "IAS_1.png", "IAS_1_frame_1.png", "udp.json"})
    ASSERT_TRUE(folder.WriteText(name, name));
  // Not listed: folders, names outside the safe set, links.
  std::filesystem::create_directory(dir / "IAS_dir");
  std::ofstream(dir / "IAS_ spaced.png") << "x";
  // The link points at a file that is itself listed, and its name fits both "IAS_*" and "*.png",
  // so only being a link can keep it out.
  std::filesystem::create_symlink(dir / "IAS_1.png", dir / "IAS_link.png");

  struct Case {
    const char* wildcard;
    std::vector<std::string> names;
  };
  // '.' (0x2E) sorts before '0' (0x30), and '0' before '_' (0x5F), hence IAS_1.png, then
  // IAS_10_animated.gif, then IAS_1_frame_1.png.
  const Case cases[] = {
      {"IAS_*", {"IAS_1.png", "IAS_10_animated.gif", "IAS_1_frame_1.png", "IAS_2.png"}},  // byte order
      {"*.png", {"IAS_1.png", "IAS_1_frame_1.png", "IAS_2.png"}},
      {"IAS_?.png", {"IAS_1.png", "IAS_2.png"}},
      {"IAS_1_frame_*.png", {"IAS_1_frame_1.png"}},
      {"udp.json", {"udp.json"}},
      {"nothing*", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wildcard);
    EXPECT_EQ(folder.List(c.wildcard), c.names);
  }
  // A folder that does not exist lists as empty.
  EXPECT_TRUE(DataFolder(dir / "missing").List("*").empty());
}

TEST(DataFolder, ReadWriteDeleteRoundTrip) {
  TempDir dir;
  DataFolder folder(dir / "nested/data");  // writes create the folder
  // Each byte value once, so a cut at a zero byte or a newline translation would show.
  std::vector<uint8_t> bytes(256);
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(i);

  // The folder itself does not exist yet, so these four calls also cover a missing parent.
  EXPECT_EQ(folder.ReadText("missing.txt"), std::nullopt);
  EXPECT_EQ(folder.ReadBytes("missing.bin"), std::nullopt);
  EXPECT_FALSE(folder.Exists("missing.txt"));
  EXPECT_FALSE(folder.Delete("missing.txt"));

  ASSERT_TRUE(folder.WriteBytes("all.bin", bytes));
  EXPECT_EQ(folder.ReadBytes("all.bin"), bytes);
  ASSERT_TRUE(folder.WriteText("note.txt", "first"));
  ASSERT_TRUE(folder.WriteText("note.txt", "second, longer than the first"));
  EXPECT_EQ(folder.ReadText("note.txt"), "second, longer than the first");
  ASSERT_TRUE(folder.WriteText("empty.txt", ""));
  EXPECT_EQ(folder.ReadText("empty.txt"), "");  // empty, not missing
  EXPECT_TRUE(folder.Exists("note.txt"));
  EXPECT_EQ(folder.PathOf("note.txt"), dir / "nested/data/note.txt");

  // Writes leave no temporary files behind.
  EXPECT_EQ(FolderEntries(folder.Root()), (std::vector<std::string>{"all.bin", "empty.txt", "note.txt"}));

  EXPECT_TRUE(folder.Delete("note.txt"));
  EXPECT_FALSE(folder.Exists("note.txt"));
  EXPECT_EQ(folder.ReadText("note.txt"), std::nullopt);
}

TEST(DataFolder, FailuresSayWhy) {
  TempDir dir;
  DataFolder folder(dir / "data");
  LogCapture log;
  std::string error;
  EXPECT_EQ(folder.ReadBytes("missing.png", error), std::nullopt);
  EXPECT_FALSE(error.empty());
  // Emptied before the next call, or text from the previous failure would satisfy its check.
  error.clear();
  EXPECT_EQ(folder.ReadBytes("../escape", error), std::nullopt);
  EXPECT_EQ(error, "unsafe file name");
  error.clear();
  EXPECT_FALSE(folder.WriteBytes("a/b", {1}, error));
  EXPECT_EQ(error, "unsafe file name");

  ASSERT_TRUE(folder.EnsureExists());
  std::filesystem::create_directory(dir / "data/sub");
  error.clear();
  // "sub" is an acceptable name but a directory. Linux lets a directory be opened for reading and
  // fails only at the read itself, so that later step has to report an error too.
  EXPECT_EQ(folder.ReadBytes("sub", error), std::nullopt);
  EXPECT_FALSE(error.empty());

  // A folder whose place is taken by a file cannot be written into.
  { std::ofstream(dir / "blocked") << "x"; }
  DataFolder blocked(dir / "blocked");
  error.clear();
  EXPECT_FALSE(blocked.WriteBytes("frame.png", {1, 2}, error));
  EXPECT_FALSE(error.empty());

  // Success is judged by the return value; text left over in error must not turn it into a
  // failure. Whether the call clears that text is not checked.
  error = "stale";
  ASSERT_TRUE(folder.WriteBytes("ok.bin", {7}, error));
  EXPECT_EQ(folder.ReadBytes("ok.bin", error), std::vector<uint8_t>{7});
}

TEST(DataFolder, UnsafeNamesAreRefusedAndNothingIsTouched) {
  TempDir dir;
  std::filesystem::create_directory(dir / "data");
  std::filesystem::create_directory(dir / "data/sub");
  // Real files stand at some of the refused paths, so those reads cannot fail merely because
  // nothing is there.
  std::ofstream(dir / "outside.txt") << "outside";
  std::ofstream(dir / "data/sub/inner.txt") << "inner";
  DataFolder folder(dir / "data");

  // The explicit length 8 keeps the embedded zero byte: three letters, the zero, four letters.
  // Without it the string would end after "nul".
  const std::string names[] = {
      "../outside.txt",        // climbs out of the folder
      "/etc/passwd",           // absolute path
      "sub/inner.txt",         // into a subfolder
      "",                      // empty
      ".",                     // the folder itself
      "..",                    // its parent
      std::string(201, 'a'),   // too long
      "name with space",       // outside the character set
      "tab\tname",
      std::string("nul\0name", 8),
      "caf\xC3\xA9.txt",       // non-ASCII
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(DataFolder::IsSafeName(name));
    EXPECT_EQ(folder.PathOf(name), "");
    LogCapture log;
    EXPECT_FALSE(folder.Exists(name));
    EXPECT_EQ(folder.ReadText(name), std::nullopt);
    EXPECT_EQ(folder.ReadBytes(name), std::nullopt);
    EXPECT_FALSE(folder.WriteText(name, "overwritten"));
    EXPECT_FALSE(folder.WriteBytes(name, {1, 2, 3}));
    EXPECT_FALSE(folder.Delete(name));
    // One message for each of the six calls made since the capture began; IsSafeName and PathOf
    // ran before it.
    EXPECT_EQ(log.Count("unsafe file name"), 6);
  }
  EXPECT_EQ(FolderEntries(folder.Root()), std::vector<std::string>{"sub"});
  EXPECT_EQ(FolderEntries(dir / "data/sub"), std::vector<std::string>{"inner.txt"});
  std::ifstream outside(dir / "outside.txt");
  std::string text;
  outside >> text;
  EXPECT_EQ(text, "outside");

  // 200 characters are accepted and 201 are refused above. Leading dots are fine when more follows
  // than "." or "..".
  EXPECT_TRUE(DataFolder::IsSafeName(std::string(200, 'a')));
  EXPECT_TRUE(DataFolder::IsSafeName("..hidden-name_1.txt"));
}

TEST(DataFolder, LinksInTheFolderDoNotLeadOutside) {
  TempDir dir;
  std::filesystem::create_directory(dir / "data");
  std::ofstream(dir / "secret.txt") << "secret";
  // The target exists, so the refusals below are not those of a dangling link.
  std::filesystem::create_symlink(dir / "secret.txt", dir / "data/link.txt");
  DataFolder folder(dir / "data");

  EXPECT_FALSE(folder.Exists("link.txt"));
  EXPECT_EQ(folder.ReadText("link.txt"), std::nullopt);
  // A write replaces the link itself, never the file it points at.
  ASSERT_TRUE(folder.WriteText("link.txt", "mine"));
  EXPECT_EQ(folder.ReadText("link.txt"), "mine");
  std::ifstream secret(dir / "secret.txt");
  std::string text;
  secret >> text;
  EXPECT_EQ(text, "secret");
}

TEST(DataFolder, DefaultRootFollowsXdgDataHome) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  // Copied into strings because setenv may invalidate what getenv returned. The old pointers are
  // later only tested for null, which tells an unset variable from an empty one.
  std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

  setenv("HOME", "/home/player", 1);
  setenv("XDG_DATA_HOME", "/xdg/data", 1);
  EXPECT_EQ(DataFolder::DefaultRoot(), "/xdg/data/zindle");
  EXPECT_EQ(DataFolder::DefaultRoot("other"), "/xdg/data/other");
  setenv("XDG_DATA_HOME", "relative/path", 1);  // not absolute: ignored
  EXPECT_EQ(DataFolder::DefaultRoot(), "/home/player/.local/share/zindle");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(DataFolder::DefaultRoot(), "/home/player/.local/share/zindle");

  // XDG_DATA_HOME is unset by now, so one that was missing at the start needs no work. HOME still
  // holds the test's value and must be removed in that case.
  if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  if (oldHome) setenv("HOME", savedHome.c_str(), 1); else unsetenv("HOME");
}

// One holder at a time, in this process or another; released with the holder, and the folder
// is left as it was (no lock file).
TEST(DataFolderLock, OneHolderAtATime) {
  using engine::DataFolderLock;
  using Outcome = DataFolderLock::Outcome;
  TempDir dir;
  std::unique_ptr<DataFolderLock> first, second;
  std::string error;
  ASSERT_EQ(DataFolderLock::Acquire(dir.Path(), first, error), Outcome::Locked) << error;
  EXPECT_EQ(DataFolderLock::Acquire(dir.Path(), second, error), Outcome::InUse);
  EXPECT_FALSE(second);
  // A separate process sees it held too.
  pid_t child = ::fork();
  // The child leaves through _exit, which skips destructors, so its copies of dir and first do not
  // clean up what the parent still uses.
  if (child == 0) {
    std::unique_ptr<DataFolderLock> other;
    std::string why;
    ::_exit(DataFolderLock::Acquire(dir.Path(), other, why) == Outcome::InUse ? 0 : 1);
  }
  // On Linux -1 does not read as a normal exit, so a failed waitpid cannot pass the check.
  int status = -1;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process got the lock";
  first.reset();
  EXPECT_EQ(DataFolderLock::Acquire(dir.Path(), second, error), Outcome::Locked) << error;
  // Looked at while second still holds the lock, so no lock file exists even during use.
  EXPECT_TRUE(FolderEntries(dir.Path()).empty());
  EXPECT_EQ(DataFolderLock::Acquire(dir / "missing", first, error), Outcome::Failed);
  EXPECT_FALSE(error.empty());
}

}  // namespace
