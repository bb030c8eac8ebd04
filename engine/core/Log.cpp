/*
 * Sends each message to stderr, to the log file if one is open, and to the attached sinks. Info,
 * Warning and Error all end in Write, and one process-wide LogState holds the outputs. Each public
 * call that touches that state takes its mutex once, and OpenLocked relies on the caller holding
 * it. The mutex is not recursive, so a sink must not add or remove sinks either.
 */
#include "engine/core/Log.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  // Ids only grow and the map is ordered by them, so sinks are called in the order they were
  // attached and an old id never removes a newer sink.
  std::map<int, Log::Sink> sinks;
  int nextId = 1;
  bool toStderr = true;
  LogLevel stderrLevel = LogLevel::Info;
  std::FILE* file = nullptr;
};

LogState& State() {
  static LogState state;  // the process's one log; sinks are attached by their owners
  return state;
}

// "2024-05-01 13:45:07.123". The log is for people reading it after the fact, so it reads the
// wall clock, not the engine's Clock (which drives frames and knows no date).
std::string Stamp() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  // Taken from the same `now` as the seconds, so the two parts cannot disagree across a second's
  // edge; a count ending in 107123 gives 123.
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  // The date and time fill 19 characters, so the fraction goes in at text[19], over the
  // terminating zero.
  std::snprintf(text + n, sizeof text - n, ".%03d", static_cast<int>(millis));
  return text;
}

void WriteLine(std::FILE* out, const std::string& stamp, LogLevel level, std::string_view tag,
               std::string_view message) {
  // A string_view need not end in a zero, so each one is printed with an explicit length.
  std::fprintf(out, "%s [%.*s] %.*s: %.*s\n", stamp.c_str(), static_cast<int>(LogLevelName(level).size()),
               LogLevelName(level).data(), static_cast<int>(tag.size()), tag.data(),
               static_cast<int>(message.size()), message.data());
}

// What stands at `path` when it is not a file the log may write: "" for a regular file or
// nothing at all.
std::string NotAFile(const std::string& path) {
  struct stat st {};
  // A failed stat counts as nothing there; if the cause is, say, a missing parent folder, the
  // later fopen reports it.
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
  return S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
}

// The old file is closed before the new path is checked, so a failed open leaves no log file at
// all. An empty path only closes, and counts as success.
bool OpenLocked(LogState& s, const std::string& path, const char* mode, std::string* error) {
  if (s.file) {
    std::fclose(s.file);
    s.file = nullptr;
  }
  if (path.empty()) return true;
  if (std::string why = NotAFile(path); !why.empty()) {
    if (error) *error = why;
    return false;
  }
  s.file = std::fopen(path.c_str(), mode);
  if (!s.file && error) *error = std::strerror(errno);
  return s.file != nullptr;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::Info(std::string_view tag, std::string_view message) { Write(LogLevel::Info, tag, message); }
void Log::Warning(std::string_view tag, std::string_view message) { Write(LogLevel::Warning, tag, message); }
void Log::Error(std::string_view tag, std::string_view message) { Write(LogLevel::Error, tag, message); }

void Log::Write(LogLevel level, std::string_view tag, std::string_view message) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  const bool toStderr = s.toStderr && level >= s.stderrLevel;
  // One stamp serves both outputs, and the clock is not read when only sinks take the message.
  const std::string stamp = toStderr || s.file ? Stamp() : std::string();
  if (toStderr) WriteLine(stderr, stamp, level, tag, message);
  if (s.file) {
    WriteLine(s.file, stamp, level, tag, message);
    // Flushed line by line, so the last lines are not lost in the buffer if the program crashes.
    std::fflush(s.file);
  }
  // Sinks get every level; stderrLevel filters stderr alone.
  for (auto& [id, sink] : s.sinks) sink(level, tag, message);
}

int Log::AddSink(Sink sink) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  int id = s.nextId++;
  s.sinks.emplace(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.sinks.erase(id);
}

void Log::SetStderr(bool on) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.toStderr = on;
}

void Log::SetStderrLevel(LogLevel level) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.stderrLevel = level;
}

bool Log::OpenFile(const std::string& path, std::string* error) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  return OpenLocked(s, path, "a", error);
}

bool Log::OpenSessionFile(const std::string& path, int keep, std::string* error) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (std::string why = NotAFile(path); !why.empty()) {
    // Closes the previous file even though the new path is refused, so this session's lines do not
    // run on into it.
    OpenLocked(s, "", "w", nullptr);
    if (error) *error = why;
    return false;
  }
  // Oldest first, so each rename lands on a name that is free by then.
  auto numbered = [&](int n) { return n == 0 ? path : path + "." + std::to_string(n); };
  // With keep = 2, "<path>.2" is removed, "<path>.1" becomes "<path>.2", then `path` becomes
  // "<path>.1". A rename is skipped when either name is held by something other than a regular
  // file.
  if (NotAFile(numbered(keep)).empty()) std::remove(numbered(keep).c_str());
  for (int n = keep - 1; n >= 0; --n)
    if (NotAFile(numbered(n)).empty() && NotAFile(numbered(n + 1)).empty())
      std::rename(numbered(n).c_str(), numbered(n + 1).c_str());
  if (keep <= 0) std::remove(path.c_str());
  return OpenLocked(s, path, "w", error);
}

void Log::CloseFile() { OpenFile(""); }

}  // namespace engine
