/*
 * Turns the command-line arguments into an Options value, or into an error text naming the first
 * argument that could not be used. ParseOptions walks the list once, left to right, and takes a
 * value either from the part after "=" or from the next argument. Numbers go through two strict
 * helpers that write their result only on success. Options read before an error stay set in the
 * result, so a caller has to check ok() before using them.
 */
#include "app/Options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace zindle::app {
namespace {

// Takes a whole decimal number within min..max, both included. Empty text is refused first because
// strtoll would leave end on the terminator and yield 0. errno is cleared because strtoll sets it
// only on failure, so an older error would otherwise reject a good number.
bool ParseInt(const std::string& text, long long min, long long max, long long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < min || v > max) return false;
  out = v;
  return true;
}

// strtod also reads "inf" and "nan"; the isfinite test keeps both out, as neither could end a run.
bool ParseSeconds(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(text.c_str(), &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < 0) return false;
  out = v;
  return true;
}

}  // namespace

std::string HelpText() {
  return "Usage: zindle [options]\n"
         "  --headless           run without a window (also when no display is available)\n"
         "  --frames N           run N frames, then quit\n"
         "  --seconds S          run S seconds, then quit\n"
         "  --data-dir DIR       keep saved data in DIR\n"
         "  --seed N             seed the random numbers\n"
         "  --screenshot FILE    write a PNG of the last frame to FILE\n"
         "  --width W            window width in pixels (default 1280)\n"
         "  --height H           window height in pixels (default 720)\n"
         "  --fullscreen         fill the screen\n"
         "  --graphics-tier N    graphics tier 1, 2 or 3\n"
         "  --map N              enter map 1 (city) or 2 (coast) once the main menu shows\n"
         "  --promo-server URL   fetch promos from URL (http://127.0.0.1:PORT for a local server)\n"
         "  --help               show this text\n";
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string flag = a, value;
    bool inlineValue = false;
    // Only arguments starting with "--" are split, and at the first "=", so "--data-dir=a=b" gives
    // the value "a=b".
    if (auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      flag = a.substr(0, eq);
      value = a.substr(eq + 1);
      inlineValue = true;
    }
    auto takeValue = [&]() -> bool {
      if (inlineValue) return true;
      if (i + 1 >= args.size()) {
        r.error = flag + " needs a value";
        return false;
      }
      // Advancing i keeps the loop from reading the value as an option of its own; in "--seed -1"
      // the "-1" reaches the range check.
      value = args[++i];
      return true;
    };
    auto bad = [&](const char* what) {
      r.error = "bad value for " + flag + ": '" + value + "' (" + what + ")";
      return r;
    };
    // Wide enough for the largest seed, 4294967295, so ranges are checked before any narrowing
    // cast.
    long long n = 0;
    if (flag == "--headless" || flag == "--fullscreen" || flag == "--help" || flag == "-h") {
      if (inlineValue) {
        r.error = flag + " takes no value";
        return r;
      }
      if (flag == "--headless") o.headless = true;
      else if (flag == "--fullscreen") o.fullscreen = true;
      else o.help = true;
    } else if (flag == "--frames") {
      if (!takeValue()) return r;
      // 0 is a valid count: it fills the optional and RunFrames then steps no frames, while an
      // unset one leaves the run to the real clock.
      if (!ParseInt(value, 0, std::numeric_limits<int>::max(), n)) return bad("a whole number >= 0");
      o.frames = static_cast<int>(n);
    } else if (flag == "--seconds") {
      if (!takeValue()) return r;
      double s = 0;
      if (!ParseSeconds(value, s)) return bad("a number of seconds >= 0");
      o.seconds = s;
    } else if (flag == "--data-dir") {
      if (!takeValue()) return r;
      // An empty dataDir stands for the default folder, so "--data-dir=" is refused instead of
      // silently meaning that.
      if (value.empty()) return bad("a folder");
      o.dataDir = value;
    } else if (flag == "--seed") {
      if (!takeValue()) return r;
      if (!ParseInt(value, 0, std::numeric_limits<std::uint32_t>::max(), n)) return bad("a whole number 0..4294967295");
      o.seed = static_cast<std::uint32_t>(n);
    } else if (flag == "--screenshot") {
      if (!takeValue()) return r;
      if (value.empty()) return bad("a file name");
      o.screenshot = value;
    } else if (flag == "--width" || flag == "--height") {
      if (!takeValue()) return r;
      if (!ParseInt(value, 64, 16384, n)) return bad("pixels, 64..16384");
      (flag == "--width" ? o.width : o.height) = static_cast<int>(n);
    } else if (flag == "--graphics-tier") {
      if (!takeValue()) return r;
      // Kept as typed, 1..3; Program::Start subtracts 1 when it sets the engine's tier.
      if (!ParseInt(value, 1, 3, n)) return bad("1, 2 or 3");
      o.graphicsTier = static_cast<int>(n);
    } else if (flag == "--map") {
      if (!takeValue()) return r;
      if (!ParseInt(value, 1, 2, n)) return bad("1 or 2");
      o.map = static_cast<int>(n);
    } else if (flag == "--promo-server") {
      if (!takeValue()) return r;
      if (value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0) return bad("an http:// or https:// URL");
      o.promoServer = value;
    } else {
      r.error = "unknown option: " + a;
      return r;
    }
  }
  return r;
}

}  // namespace zindle::app
