/*
 * Checks a typed key-value store whose setters take effect at once for the getters but reach its
 * SQLite file only through Save. Most disk tests follow one path: open, change, save, drop the
 * store, then open the same path again and compare. Around that path they put a competing lock, a
 * killed process, damaged files, missing write permission and rows that cannot be read. Tests that
 * need another process fork a child, which reports through a pipe, and the parent does the
 * asserting. A store is closed before its file is reopened, copied or given new permissions,
 * unless the test is about a second user of the file.
 */
#include "engine/storage/KeyValueStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "tests/support/TempDir.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::KeyValueStore;
using zindle::test::LogCapture;
using zindle::test::TempDir;

// Binary mode keeps the bytes exact. A file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream closes on return, so the bytes are in the file before the caller opens a store on it.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// ---------------------------------------------------------------------------------------------
// Typed values

TEST(KeyValueStore, TypedGetsGiveTheDefaultForMissingKeysAndOtherTypes) {
  auto store = KeyValueStore::InMemory();
  store->SetInt("i", 7);
  store->SetFloat("f", 2.5f);
  store->SetString("s", "text");

  struct Case {
    const char* key;
    int asInt;
    float asFloat;
    const char* asString;
  };
  // The defaults passed below (-1, -1.0f and "def") are stored under none of the keys, so a
  // fallback cannot be mistaken for a stored value.
  const Case cases[] = {
      {"i", 7, -1.0f, "def"},         // an int reads only as an int
      {"f", -1, 2.5f, "def"},         // a float is not converted to an int or a string
      {"s", -1, -1.0f, "text"},       // a string is not parsed
      {"missing", -1, -1.0f, "def"},  // nothing stored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(store->GetInt(c.key, -1), c.asInt);
    EXPECT_EQ(store->GetFloat(c.key, -1.0f), c.asFloat);
    EXPECT_EQ(store->GetString(c.key, "def"), c.asString);
  }
  EXPECT_EQ(store->GetInt("missing"), 0);
  EXPECT_EQ(store->GetFloat("missing"), 0.0f);
  EXPECT_EQ(store->GetString("missing"), "");

  // Setting another type replaces the value and its type.
  store->SetString("i", "now text");
  // The old int must be gone too, or GetInt would still give 7.
  EXPECT_EQ(store->GetInt("i", -1), -1);
  EXPECT_EQ(store->GetString("i"), "now text");

  EXPECT_TRUE(store->HasKey("f"));
  store->DeleteKey("f");
  EXPECT_FALSE(store->HasKey("f"));
  store->DeleteAll();
  EXPECT_FALSE(store->HasKey("s"));
}

TEST(KeyValueStore, InMemorySaveClearsPendingChanges) {
  auto store = KeyValueStore::InMemory();
  EXPECT_FALSE(store->HasUnsavedChanges());
  store->SetInt("a", 1);
  EXPECT_TRUE(store->HasUnsavedChanges());
  // There is no file behind this store, yet Save succeeds and settles the pending state as it does
  // on disk.
  EXPECT_TRUE(store->Save());
  EXPECT_FALSE(store->HasUnsavedChanges());
  EXPECT_EQ(store->GetInt("a"), 1);
  store->DeleteAll();
  EXPECT_TRUE(store->HasUnsavedChanges());
}

// ---------------------------------------------------------------------------------------------
// On disk

TEST(KeyValueStore, SavedValuesSurviveReopenExactly) {
  TempDir dir;
  const std::string path = dir / "prefs.db";
  // The length 3 keeps the zero byte in the string, which is used below both as a key and as a
  // value.
  const std::string nul("a\0b", 3);
  // Pasted into an SQL statement this would close the quote and drop the table, so it comes back
  // intact only if it is handled as data.
  const std::string injection = "x'); DROP TABLE kv; --";
  {
    auto store = KeyValueStore::Open(path);
    store->SetInt("min", std::numeric_limits<int32_t>::min());
    store->SetInt("max", std::numeric_limits<int32_t>::max());
    // The smallest positive float; rounding through short decimal text or flushing to zero would
    // lose it.
    store->SetFloat("tiny", std::numeric_limits<float>::denorm_min());
    store->SetFloat("third", 1.0f / 3.0f);
    store->SetFloat("inf", -std::numeric_limits<float>::infinity());
    // SQLite stores a NaN bound as a double as NULL, so this value needs care that the other
    // floats do not.
    store->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    store->SetString("", "empty key");
    store->SetString(injection, injection);
    store->SetString(nul, nul);
    store->SetString("unicode \xE2\x82\xAC", "\xF0\x9F\x9A\x92");
    store->SetString("empty", "");
    EXPECT_TRUE(store->Save());
    EXPECT_FALSE(store->HasUnsavedChanges());
  }
  auto store = KeyValueStore::Open(path);
  EXPECT_EQ(store->GetInt("min"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(store->GetInt("max"), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(store->GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(store->GetFloat("third"), 1.0f / 3.0f);
  EXPECT_EQ(store->GetFloat("inf"), -std::numeric_limits<float>::infinity());
  // NaN equals nothing, itself included, hence isnan. The default 1.0f would be returned, and fail
  // the check, if the value had been lost.
  EXPECT_TRUE(std::isnan(store->GetFloat("nan", 1.0f)));
  EXPECT_EQ(store->GetString(""), "empty key");
  EXPECT_EQ(store->GetString(injection), injection);
  EXPECT_EQ(store->GetString(nul), nul);
  // "a" is what the key with the zero byte would become if it were cut there.
  EXPECT_FALSE(store->HasKey("a"));
  EXPECT_EQ(store->GetString("unicode \xE2\x82\xAC"), "\xF0\x9F\x9A\x92");
  EXPECT_TRUE(store->HasKey("empty"));
  // The type survives the reopen as well: asked for as an int, this string gives the default 5.
  EXPECT_EQ(store->GetInt("empty", 5), 5);
  // Loading from disk does not count as a change.
  EXPECT_FALSE(store->HasUnsavedChanges());
}

TEST(KeyValueStore, UnsavedChangesAndDeletionsFollowSave) {
  TempDir dir;
  const std::string path = dir / "prefs.db";
  {
    auto store = KeyValueStore::Open(path);
    store->SetInt("kept", 1);
    store->SetInt("deleted", 2);
    store->SetInt("cleared", 3);
    ASSERT_TRUE(store->Save());
    // Leaving the block destroys the store with these two changes pending. The next block shows
    // that destruction does not save them.
    store->SetInt("kept", 100);  // never saved
    store->SetInt("new", 4);     // never saved
  }
  {
    auto store = KeyValueStore::Open(path);
    EXPECT_EQ(store->GetInt("kept"), 1);
    EXPECT_FALSE(store->HasKey("new"));
    store->DeleteKey("deleted");
    ASSERT_TRUE(store->Save());
  }
  {
    auto store = KeyValueStore::Open(path);
    EXPECT_FALSE(store->HasKey("deleted"));
    EXPECT_EQ(store->GetInt("cleared"), 3);
    // The clear and the later set go out in one Save and must keep their order. Applied the other
    // way round, the clear would wipe out "after".
    store->DeleteAll();
    store->SetString("after", "clear");
    ASSERT_TRUE(store->Save());
  }
  auto store = KeyValueStore::Open(path);
  EXPECT_FALSE(store->HasKey("kept"));
  EXPECT_FALSE(store->HasKey("cleared"));
  EXPECT_EQ(store->GetString("after"), "clear");
}

TEST(KeyValueStore, FailedSaveKeepsChangesPendingAndLockedFileIsLeftAlone) {
  TempDir dir;
  const std::string path = dir / "prefs.db";
  {
    auto store = KeyValueStore::Open(path);
    store->SetInt("a", 1);
    ASSERT_TRUE(store->Save());
  }
  auto store = KeyValueStore::Open(path);

  // Another process holding the write lock makes the save fail.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // SQLite locks belong to a connection, so a second one in this process blocks the store as
  // another process would. EXCLUSIVE takes the lock right away, without waiting for a first write.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    LogCapture log;
    store->SetInt("a", 2);
    EXPECT_FALSE(store->Save());
    EXPECT_TRUE(store->HasUnsavedChanges());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, path));

    // Opening while locked: the file is not treated as corrupt.
    auto blocked = KeyValueStore::Open(path);
    EXPECT_FALSE(std::filesystem::exists(path + ".corrupt-1"));
  }
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  // Nothing is set again before this retry, so the 2 found below can only come from the change
  // that the failed save kept.
  EXPECT_TRUE(store->Save());
  EXPECT_FALSE(store->HasUnsavedChanges());
  store.reset();
  EXPECT_EQ(KeyValueStore::Open(path)->GetInt("a"), 2);
}

// ---------------------------------------------------------------------------------------------
// A process killed between or during saves

// Runs body in a child that reports progress through a pipe; returns the child's pid and the
// read end of the pipe.
template <typename Body>
pid_t Spawn(int& readFd, Body body) {
  // fds[0] is the read end and fds[1] the write end. On a failed pipe readFd stays untouched, and
  // callers check for a positive pid before they use it.
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    body(fds[1]);
    ::_exit(0);
  }
  ::close(fds[1]);
  // The parent's copy of the write end is closed by now, which leaves the child with the only one.
  // Reads therefore end when the child dies instead of blocking. The caller has to close readFd.
  readFd = fds[0];
  return pid;
}

// End of file and errors both give false. Pipe writes this small are atomic, so an int does not
// arrive in pieces.
bool ReadInt(int fd, int& value) { return ::read(fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value); }

// SIGKILL cannot be caught, so no destructor or cleanup runs in the child. Waiting for it ensures
// that its file locks are gone before the parent opens the database.
void KillAndReap(pid_t pid) {
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

TEST(KeyValueStore, KillBetweenSavesKeepsTheLastSave) {
  TempDir dir;
  const std::string path = dir / "prefs.db";
  int fd = -1;
  pid_t pid = Spawn(fd, [&](int out) {
    auto store = KeyValueStore::Open(path);
    store->SetString("value", "A");
    // Sent through the pipe because an assertion failing in the child would not reach the parent.
    // It is written only after the unsaved changes are made, so the kill is sure to come after
    // them.
    int saved = store->Save() ? 1 : 0;
    store->SetString("value", "B");
    store->SetInt("unsaved", 1);
    (void)::write(out, &saved, sizeof saved);
    ::pause();  // waits for the kill
  });
  ASSERT_GT(pid, 0);
  int saved = 0;
  ASSERT_TRUE(ReadInt(fd, saved));
  ::close(fd);
  KillAndReap(pid);
  ASSERT_EQ(saved, 1);

  // Starts before Open so that errors logged while loading are caught.
  LogCapture log;
  auto store = KeyValueStore::Open(path);
  EXPECT_EQ(store->GetString("value"), "A");
  EXPECT_FALSE(store->HasKey("unsaved"));
  EXPECT_FALSE(log.Contains(engine::LogLevel::Error, path));
}

TEST(KeyValueStore, KillDuringSavesLeavesAConsistentCommittedState) {
  TempDir dir;
  const std::string path = dir / "prefs.db";
  // Each round kills the child after a different number of saves, most likely inside one.
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    int fd = -1;
    pid_t pid = Spawn(fd, [&](int out) {
      auto store = KeyValueStore::Open(path);
      // Carries on from the last committed counter, so the rounds build on one file and the
      // numbers keep rising.
      for (int i = store->GetInt("counter") + 1;; ++i) {
        // Several rows per save, so a partial write would show as a mismatch.
        store->SetInt("counter", i);
        // Length and letter both follow from i. For i = 27 the text is 2027 times 'b', since 27 %
        // 500 is 27 and 27 % 26 is 1.
        store->SetString("text", std::string(2000 + i % 500, static_cast<char>('a' + i % 26)));
        for (int k = 0; k < 20; ++k) store->SetInt("k" + std::to_string(k), i);
        // A failed save ends the child, which closes the pipe and stops the parent's reading loop
        // early.
        if (!store->Save()) ::_exit(1);
        (void)::write(out, &i, sizeof i);
      }
    });
    ASSERT_GT(pid, 0);
    int last = 0;
    int value = 0;
    // Round 0 waits for 3 reported saves and round 5 for 23, unless the child ends sooner. The
    // last number read is known to be committed.
    for (int n = 0; n < 3 + round * 4 && ReadInt(fd, value); ++n) last = value;
    KillAndReap(pid);
    ::close(fd);
    ASSERT_GT(last, 0);

    LogCapture log;
    auto store = KeyValueStore::Open(path);
    int counter = store->GetInt("counter");
    // The child may commit more saves between the last report read here and the kill, so the
    // counter can be ahead of last but must not be behind it.
    EXPECT_GE(counter, last);
    EXPECT_EQ(store->GetString("text"), std::string(2000 + counter % 500, static_cast<char>('a' + counter % 26)));
    // All 22 rows of a save derive from the same number, so any row left from another save would
    // disagree with the counter.
    for (int k = 0; k < 20; ++k) EXPECT_EQ(store->GetInt("k" + std::to_string(k)), counter);
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, path));
  }
  EXPECT_FALSE(std::filesystem::exists(path + ".corrupt-1"));
}

// ---------------------------------------------------------------------------------------------
// Unreadable files

std::string ValidStoreBytes(const std::string& path) {
  {
    auto store = KeyValueStore::Open(path);
    // 400 values of 100 bytes come to 40000 bytes, enough to spread over many database pages.
    for (int i = 0; i < 400; ++i) store->SetString("key" + std::to_string(i), std::string(100, 'x'));
    store->Save();
  }
  // Read only after the block has closed the store, so the file is complete.
  std::string bytes = ReadFile(path);
  std::filesystem::remove(path);
  return bytes;
}

std::string ForeignDatabaseBytes(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  // A sound SQLite file whose table has the expected name but other columns. Only the table's
  // layout tells that it is not a store.
  sqlite3_exec(db, "CREATE TABLE kv (other INTEGER); INSERT INTO kv VALUES (1);", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  std::string bytes = ReadFile(path);
  std::filesystem::remove(path);
  return bytes;
}

TEST(KeyValueStore, CorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
  TempDir dir;
  const std::string valid = ValidStoreBytes(dir / "valid.db");
  // Guards the cases below: the cut at byte 4096 has to leave plenty of data behind it to damage.
  ASSERT_GT(valid.size(), 16384u);

  struct Case {
    const char* name;
    std::string bytes;
  };
  // The SQLite header is 100 bytes long, so 60 bytes end inside it. The damaged pages case keeps
  // the first 4096 bytes, header included, so the file still looks like a database from its start.
  const Case cases[] = {
      {"garbage", std::string(5000, '\x5a') + "not a database"},
      {"truncated to half", valid.substr(0, valid.size() / 2)},
      {"truncated inside the header", valid.substr(0, 60)},
      {"damaged pages", valid.substr(0, 4096) + std::string(valid.size() - 4096, '\xff')},
      {"another program's table", ForeignDatabaseBytes(dir / "foreign.db")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / "prefs.db";
    WriteFile(path, c.bytes);
    {
      LogCapture log;
      auto store = KeyValueStore::Open(path);
      EXPECT_TRUE(log.Contains(engine::LogLevel::Error, path));
      EXPECT_FALSE(store->HasKey("key1"));
      ASSERT_TRUE(std::filesystem::exists(path + ".corrupt-1"));
      // The broken file is kept byte for byte, so its contents can still be examined.
      EXPECT_EQ(ReadFile(path + ".corrupt-1"), c.bytes);

      store->SetInt("fresh", 9);
      EXPECT_TRUE(store->Save());
    }
    {
      LogCapture log;
      // A second open finds a healthy file at the path, so the replacement was really written
      // there.
      auto store = KeyValueStore::Open(path);
      EXPECT_EQ(store->GetInt("fresh"), 9);
      EXPECT_FALSE(log.Contains(engine::LogLevel::Error, path));
    }
    // A second broken file takes the next free name; the first is kept.
    WriteFile(path, c.bytes);
    // The returned store is dropped at once; opening alone is enough to move the file.
    KeyValueStore::Open(path);
    EXPECT_EQ(ReadFile(path + ".corrupt-2"), c.bytes);
    EXPECT_EQ(ReadFile(path + ".corrupt-1"), c.bytes);

    // Removes the database and whatever was set aside next to it, so that the next case starts
    // again at .corrupt-1. rfind with position 0 tests for a prefix.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
      if (entry.path().filename().string().rfind("prefs.db", 0) == 0) std::filesystem::remove(entry.path());
  }
}

// ---------------------------------------------------------------------------------------------
// Files the process may not write, and values it cannot read

// Runs `body` in a child process that cannot write what it does not own: as root (who may
// write anything) the child becomes user nobody first. Returns what the child wrote to its
// result pipe.
template <typename Body>
std::string RunUnprivileged(Body body) {
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // The group goes first, because after setuid has given up root the process may no longer
    // change its group. Without root the child stays the same user, and the permission bits bind
    // it anyway.
    if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(1);
    std::string out = body();
    ssize_t written = ::write(fds[1], out.data(), out.size());
    ::_exit(written == static_cast<ssize_t>(out.size()) ? 0 : 1);
  }
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  // Reads until the child closes its end, and only then waits for it. Waiting first could hang
  // both sides if the output filled the pipe. The exit status is not looked at; a failed child
  // shows as missing text.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

// A folder or file that is only unwritable is not reported as unreadable or corrupt, is not
// moved aside, and the message says what refuses; what could be read is kept.
TEST(KeyValueStore, AStoreThatCannotBeWrittenSaysWhatRefuses) {
  struct Case {
    const char* name;
    bool withFile;
    std::filesystem::perms folder, file;
    const char* says;
    int readBack;  // the stored "a", -1 when there is none to read
  };
  using P = std::filesystem::perms;
  const P readable = P::owner_read | P::owner_exec | P::group_read | P::group_exec | P::others_read | P::others_exec;
  const P open = P::all;
  const P readOnlyFile = P::owner_read | P::group_read | P::others_read;
  // The last case fails although the file itself may be written: SQLite has to create a journal
  // beside the database, which needs write permission on the folder.
  const Case cases[] = {
      {"no file, folder not writable", false, readable, readOnlyFile, "the folder", -1},
      {"read-only file", true, open, readOnlyFile, "the file is not writable", 1},
      {"writable file, folder not writable", true, readable, P::all, "its folder", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string folder = dir / "data", path = folder + "/prefs.db";
    // Opened to all, so that a child running as another user can pass through to the data folder.
    std::filesystem::permissions(dir.Path(), open);
    std::filesystem::create_directories(folder);
    if (c.withFile) {
      auto store = KeyValueStore::Open(path);
      store->SetInt("a", 1);
      ASSERT_TRUE(store->Save());
      store.reset();
      std::filesystem::permissions(path, c.file);
    }
    // The folder is restricted last, since creating the database above needs write permission in
    // it.
    std::filesystem::permissions(folder, c.folder);
    std::string out = RunUnprivileged([&] {
      LogCapture log;
      auto store = KeyValueStore::Open(path);
      // The result travels as text because the child's store and log cannot be seen from the
      // parent.
      std::string result = "a=" + std::to_string(store->GetInt("a", -1)) + "\n";
      store->SetInt("b", 2);
      result += std::string("saved=") + (store->Save() ? "yes" : "no") + "\n";
      for (const auto& line : log.Lines()) result += std::string(engine::LogLevelName(line.level)) + ": " + line.message + "\n";
      return result;
    });
    // Write permission comes back before the checks, so the folder's contents can be removed
    // afterwards even without root.
    std::filesystem::permissions(folder, open);
    // The newline is part of the search, so "a=1" would not be found in "a=10". Comparing unequal
    // to npos means the text must appear; the later checks for equality mean it must not.
    EXPECT_NE(out.find("a=" + std::to_string(c.readBack) + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("saved=no"), std::string::npos) << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    EXPECT_NE(out.find("changes will not be saved"), std::string::npos) << out;
    EXPECT_EQ(out.find("corrupt"), std::string::npos) << out;
    EXPECT_EQ(out.find("unreadable"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(path + ".corrupt-1"));
  }
}

// Each stored value that cannot be read is one error line naming its key; the rest loads.
TEST(KeyValueStore, EachUnreadableStoredValueIsNamed) {
  TempDir dir;
  const std::string path = dir / "prefs.db";
  {
    // Saving one good value first creates the table that the raw inserts below rely on.
    auto store = KeyValueStore::Open(path);
    store->SetInt("good", 5);
    ASSERT_TRUE(store->Save());
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // Plain SQL is used because the typed setters could not produce such rows. 1099511627776 is
  // 2^40, whose low 32 bits are all zero, so simply narrowing it would give a believable 0.
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO kv VALUES ('SavedData_Settings', 3, NULL);"  // a NULL where a text belongs
                         "INSERT INTO kv VALUES ('wide', 1, 1099511627776);"        // an integer beyond 32 bits
                         "INSERT INTO kv VALUES ('odd', 9, 'x');",                  // a type tag of no type
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  LogCapture log;
  auto store = KeyValueStore::Open(path);
  EXPECT_EQ(store->GetInt("good"), 5);
  EXPECT_FALSE(store->HasKey("SavedData_Settings"));
  std::vector<std::string> errors;
  for (const auto& line : log.Lines())
    if (line.level == engine::LogLevel::Error) errors.push_back(line.message);
  ASSERT_EQ(errors.size(), 3u) << ::testing::PrintToString(errors);
  // The quotes are part of the search, so a key counts only where it is named as a key. With three
  // errors in all and one for each key, no line is repeated or unexplained.
  for (const char* key : {"\"SavedData_Settings\"", "\"wide\"", "\"odd\""})
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(), [&](const std::string& e) { return e.find(key) != std::string::npos; }), 1)
        << key;
  EXPECT_TRUE(log.Contains("NULL where a text belongs"));
}

}  // namespace
