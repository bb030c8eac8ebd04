// The stored records against the .NET runtime's binary formatter (the mono peer of the formats
// tests): a record it writes loads here, a record we store deserializes there to the same
// values, and our stored text is the one its bytes give.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/framework/SaveDataManager.h"
#include "tests/game/framework/RecordSamples.h"

extern char** environ;

namespace zindle::test {
namespace {

namespace fs = std::filesystem;

// Runs the peer program under mono as a child process and trades records with it through files in
// a temporary directory made for each test. Without both build-time paths, or when either file is
// missing, the tests are skipped rather than failed.
class StoredRecordPeer : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(ZINDLE_NRBF_PEER) && defined(ZINDLE_MONO)
    m_peer = ZINDLE_NRBF_PEER;
    m_mono = ZINDLE_MONO;
    if (!fs::exists(m_peer) || !fs::exists(m_mono)) GTEST_SKIP() << "the .NET peer was not built: " << m_peer;
#else
    GTEST_SKIP() << "mono (mcs and mono) is not installed, so the .NET peer could not be built";
#endif
    std::string pattern = (fs::temp_directory_path() / "zindle-records-XXXXXX").string();
    // mkdtemp replaces the X characters in place and returns null on failure. m_dir then stays
    // empty, which fails the assertion below and keeps TearDown from removing anything.
    if (char* made = ::mkdtemp(pattern.data())) m_dir = made;
    ASSERT_FALSE(m_dir.empty());
  }
  void TearDown() override {
    // The error_code overload keeps a failed clean-up from throwing out of the teardown.
    std::error_code ec;
    if (!m_dir.empty()) fs::remove_all(m_dir, ec);
  }

  // Returns the peer's exit code and puts its standard output in out. The result is -1 when the
  // spawn fails, with out untouched, or when the child did not exit normally.
  int Peer(std::vector<std::string> args, std::string& out) {
    args.insert(args.begin(), {m_mono, m_peer});
    std::string outPath = m_dir + "/stdout";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    // These pointers reach into the strings of args, so args must not change until the spawn has
    // returned. The list has to end with a null.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawn(&pid, m_mono.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    // Waiting first means the output file is complete before it is read.
    waitpid(pid, &status, 0);
    std::ifstream in(outPath, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(in), {});
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string File(const std::string& name) const { return m_dir + "/" + name; }
  static std::vector<uint8_t> Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the peer is started.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }

  // Our stored text and the runtime's, for one sample.
  void Check(const std::string& sample, const std::string& ours) {
    std::string out;
    ASSERT_EQ(Peer({"write", sample, File(sample)}, out), 0) << out;
    // The runtime's raw bytes pass through our own encoder, so a mismatch between the two texts
    // points to the record bytes and not to the text form.
    std::string theirs = manager.EncodeBuffer(Load(File(sample)));
    EXPECT_EQ(ours, theirs) << sample << ": the stored text differs from the runtime's";

    // What we store, the runtime reads back to the sample's values.
    auto bytes = manager.DecodeBuffer(ours);
    ASSERT_TRUE(bytes) << bytes.Error();
    Save(File(sample + ".ours"), bytes.Value());
    std::string got, want;
    // Both dumps are printed by the peer, one from our file and one from its own sample, so the
    // comparison does not depend on how C++ formats values.
    ASSERT_EQ(Peer({"dump", sample, File(sample + ".ours")}, got), 0) << got;
    ASSERT_EQ(Peer({"expect", sample}, want), 0);
    EXPECT_EQ(got, want) << sample;
    // Kept so that the calling test decrypts the runtime's record and not the one we wrote.
    stored = theirs;
  }

  SaveDataManager manager;
  std::string stored;
  std::string m_peer, m_mono, m_dir;
};

TEST_F(StoredRecordPeer, SettingsMatchTheRuntime) {
  Check("settings", manager.EncryptData(SampleSettings()));
  EXPECT_EQ(manager.DecryptString(stored, SettingsStore{}), SampleSettings());
}

TEST_F(StoredRecordPeer, ProgressMatchesTheRuntime) {
  Check("analytics", manager.EncryptData(SampleAnalytics()));
  EXPECT_EQ(manager.DecryptString(stored, AnalyticsStore{}), SampleAnalytics());
}

}  // namespace
}  // namespace zindle::test
