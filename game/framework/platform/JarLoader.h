#pragma once
// JarLoader: the door to the maker's Android support library. Declared with the members the
// framework calls; off Android they have nothing to call, so each only writes an info line.

#include <string>

#include "engine/core/Log.h"

class JarLoader {
 public:
  static void DoHapticFeedback(int Type) { engine::Log::Info("platform", "haptic " + std::to_string(Type)); }
  static void DisplayToastMessage(const std::string& inString) { engine::Log::Info("platform", "toast " + inString); }
};
