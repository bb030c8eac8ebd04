#pragma once
// The desktop share sheet. The desktop has none: it writes what would be shared to the log and
// keeps it for tests.

#include <vector>

#include "engine/services/ShareSheet.h"

namespace engine {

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
