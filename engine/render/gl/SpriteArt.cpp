#include "engine/render/gl/SpriteArt.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace engine {
namespace {

bool Has(const std::string& text, std::string_view word) { return text.find(word) != std::string::npos; }

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  float dx = bx - ax, dy = by - ay;
  float t = Clamp01(((px - ax) * dx + (py - ay) * dy) / std::max(1e-6f, dx * dx + dy * dy));
  float cx = ax + t * dx - px, cy = ay + t * dy - py;
  return std::sqrt(cx * cx + cy * cy);
}

// Signed distance to a rounded box centred at the origin (negative inside).
float RoundedBox(float x, float y, float hw, float hh, float r) {
  float qx = std::fabs(x) - hw + r, qy = std::fabs(y) - hh + r;
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Inside test of a polygon by crossings, for the star and arrow heads.
bool InPolygon(float x, float y, const float* pts, int n) {
  bool inside = false;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    float xi = pts[2 * i], yi = pts[2 * i + 1], xj = pts[2 * j], yj = pts[2 * j + 1];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

struct Pixel {
  float coverage = 0;  // 0..1
  float shade = 1;     // 1 white, lower greys for outlines
};

// Base colour of a picture: buttons and backgrounds get the colours an atlas would give them;
// everything else is white so that the widget's colour tints it.
struct Paint {
  float r = 1, g = 1, b = 1, a = 1;
};

Paint PaintFor(SpriteShape shape, const std::string& name) {
  if (shape != SpriteShape::Panel) return {};
  if (Has(name, "button") || Has(name, "btn")) return {0.16f, 0.42f, 0.82f, 1};
  if (Has(name, "background") || Has(name, "panel") || Has(name, "window") || Has(name, "frame") ||
      Has(name, "popup") || Has(name, "dialog"))
    return {0.1f, 0.12f, 0.17f, 0.88f};
  return {};
}

// Coverage of `shape` at normalised point (u, v) in [-1, 1] (v up); `aa` is one pixel in those units.
Pixel Sample(SpriteShape shape, const std::string& name, float u, float v, float aa, float aspect) {
  Pixel p;
  switch (shape) {
    case SpriteShape::Circle: {
      float d = std::sqrt(u * u + v * v) - 1.0f + aa;
      p.coverage = Clamp01(0.5f - d / aa);
      p.shade = d > -0.12f ? 0.8f : 1.0f;
      break;
    }
    case SpriteShape::Ring: {
      float r = std::sqrt(u * u + v * v);
      float d = std::fabs(r - 0.8f) - 0.18f;
      p.coverage = Clamp01(0.5f - d / aa);
      break;
    }
    case SpriteShape::Arrow: {
      // Pointing right, then rotated to the direction in the name.
      float x = u, y = v;
      if (Has(name, "left") || Has(name, "back") || Has(name, "prev")) x = -u;
      else if (Has(name, "up")) { x = v; y = u; }
      else if (Has(name, "down")) { x = -v; y = u; }
      const float head[] = {0.1f, 0.8f, 0.9f, 0.0f, 0.1f, -0.8f};
      bool in = InPolygon(x, y, head, 3) || (x > -0.85f && x <= 0.15f && std::fabs(y) < 0.28f);
      p.coverage = in ? 1.0f : 0.0f;
      break;
    }
    case SpriteShape::Star: {
      float pts[20];
      for (int i = 0; i < 10; ++i) {
        float a = 3.14159265f / 2 + i * 3.14159265f / 5;
        float r = i % 2 == 0 ? 0.95f : 0.4f;
        pts[2 * i] = r * std::cos(a);
        pts[2 * i + 1] = r * std::sin(a);
      }
      p.coverage = InPolygon(u, v, pts, 10) ? 1.0f : 0.0f;
      break;
    }
    case SpriteShape::Cross: {
      float d = std::min(SegmentDistance(u, v, -0.65f, -0.65f, 0.65f, 0.65f),
                         SegmentDistance(u, v, -0.65f, 0.65f, 0.65f, -0.65f)) - 0.16f;
      p.coverage = Clamp01(0.5f - d / aa);
      break;
    }
    case SpriteShape::Check: {
      float d = std::min(SegmentDistance(u, v, -0.7f, 0.0f, -0.2f, -0.55f),
                         SegmentDistance(u, v, -0.2f, -0.55f, 0.75f, 0.6f)) - 0.15f;
      p.coverage = Clamp01(0.5f - d / aa);
      break;
    }
    case SpriteShape::Triangle: {
      const float tri[] = {-0.9f, -0.8f, 0.0f, 0.85f, 0.9f, -0.8f};
      p.coverage = InPolygon(u, v, tri, 3) ? 1.0f : 0.0f;
      break;
    }
    case SpriteShape::Play: {
      const float tri[] = {-0.6f, -0.8f, -0.6f, 0.8f, 0.8f, 0.0f};
      p.coverage = InPolygon(u, v, tri, 3) ? 1.0f : 0.0f;
      break;
    }
    case SpriteShape::Pause: {
      bool in = std::fabs(v) < 0.75f && std::fabs(u) > 0.15f && std::fabs(u) < 0.6f;
      p.coverage = in ? 1.0f : 0.0f;
      break;
    }
    case SpriteShape::Gear: {
      float r = std::sqrt(u * u + v * v);
      float a = std::atan2(v, u);
      float outer = std::cos(a * 8) > 0.2f ? 0.95f : 0.72f;
      bool in = r < outer && r > 0.3f;
      p.coverage = in ? 1.0f : 0.0f;
      break;
    }
    case SpriteShape::Square: p.coverage = 1.0f; break;
    case SpriteShape::Bar: {
      float d = RoundedBox(u * aspect, v, aspect, 1.0f, 0.9f) + aa;
      p.coverage = Clamp01(0.5f - d / aa);
      break;
    }
    case SpriteShape::Panel: {
      // Rounded corners of a fixed pixel size, a light outline so edges read on any tint.
      float radius = 0.35f;
      float d = RoundedBox(u * aspect, v, aspect, 1.0f, radius) + aa;
      p.coverage = Clamp01(0.5f - d / aa);
      p.shade = d > -0.1f ? 0.78f : 1.0f - 0.12f * Clamp01(-v);
      break;
    }
  }
  return p;
}

}  // namespace

SpriteShape SpriteShapeFor(std::string_view rawName) {
  std::string name(rawName);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  if (Has(name, "arrow") || Has(name, "next") || Has(name, "prev")) return SpriteShape::Arrow;
  if (Has(name, "star")) return SpriteShape::Star;
  if (Has(name, "close") || Has(name, "cross") || Has(name, "cancel")) return SpriteShape::Cross;
  if (Has(name, "ring") || Has(name, "outline")) return SpriteShape::Ring;
  if (Has(name, "circle") || Has(name, "dot") || Has(name, "round") || Has(name, "knob") || Has(name, "coin") ||
      Has(name, "joystick") || Has(name, "thumb"))
    return SpriteShape::Circle;
  if (Has(name, "check") || Has(name, "tick")) return SpriteShape::Check;
  if (Has(name, "pause")) return SpriteShape::Pause;
  if (Has(name, "play")) return SpriteShape::Play;
  if (Has(name, "gear") || Has(name, "settings") || Has(name, "options")) return SpriteShape::Gear;
  if (Has(name, "triangle") || Has(name, "warning")) return SpriteShape::Triangle;
  if (Has(name, "bar") || Has(name, "slider") || Has(name, "progress")) return SpriteShape::Bar;
  if (Has(name, "white") || Has(name, "square") || Has(name, "pixel") || Has(name, "fill") || Has(name, "blank"))
    return SpriteShape::Square;
  return SpriteShape::Panel;
}

std::vector<std::uint8_t> DrawSpriteArt(std::string_view rawName, int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  std::string name(rawName);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  SpriteShape shape = SpriteShapeFor(name);
  const Paint paint = PaintFor(shape, name);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 0);
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  // Icons keep their proportions inside a wide or tall rect; panels and bars stretch.
  const bool stretch = shape == SpriteShape::Panel || shape == SpriteShape::Bar || shape == SpriteShape::Square;
  const float side = static_cast<float>(std::min(width, height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      float u, v, aa;
      if (stretch) {
        u = fx / static_cast<float>(width) * 2 - 1;
        v = 1 - fy / static_cast<float>(height) * 2;
        aa = 2.0f / static_cast<float>(height);
      } else {
        u = (fx - static_cast<float>(width) / 2) / (side / 2);
        v = (static_cast<float>(height) / 2 - fy) / (side / 2);
        aa = 2.0f / side;
      }
      Pixel p = Sample(shape, name, u, v, aa, stretch ? aspect : 1.0f);
      auto channel = [&](float c) { return static_cast<std::uint8_t>(std::lround(255 * Clamp01(c * p.shade))); };
      std::uint8_t* out = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
      out[0] = channel(paint.r);
      out[1] = channel(paint.g);
      out[2] = channel(paint.b);
      out[3] = static_cast<std::uint8_t>(std::lround(255 * Clamp01(p.coverage * paint.a)));
    }
  }
  return pixels;
}

}  // namespace engine
