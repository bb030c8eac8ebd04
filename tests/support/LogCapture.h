#pragma once
// Records every log line written while it lives, for tests that check what was logged.

#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace zindle::test {

struct LogLine {
  engine::LogLevel level;
  std::string tag;
  std::string message;
};

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  /// True when some line's message contains the text (at the level, if given).
  bool Contains(const std::string& text) const;
  bool Contains(engine::LogLevel level, const std::string& text) const;
  int Count(const std::string& text) const;
  void Clear();

 private:
  mutable std::mutex m_mutex;
  std::vector<LogLine> m_lines;
  int m_sink = 0;
};

}  // namespace zindle::test
