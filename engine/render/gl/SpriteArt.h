#pragma once
// Pictures for atlas sprites that have no art of their own: each sprite name is drawn as a
// clean shape or icon, chosen from words in the name: "circle", "arrow_left", "star", "close",
// "check", "button", "coin"... Anything else is a rounded panel, which also slices well.
// Shapes are white, so the widget's colour tints them, except buttons (blue) and backgrounds
// and panels (dark, a little see-through), as an atlas would colour them.

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

enum class SpriteShape { Panel, Circle, Ring, Arrow, Star, Cross, Check, Triangle, Square, Bar, Gear, Pause, Play };

/// The shape a sprite name is drawn as.
SpriteShape SpriteShapeFor(std::string_view name);

/// `width` x `height` RGBA8 pixels (rows top to bottom) of the shape for `name`.
std::vector<std::uint8_t> DrawSpriteArt(std::string_view name, int width, int height);

}  // namespace engine
