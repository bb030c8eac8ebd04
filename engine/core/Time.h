#pragma once
// Game time as behaviours read it: Time::deltaTime() and friends. The Runtime owns the values
// and advances them each frame (see Runtime.h); inside fixed steps and physics callbacks
// deltaTime() is fixedDeltaTime() and time() is the fixed-step time.

#include <cstdint>

namespace engine {

struct TimeState {
  double time = 0;                  // game time at the start of this frame (or fixed step)
  double frameTime = 0;             // game time of the frame, kept while fixed steps run
  double fixedTime = 0;             // game time of the last fixed step
  double unscaledTime = 0;
  double realtime = 0;              // real seconds since start-up
  float deltaTime = 0;
  float frameDeltaTime = 0;
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  std::int64_t frameCount = 0;
  bool inFixedStep = false;
};

class Time {
 public:
  static float deltaTime() { return State().deltaTime; }
  static float unscaledDeltaTime() { return State().unscaledDeltaTime; }
  static float fixedDeltaTime() { return State().fixedDeltaTime; }
  static void SetFixedDeltaTime(float seconds);
  static float maximumDeltaTime() { return State().maximumDeltaTime; }
  static void SetMaximumDeltaTime(float seconds);
  static float time() { return static_cast<float>(State().time); }
  static double timeAsDouble() { return State().time; }
  static float fixedTime() { return static_cast<float>(State().fixedTime); }
  static float unscaledTime() { return static_cast<float>(State().unscaledTime); }
  static float realtimeSinceStartup() { return static_cast<float>(State().realtime); }
  static double realtimeSinceStartupAsDouble() { return State().realtime; }
  static float timeScale() { return State().timeScale; }
  /// Any value >= 0 (1e-9 included); negative or non-finite values are refused with an error.
  static void SetTimeScale(float scale);
  static std::int64_t frameCount() { return State().frameCount; }
  static bool inFixedTimeStep() { return State().inFixedStep; }

  /// The state of the current Runtime (a default one when none runs).
  static TimeState& State();
};

}  // namespace engine
