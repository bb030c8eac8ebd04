#pragma once
// What a player can see and read on a screen, measured from the widget kit rather than guessed
// from pixels: every caption that is drawn, as the rectangle its printed text covers in window
// pixels, every control a pointer can reach, and the faults a screen must not show.

#include <string>
#include <vector>

#include "engine/formats/Png.h"
#include "engine/math/Rect.h"

namespace engine {
class Runtime;
class UILabel;
class UIRoot;
}  // namespace engine

namespace zindle::test {

/// One drawn caption: its text, the path of its object and its printed text in window pixels
/// (origin at the bottom-left, as the root maps it).
struct Caption {
  std::string text;
  std::string path;
  engine::Rect pixels;
  const engine::UILabel* label = nullptr;
};

/// The captions `root` draws now (visible, with printed text), back to front.
std::vector<Caption> DrawnCaptions(const engine::UIRoot& root);

/// One line per caption fault: two captions over each other, a caption not wholly inside the
/// window, a caption under a picture drawn in front of it, a caption on a control it is not
/// part of (a label lying on the joystick). Empty when the screen reads cleanly.
std::vector<std::string> CaptionFaults(const engine::UIRoot& root);

/// One line per widget fault: a picture whose sprite has no art (drawn as a blank panel), a
/// picture not wholly inside the window, a control (a widget that takes pointers) without a
/// caption of its own.
std::vector<std::string> WidgetFaults(const engine::UIRoot& root);

/// One line per caption that does not stand out from what is drawn around it in `image` (the
/// frame as drawn, rows from the top): a contrast ratio of text colour to surroundings below 3,
/// the least that large text needs to be read.
std::vector<std::string> LegibilityFaults(const engine::UIRoot& root, const engine::RgbaImage& image);

/// All of the above for every UI root of the run's scene; `image` may be empty (no legibility).
std::vector<std::string> ScreenFaults(engine::Runtime& runtime, const engine::RgbaImage& image);

/// The path of an object from the top of its hierarchy ("UI Root/Menu/City/Label").
std::string PathOf(const engine::UILabel& label);

}  // namespace zindle::test
