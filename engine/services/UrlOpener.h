#pragma once
// Opens links in the system's browser or store app. Only http, https and the store apps'
// schemes are opened: links come from downloaded catalogues and stored settings, so anything
// else (files, scripts, other apps' schemes, text with spaces or control characters) is refused.
// The desktop hands the link to xdg-open as one argument, without a shell.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// True for "<scheme>://<something>" with an allowed scheme (any letter case) and no spaces
/// or control characters: http, https, market, amzn, samsungapps, itms-apps, itms-appss,
/// macappstore.
bool IsOpenableUrl(std::string_view url);

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  /// Opens the link when IsOpenableUrl allows it; false when refused or it could not be opened.
  bool Open(std::string_view url);

 protected:
  /// Opens a link that passed the check.
  virtual bool OpenChecked(const std::string& url) = 0;
};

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
