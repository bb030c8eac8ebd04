#pragma once
// The desktop's link opener: it hands the link to xdg-open as one argument, without a shell.

#include <string>
#include <utility>

#include "engine/services/UrlOpener.h"

namespace engine {

/// Runs `program url` (xdg-open by default) found on PATH, without a shell, and does not wait
/// for it. A missing program is a logged failure, never an exception.
class DesktopUrlOpener : public UrlOpener {
 public:
  explicit DesktopUrlOpener(std::string program = "xdg-open") : m_program(std::move(program)) {}

 protected:
  bool OpenChecked(const std::string& url) override;

 private:
  std::string m_program;
};

}  // namespace engine
