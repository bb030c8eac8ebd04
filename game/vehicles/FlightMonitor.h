#pragma once
// FlightMonitor: the flight tutorials. Declared with the members the framework reads and calls.

#include "game/framework/MonoBase.h"

class FlightMonitor : public MonoBase {
  ENGINE_COMPONENT(FlightMonitor)

 public:
  // Which tutorial shows: take-off, air brake, new vehicle (the fourth is never raised).
  static inline bool isShowing1 = false;
  static inline bool isShowing2 = false;
  static inline bool isShowing3 = false;
  static inline bool isShowing4 = false;

  FlightMonitor() = default;

  static bool showingAnyTutorial() { return isShowing1 || isShowing2 || isShowing3 || isShowing4; }

  /// Closes the take-off tutorial. Not built yet: only its flag is cleared.
  static void Tutorial1Callback() { isShowing1 = false; }
};
