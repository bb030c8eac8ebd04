#pragma once
// ScreenFacts: the display facts the Android bridge falls back on where there is no Java side:
// the screen's dots per inch and its safe area in pixels (x from the left, y from the bottom).
// The engine's screen knows only its size, so the program (or a test) sets these here.

#include "engine/math/Rect.h"

class ScreenFacts {
 public:
  /// Dots per inch; 96 until the program reports the display's.
  static float dpi() { return s_dpi; }
  static void SetDpi(float value) { s_dpi = value; }
  /// The safe area; the whole screen until one is set.
  static engine::Rect safeArea();
  static void SetSafeArea(const engine::Rect& area);
  /// Back to the whole screen.
  static void ClearSafeArea() { s_hasSafeArea = false; }

 private:
  static inline float s_dpi = 96.0f;
  static inline bool s_hasSafeArea = false;
  static inline engine::Rect s_safeArea;
};
