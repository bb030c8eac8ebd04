#pragma once
// The calls recording stand-ins receive, in order, each with the frame it came in, so a test can
// check what was asked, how often and when.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Time.h"

namespace zindle::test {

class CallLog {
 public:
  void Add(std::string call) {
    m_calls.push_back(std::move(call));
    m_frames.push_back(engine::Time::frameCount());
  }
  void Clear() {
    m_calls.clear();
    m_frames.clear();
  }

  const std::vector<std::string>& Calls() const { return m_calls; }
  std::size_t size() const { return m_calls.size(); }
  bool empty() const { return m_calls.empty(); }
  const std::string& operator[](std::size_t i) const { return m_calls[i]; }

  bool Has(const std::string& call) const { return IndexOf(call) >= 0; }
  int Count(const std::string& call) const {
    int n = 0;
    for (const auto& c : m_calls) n += c == call;
    return n;
  }
  /// The position of the first such call, or -1.
  int IndexOf(const std::string& call) const {
    for (std::size_t i = 0; i < m_calls.size(); ++i)
      if (m_calls[i] == call) return static_cast<int>(i);
    return -1;
  }
  /// The frame of the first such call, or -1.
  std::int64_t FrameOf(const std::string& call) const {
    int i = IndexOf(call);
    return i < 0 ? -1 : m_frames[static_cast<std::size_t>(i)];
  }

 private:
  std::vector<std::string> m_calls;
  std::vector<std::int64_t> m_frames;
};

/// What every recording stand-in shares: the log its calls go to, none until a fixture sets it.
struct Recorder {
  CallLog* calls = nullptr;
  void Record(std::string call) {
    if (calls) calls->Add(std::move(call));
  }
};

}  // namespace zindle::test
