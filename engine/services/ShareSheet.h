#pragma once
// The platform's share sheet. The desktop has none: the stand-in writes what would be shared to
// the log and keeps it for tests.

#include <string>
#include <vector>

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

class ShareSheetStandIn : public ShareSheet {
 public:
  bool Share(const ShareRequest& request) override;
  /// Test switch: the next shares fail.
  void SetFails(bool fails) { m_fails = fails; }
  const std::vector<ShareRequest>& Shared() const { return m_shared; }

 private:
  bool m_fails = false;
  std::vector<ShareRequest> m_shared;
};

}  // namespace engine
