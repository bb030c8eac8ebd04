#pragma once
// The desktop program's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zindle::app {

struct Options {
  bool headless = false;
  std::optional<int> frames;        // run this many frames, then quit
  std::optional<double> seconds;    // run this many seconds of real time, then quit
  std::string dataDir;              // empty: the default data folder
  std::optional<std::uint32_t> seed;
  std::string screenshot;           // PNG of the last frame
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  std::optional<int> graphicsTier;  // 1..3
  std::optional<int> map;           // 1 or 2: enter that map from the main menu, as its button does
  std::string promoServer;          // the promo server's base URL; empty: the built-in one
  bool help = false;
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line is good
  bool ok() const { return error.empty(); }
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string HelpText();

/// Exit code for a bad command line.
constexpr int kUsageExitCode = 2;

}  // namespace zindle::app
