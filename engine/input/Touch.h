#pragma once
// One finger on the touch screen as the program sees it in a frame.

#include "engine/math/Vector2.h"

namespace engine {

enum class TouchPhase {
  Began,       // the finger touched the screen this frame
  Moved,       // the finger moved this frame
  Stationary,  // the finger is down and did not move this frame
  Ended,       // the finger left the screen this frame (last frame the touch is listed)
  Canceled,    // the system cancelled the touch this frame (last frame it is listed)
};

struct Touch {
  int fingerId = 0;          // stable for the life of the touch
  Vector2 position;          // screen pixels, origin bottom-left
  Vector2 deltaPosition;     // movement since the last frame, pixels
  float deltaTime = 0;       // seconds since the touch last changed
  int tapCount = 1;
  TouchPhase phase = TouchPhase::Began;
};

}  // namespace engine
