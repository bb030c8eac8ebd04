#pragma once
// ScreenFacts: the display facts the Android bridge falls back on where there is no Java side:
// the screen's dots per inch and its safe area in pixels (x from the left, y from the bottom).
// They are the engine screen's own; the program (or a test) sets them there or here.

#include "engine/math/Rect.h"

class ScreenFacts {
 public:
  /// Dots per inch; 96 until the program reports the display's.
  static float dpi();
  /// Values of 0 or less, or not finite, are refused.
  static void SetDpi(float value);
  /// The safe area; the whole screen until one is set.
  static engine::Rect safeArea();
  static void SetSafeArea(const engine::Rect& area);
  /// Back to the whole screen.
  static void ClearSafeArea();
};
