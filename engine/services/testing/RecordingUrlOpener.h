#pragma once
// A link opener for tests: it keeps the links that passed the check and opens none.

#include <string>
#include <vector>

#include "engine/services/UrlOpener.h"

namespace engine {

/// Records the links it was asked to open, and opens nothing.
class RecordingUrlOpener : public UrlOpener {
 public:
  const std::vector<std::string>& Opened() const { return m_opened; }
  /// Links that IsOpenableUrl refused never reach this list.
  void Clear() { m_opened.clear(); }

 protected:
  bool OpenChecked(const std::string& url) override {
    m_opened.push_back(url);
    return true;
  }

 private:
  std::vector<std::string> m_opened;
};

}  // namespace engine
