#pragma once
// Opens links in the system's browser or store app. Only http, https and the store apps'
// schemes are opened: links come from downloaded catalogues and stored settings, so anything
// else (files, scripts, other apps' schemes, text with spaces or control characters) is refused.

#include <string>
#include <string_view>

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

}  // namespace engine
