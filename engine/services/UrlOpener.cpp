/*
 * Checks a link's scheme and characters, and hands only links that pass on to the platform's
 * OpenChecked.
 */
#include "engine/services/UrlOpener.h"

#include <array>
#include <string>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Entries stay lower case, since IsOpenableUrl lowers the link's scheme before comparing.
constexpr std::array<std::string_view, 8> kSchemes = {"http",        "https",      "market",     "amzn",
                                                      "samsungapps", "itms-apps", "itms-appss", "macappstore"};

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool IsOpenableUrl(std::string_view url) {
  std::size_t colon = url.find("://");
  if (colon == std::string_view::npos || colon == 0 || colon + 3 >= url.size()) return false;
  std::string scheme;
  for (char c : url.substr(0, colon)) scheme += Lower(c);
  bool allowed = false;
  for (std::string_view s : kSchemes) allowed = allowed || scheme == s;
  if (!allowed) return false;
  for (char c : url) {
    // Unsigned, so that UTF-8 bytes above 0x7f do not turn negative and fail the range test.
    auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f) return false;
  }
  return true;
}

bool UrlOpener::Open(std::string_view url) {
  if (!IsOpenableUrl(url)) {
    // The link itself is not logged: it came from outside and may be anything.
    Log::Warning("services", "refused to open a link that is not http(s) or a store link");
    return false;
  }
  return OpenChecked(std::string(url));
}

}  // namespace engine
