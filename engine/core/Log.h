#pragma once
// One trace log for the whole program: info, warning and error lines, each with the tag of
// the module that wrote it. Lines go to every attached sink (stderr by default, the log file
// in the data folder once the program opens it, capture sinks in tests). Lines on stderr and
// in the file start with the local wall-clock time, to the millisecond. Safe to call from any
// thread; a sink is called under the log's lock, so a sink must not log.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

/// Text of a level as written in lines: "info", "warning", "error".
std::string_view LogLevelName(LogLevel level);

class Log {
 public:
  using Sink = std::function<void(LogLevel level, std::string_view tag, std::string_view message)>;

  static void Info(std::string_view tag, std::string_view message);
  static void Warning(std::string_view tag, std::string_view message);
  static void Error(std::string_view tag, std::string_view message);
  static void Write(LogLevel level, std::string_view tag, std::string_view message);

  /// Attaches a sink and returns its id for RemoveSink.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);

  /// Turns the default stderr sink on or off (tests keep it on; benchmarks turn it off).
  static void SetStderr(bool on);
  /// Lowest level written to stderr (default Info).
  static void SetStderrLevel(LogLevel level);

  /// Opens (appending) the log file; an empty path closes it. Returns false when it cannot
  /// open, with the reason in `error` when given.
  static bool OpenFile(const std::string& path, std::string* error = nullptr);
  /// Starts a fresh log file for this session at `path`. The files of the `keep` sessions
  /// before it stay beside it as "<path>.1" (the last one) to "<path>.<keep>"; older ones go.
  /// A `path` that is not a regular file (a folder, say) is left alone and the call fails.
  static bool OpenSessionFile(const std::string& path, int keep, std::string* error = nullptr);
  static void CloseFile();
};

}  // namespace engine
