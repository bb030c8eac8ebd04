#pragma once
// FirebaseAnalyticsManager: analytics events and screen views. Declared with the members the
// framework calls; naming rules and the queue come with the analytics work. Until then each
// call only writes an info line tagged "analytics".

#include <string>

#include "engine/core/Log.h"

class FirebaseAnalyticsManager {
 public:
  static void LogScreen(const std::string& screenName) { engine::Log::Info("analytics", "screen " + screenName); }
  static void LogEvent(const std::string& eventCategory, const std::string& eventLabel, const std::string& eventValue) {
    engine::Log::Info("analytics", "event " + eventCategory + " / " + eventLabel + " / " + eventValue);
  }
  static void LogEvent(const std::string& eventCategory, const std::string& eventLabel, float eventValue) {
    engine::Log::Info("analytics", "event " + eventCategory + " / " + eventLabel + " / " + std::to_string(eventValue));
  }
};
