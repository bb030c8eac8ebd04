/*
 * Registers a log sink on construction and removes it on destruction, copying each line into a
 * list that the query methods search under the same mutex the sink takes.
 */
#include "tests/support/LogCapture.h"

namespace zindle::test {

LogCapture::LogCapture() {
  // The sink captures this, which is why the class cannot be copied.
  m_sink = engine::Log::AddSink([this](engine::LogLevel level, std::string_view tag, std::string_view msg) {
    std::lock_guard lock(m_mutex);
    m_lines.push_back({level, std::string(tag), std::string(msg)});
  });
}

LogCapture::~LogCapture() { engine::Log::RemoveSink(m_sink); }

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(m_mutex);
  return m_lines;
}

// Takes no lock itself: Count does, and std::mutex must not be locked twice by one thread.
bool LogCapture::Contains(const std::string& text) const { return Count(text) > 0; }

bool LogCapture::Contains(engine::LogLevel level, const std::string& text) const {
  std::lock_guard lock(m_mutex);
  for (const auto& line : m_lines)
    if (line.level == level && line.message.find(text) != std::string::npos) return true;
  return false;
}

int LogCapture::Count(const std::string& text) const {
  std::lock_guard lock(m_mutex);
  int n = 0;
  for (const auto& line : m_lines)
    if (line.message.find(text) != std::string::npos) ++n;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(m_mutex);
  m_lines.clear();
}

}  // namespace zindle::test
