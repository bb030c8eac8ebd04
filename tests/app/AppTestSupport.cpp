/*
 * Prepares data folders for the desktop program, runs it through the shell and reads its files
 * back, where a missing file or an undecodable picture comes back empty. For in-process runs it
 * forks a virtual X server and points DISPLAY at it. DISPLAY belongs to the whole process, so
 * servers whose lives overlap must be destroyed in reverse order of creation.
 */
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Program.h"
#include "engine/storage/KeyValueStore.h"
#include "game/framework/save/SaveDataManager.h"
#include "game/framework/save/SettingsStore.h"

namespace zindle::test {

std::string ProgramPath() {
  const char* bin = std::getenv("ZINDLE_BINARY");
  if (bin && *bin) return bin;
#ifdef ZINDLE_BINARY_PATH
  return ZINDLE_BINARY_PATH;
#else
  return "";
#endif
}

std::string FreshDir(const std::string& name) {
  std::string dir = ::testing::TempDir() + name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

int RunCommand(const std::string& command) {
  int status = std::system(command.c_str());
  // The wait status is unpacked here: on Linux an exit code of 3 arrives as 768 and is returned as
  // 3.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void SeedReturningPlayer(const std::string& dir) {
  SaveDataManager codec;
  SettingsStore settings;
  settings.personalisedAds = 2;
  auto store = engine::KeyValueStore::Open(dir + "/" + app::kStoreFileName);
  store->SetString(std::string(SaveDataManager::KeyOf(SaveDataManager::SaveDataTypes::SavedData_Settings)),
                   codec.EncryptData(settings));
  store->Save();
}

engine::RgbaImage LoadPng(const std::string& path) {
  std::string bytes = ReadFile(path);
  auto decoded = engine::DecodePng(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  return decoded ? decoded.Value() : engine::RgbaImage{};
}

XvfbServer::XvfbServer(const std::string& screen) {
  int fds[2];
  if (::pipe(fds) != 0) return;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // The pipe's write end stays open across exec, so the server can be told its number.
    std::string fd = std::to_string(fds[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return;
  }
  m_pid = pid;
  // The server writes its display number and a newline once it accepts clients.
  std::string number;
  // Each wait for a byte lasts at most 20 seconds. If the server cannot be started, the child's
  // exit closes the last write end and the read returns 0, which ends the loop at once.
  pollfd p{fds[0], POLLIN, 0};
  char c = 0;
  while (::poll(&p, 1, 20000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  // The child's id is already stored, so the destructor still stops and reaps a server that never
  // reported.
  if (number.empty()) return;
  if (const char* previous = std::getenv("DISPLAY")) {
    m_previous = previous;
    m_hadPrevious = true;
  }
  m_display = ":" + number;
  ::setenv("DISPLAY", m_display.c_str(), 1);
}

XvfbServer::~XvfbServer() {
  if (m_pid > 0) {
    ::kill(m_pid, SIGTERM);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
  }
  if (m_hadPrevious)
    ::setenv("DISPLAY", m_previous.c_str(), 1);
  else
    ::unsetenv("DISPLAY");
}

}  // namespace zindle::test
