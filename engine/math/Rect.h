#pragma once
// Axis-aligned 2D rectangle by its minimum corner (x, y) and size. Containment is half-open:
// the minimum edges are inside, the maximum edges outside.

#include <string>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  constexpr Rect() = default;
  constexpr Rect(float inX, float inY, float inWidth, float inHeight)
      : x(inX), y(inY), width(inWidth), height(inHeight) {}
  constexpr Rect(Vector2 position, Vector2 size) : x(position.x), y(position.y), width(size.x), height(size.y) {}

  static constexpr Rect MinMaxRect(float xMin, float yMin, float xMax, float yMax) {
    return {xMin, yMin, xMax - xMin, yMax - yMin};
  }
  static const Rect zero;

  /// The edges as stored: with a negative width xMax lies left of xMin.
  constexpr float xMin() const { return x; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMin() const { return y; }
  constexpr float yMax() const { return y + height; }
  /// Moving one edge keeps the opposite edge where it is.
  void SetXMin(float v);
  void SetXMax(float v) { width = v - x; }
  void SetYMin(float v);
  void SetYMax(float v) { height = v - y; }

  constexpr Vector2 position() const { return {x, y}; }
  constexpr Vector2 size() const { return {width, height}; }
  constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  constexpr Vector2 min() const { return {xMin(), yMin()}; }
  constexpr Vector2 max() const { return {xMax(), yMax()}; }
  void SetPosition(Vector2 p) {
    x = p.x;
    y = p.y;
  }
  void SetSize(Vector2 s) {
    width = s.x;
    height = s.y;
  }
  /// Moves the rectangle so its centre is c, keeping its size.
  void SetCenter(Vector2 c);

  bool Contains(Vector2 point) const;
  /// Uses x and y only. With allowInverse a negative width or height still contains points.
  bool Contains(Vector3 point, bool allowInverse = false) const;
  /// True when the interiors overlap. With allowInverse negative sizes are normalised first.
  bool Overlaps(const Rect& other, bool allowInverse = false) const;
  std::string ToString() const;
};

inline constexpr Rect Rect::zero{0.0f, 0.0f, 0.0f, 0.0f};

constexpr bool operator==(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
constexpr bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }

}  // namespace engine
