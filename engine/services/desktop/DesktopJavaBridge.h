#pragma once
// The desktop's Java bridge. The desktop has no Java VM, so every call takes the caller's
// fallback, as on a device without the Android runtime.

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/services/JavaBridge.h"

namespace engine {

/// The desktop bridge: no Java VM, so no thread attaches and no class is found.
class DesktopJavaBridge : public JavaBridge {
 public:
  bool AttachCurrentThread() override { return false; }
  JavaObjectRef CurrentActivity() override { return nullptr; }
  JavaObjectRef ApplicationContext(const JavaObjectRef&) override { return nullptr; }
  std::shared_ptr<JavaClass> FindClass(std::string_view) override { return nullptr; }
  std::optional<JavaValue> CallStatic(const JavaClass&, std::string_view, JavaType,
                                      const std::vector<JavaValue>&) override {
    return std::nullopt;
  }
};

}  // namespace engine
