#pragma once
// The platform's share sheet: hands text, and an image where given, to the app the player picks.

#include <string>

namespace engine {

struct ShareRequest {
  std::string text;
  std::string subject;
  std::string mimeType = "text/plain";
  std::string imagePath;      ///< a file to attach; empty for text only
  bool useChooser = false;    ///< always ask which app to share with
  std::string chooserTitle;

  bool operator==(const ShareRequest&) const = default;
};

class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  /// Opens the sheet; false when it could not.
  virtual bool Share(const ShareRequest& request) = 0;
};

}  // namespace engine
