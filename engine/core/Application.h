#pragma once
// Facts about the running program that the game reads as its engine's application settings:
// the platform, the app's identifier and version, the screen's sleep time-out, running in the
// background, the frame-rate target and quitting. The values belong to the current Runtime, so
// tests set them per runtime. The desktop program stands in for the Android device the game
// is made for, so the platform reads Android unless a caller says otherwise.

#include <string>

namespace engine {

enum class RuntimePlatform {
  Android,
  IPhonePlayer,
  LinuxPlayer,
  WindowsPlayer,
  OSXPlayer,
  LinuxEditor,
  WindowsEditor,
  OSXEditor,
};

/// Screen sleep time-outs: a number of seconds, or one of these.
struct SleepTimeout {
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;
};

struct ApplicationState {
  RuntimePlatform platform = RuntimePlatform::Android;
  std::string identifier = "com.zindle.game";  // the app's package name
  std::string version = "1.0";
  std::string productName = "Zindle";
  std::string companyName = "Zindle Games";
  int sleepTimeout = SleepTimeout::SystemSetting;
  bool runInBackground = false;
};

class Application {
 public:
  static RuntimePlatform platform();
  static void SetPlatform(RuntimePlatform platform);
  /// True on the three editor platforms.
  static bool isEditor();
  static bool isMobilePlatform();
  static const std::string& identifier();
  static const std::string& version();
  /// The app's name and its maker's, as the stores show them.
  static const std::string& productName();
  static const std::string& companyName();
  static bool runInBackground();
  static void SetRunInBackground(bool value);
  /// Seconds before the screen dims, or SleepTimeout::NeverSleep / SystemSetting.
  static int sleepTimeout();
  static void SetSleepTimeout(int value);
  /// Frames per second the runtime aims at; -1 for as fast as possible.
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
  /// Asks the runtime to quit at the end of the frame (see Runtime::Quit).
  static void Quit();

  /// The state of the current Runtime (a default one when none runs).
  static ApplicationState& State();
};

}  // namespace engine
