#pragma once
// The service hub of the desktop program: every service is its desktop implementation. The ads
// and analytics stand-ins answer as the real services would; the Java bridge finds no VM, the
// review flow is unavailable, the store portal succeeds, shares go to the log, links open with
// xdg-open and the link state is read from the network interfaces.

#include "engine/services/ServiceHub.h"

namespace engine {

class DataFolder;

class DesktopServiceHub final : public ServiceHub {
 public:
  /// `folder` (may be null, must outlive the hub) keeps the analytics trail and the
  /// installation id.
  explicit DesktopServiceHub(DataFolder* folder = nullptr);
};

}  // namespace engine
