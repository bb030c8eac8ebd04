// Compatibility with the .NET runtime's binary formatter, through a mono peer (peer/NrbfPeer.cs):
// it reads what we write, we read what it writes, and for the save records and the promo cache
// our stored form is the runtime's byte for byte.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "NrbfSamples.h"
#include "engine/formats/NrbfReader.h"
#include "engine/formats/NrbfWriter.h"

extern char** environ;

using namespace engine::nrbf;
namespace samples = zindle::test::nrbf_samples;
namespace fs = std::filesystem;

namespace {

class NrbfPeer : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(ZINDLE_NRBF_PEER) && defined(ZINDLE_MONO)
    m_peer = ZINDLE_NRBF_PEER;
    m_mono = ZINDLE_MONO;
    if (!fs::exists(m_peer) || !fs::exists(m_mono)) GTEST_SKIP() << "the .NET peer was not built: " << m_peer;
#else
    GTEST_SKIP() << "mono (mcs and mono) is not installed, so the .NET peer could not be built";
#endif
    std::string pattern = (fs::temp_directory_path() / "zindle-nrbf-XXXXXX").string();
    if (char* made = ::mkdtemp(pattern.data())) m_dir = made;
    ASSERT_FALSE(m_dir.empty());
  }
  void TearDown() override {
    std::error_code ec;
    if (!m_dir.empty()) fs::remove_all(m_dir, ec);
  }

  // Runs the peer; gives its exit status and its output.
  int Peer(std::vector<std::string> args, std::string& out) {
    args.insert(args.begin(), {m_mono, m_peer});
    std::string outPath = m_dir + "/stdout";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawn(&pid, m_mono.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(outPath, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(in), {});
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string File(const std::string& name) const { return m_dir + "/" + name; }

  static void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  static std::vector<uint8_t> Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::string m_peer, m_mono, m_dir;
};

const char* kAll[] = {"settings-default", "settings", "analytics", "promo", "mix"};

TEST_F(NrbfPeer, RuntimeReadsWhatWeWrite) {
  for (const char* name : kAll) {
    auto ours = Serialize(samples::Make(name));
    ASSERT_TRUE(ours) << ours.Error();
    // The whole buffer goes over, zero tail included, as the stored form does.
    Save(File(name), ours.Value().buffer);
    std::string got, want;
    ASSERT_EQ(Peer({"dump", name, File(name)}, got), 0) << name << ": " << got;
    ASSERT_EQ(Peer({"expect", name}, want), 0) << name;
    EXPECT_EQ(got, want) << name;
  }
}

TEST_F(NrbfPeer, WeReadWhatTheRuntimeWrites) {
  for (const char* name : kAll) {
    std::string length;
    ASSERT_EQ(Peer({"write", name, File(name)}, length), 0) << name << ": " << length;
    auto bytes = Load(File(name));
    auto doc = Deserialize(bytes);
    ASSERT_TRUE(doc) << name << ": " << doc.Error();
    EXPECT_EQ(std::to_string(doc.Value().bytesRead), length) << name;
    Graph want = samples::Make(name);
    samples::GraphCompare cmp;
    EXPECT_TRUE(cmp.Same(want.Root(), doc.Value().graph.Root(), "root")) << name << ": " << cmp.Why();
  }
}

TEST_F(NrbfPeer, StoredFormOfSaveRecordsAndPromoCacheIsTheRuntimes) {
  for (const char* name : {"settings-default", "settings", "analytics", "promo"}) {
    std::string length;
    ASSERT_EQ(Peer({"write", name, File(name)}, length), 0) << name;
    auto theirs = Load(File(name));
    auto ours = Serialize(samples::Make(name));
    ASSERT_TRUE(ours);
    EXPECT_EQ(std::to_string(ours.Value().length), length) << name;
    EXPECT_EQ(ours.Value().buffer.size(), theirs.size()) << name << ": buffer capacity";
    EXPECT_TRUE(ours.Value().buffer == theirs) << name << ": bytes differ";
    // Reading the runtime's record and saving it again changes nothing.
    auto doc = Deserialize(theirs);
    ASSERT_TRUE(doc) << doc.Error();
    auto again = Serialize(doc.Value().graph);
    ASSERT_TRUE(again) << again.Error();
    EXPECT_TRUE(again.Value().buffer == theirs) << name << ": re-saved bytes differ";
  }
}

}  // namespace
