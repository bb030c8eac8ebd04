#pragma once
// Helpers of the desktop-program tests: run the built program and read what it wrote. The
// pixels of its screenshots are read with tests/engine/render/gl/PixelProbe.h.

#include <string>

#include "engine/formats/Png.h"
#include "tests/engine/render/gl/PixelProbe.h"

namespace zindle::test {

/// The built program (ZINDLE_BINARY, else the path the build compiled in).
std::string ProgramPath();
/// A fresh empty folder under the test temp dir.
std::string FreshDir(const std::string& name);
/// Runs a shell command; returns its exit status (-1 when it did not exit normally).
int RunCommand(const std::string& command);
std::string ReadFile(const std::string& path);
/// Stores the settings of a player who has answered the ad-consent question, so the game starts
/// on the main menu, in the store file of data folder `dir`.
void SeedReturningPlayer(const std::string& dir);
/// The PNG at `path`, or an empty image.
engine::RgbaImage LoadPng(const std::string& path);

/// An X server of the test's own for programs run in-process. Started with -displayfd, it picks
/// a free display itself and says which once it is ready, so servers started by tests at the
/// same time never race for a number. DISPLAY names it while the object lives.
class XvfbServer {
 public:
  explicit XvfbServer(const std::string& screen = "640x360x24");
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool ok() const { return !m_display.empty(); }
  const std::string& display() const { return m_display; }

 private:
  int m_pid = -1;
  std::string m_display;
  std::string m_previous;
  bool m_hadPrevious = false;
};

}  // namespace zindle::test
