#include "engine/services/desktop/DesktopUrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/core/Log.h"

extern char** environ;

namespace engine {

bool DesktopUrlOpener::OpenChecked(const std::string& url) {
  std::string program = m_program;
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (error != 0) {
    Log::Warning("services", "cannot open link: " + program + " failed to start (" + std::strerror(error) + ")");
    return false;
  }
  // Reap the child off the main thread so it leaves no zombie and the frame does not wait.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  Log::Info("services", "opening link with " + program);
  return true;
}

}  // namespace engine
