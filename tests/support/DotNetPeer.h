#pragma once
// A test fixture around the mono peer of the formats tests (tests/engine/formats/peer): it runs
// the .NET runtime's binary formatter on files in a scratch folder. The test target defines
// ZINDLE_NRBF_PEER and ZINDLE_MONO; without them, or when the peer was not built, tests skip.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

extern char** environ;

namespace zindle::test {

class DotNetPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(ZINDLE_NRBF_PEER) && defined(ZINDLE_MONO)
    m_peer = ZINDLE_NRBF_PEER;
    m_mono = ZINDLE_MONO;
    if (!std::filesystem::exists(m_peer) || !std::filesystem::exists(m_mono))
      GTEST_SKIP() << "the .NET peer was not built: " << m_peer;
#else
    GTEST_SKIP() << "mono (mcs and mono) is not installed, so the .NET peer could not be built";
#endif
    m_scratch.emplace("zindle-peer");
    ASSERT_FALSE(m_scratch->Path().empty());
  }

  /// Runs the peer with `args`; gives its exit status and what it printed.
  int Peer(std::vector<std::string> args, std::string& out) {
    args.insert(args.begin(), {m_mono, m_peer});
    std::string outPath = *m_scratch / "stdout";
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

  /// A path in the scratch folder.
  std::string File(const std::string& name) const { return *m_scratch / name; }
  static void Save(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  static std::vector<std::uint8_t> Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::string m_peer, m_mono;
  std::optional<TempDir> m_scratch;
};

}  // namespace zindle::test
