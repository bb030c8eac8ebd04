#pragma once
// Pictures for atlas sprites that have no art of their own: each sprite name is drawn as a
// clean shape or icon, chosen from words in the name: "circle", "arrow_left", "star", "close",
// "check", "button", "coin", "bike", "car", "truck", "handbrake", "face", "camera", "marker"...
// Anything else is a rounded panel, which also slices well.
// Shapes are white, so the widget's colour tints them, except buttons (blue) and backgrounds
// and panels (dark, a little see-through), as an atlas would colour them.

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

enum class SpriteShape {
  Panel, Circle, Ring, Arrow, Star, Cross, Check, Triangle, Square, Bar, Gear, Pause, Play,
  Bike, Car, Truck, Handbrake, Face, Camera, Marker
};

/// The shape a sprite name is drawn as.
SpriteShape SpriteShapeFor(std::string_view name);

/// Whether `name` asks for a picture of its own: a shape or icon, or a panel of a kind (a
/// button, a background). Any other name gets the plain white panel, a stand-in for art the
/// game lacks.
bool HasSpriteArt(std::string_view name);

/// `width` x `height` RGBA8 pixels (rows top to bottom) of the shape for `name`.
std::vector<std::uint8_t> DrawSpriteArt(std::string_view name, int width, int height);

}  // namespace engine
