#pragma once
// FlightMonitor: the flight tutorials. Declared with the members the framework reads and calls;
// the tutorials themselves are not built yet (FlightMonitor.cpp).

#include "game/framework/MonoBase.h"

class FlightMonitor : public MonoBase {
  ENGINE_COMPONENT(FlightMonitor)

 public:
  // Which tutorial shows: take-off, air brake, new vehicle (the fourth is never raised).
  static bool isShowing1;
  static bool isShowing2;
  static bool isShowing3;
  static bool isShowing4;

  FlightMonitor() = default;

  static bool showingAnyTutorial() { return isShowing1 || isShowing2 || isShowing3 || isShowing4; }

  /// Closes the take-off tutorial. Not built yet: only its flag is cleared.
  static void Tutorial1Callback();
  /// The garage button was pressed. Not built yet: does nothing.
  static void UserHitGarageButton();
};
