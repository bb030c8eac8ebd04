/*
 * Paints a picture for a sprite from nothing but its name and size, by evaluating geometry at each
 * pixel. DrawSpriteArt lowercases the name, lets SpriteShapeFor pick a shape and PaintFor a base
 * colour, then asks Sample for coverage and shade at each pixel centre. Sample answers with signed
 * distances (negative inside) for smooth edges and with polygon tests for hard ones. Distances
 * combine in one way throughout: min joins two pieces, and max with a negated distance cuts one
 * out of the other. The functions keep no state between calls, so equal names and sizes give equal
 * pixels.
 */
#include "engine/render/gl/SpriteArt.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace engine {
namespace {

bool Has(const std::string& text, std::string_view word) { return text.find(word) != std::string::npos; }

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Projects the point onto the line through a and b and clamps the position to the segment, so past
// either end the distance is to that end and strokes get round caps. The floor under the divisor
// keeps a zero-length segment from dividing by zero; it then measures to a.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  float dx = bx - ax, dy = by - ay;
  float t = Clamp01(((px - ax) * dx + (py - ay) * dy) / std::max(1e-6f, dx * dx + dy * dy));
  float cx = ax + t * dx - px, cy = ay + t * dy - py;
  return std::sqrt(cx * cx + cy * cy);
}

// Signed distance to a rounded box centred at the origin (negative inside).
float RoundedBox(float x, float y, float hw, float hh, float r) {
  // The radius is taken out of the half extents first and subtracted again at the end, so rounding
  // never makes the box larger than hw by hh. At the centre of a 0.92 by 0.22 box with radius
  // 0.12, qx is -0.8 and qy is -0.1, giving -0.1 - 0.12 = -0.22, the distance to the nearest edge.
  float qx = std::fabs(x) - hw + r, qy = std::fabs(y) - hh + r;
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Inside test of a polygon by crossings, for the star and arrow heads.
bool InPolygon(float x, float y, const float* pts, int n) {
  bool inside = false;
  // j trails i by one and starts at the last point, so the closing edge is tested without
  // repeating the first point in the list.
  for (int i = 0, j = n - 1; i < n; j = i++) {
    float xi = pts[2 * i], yi = pts[2 * i + 1], xj = pts[2 * j], yj = pts[2 * j + 1];
    // The first test passes only for edges that straddle y, which also skips horizontal edges
    // before the division by yj - yi. Using the same strict compare at both ends keeps a corner
    // shared by two edges from being counted twice as the outline passes through y.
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

bool IsButtonName(const std::string& name) { return Has(name, "button") || Has(name, "btn"); }

bool IsBackgroundName(const std::string& name) {
  return Has(name, "background") || Has(name, "panel") || Has(name, "window") || Has(name, "frame") ||
         Has(name, "popup") || Has(name, "dialog");
}

// Only panels are coloured here; a shape such as an arrow stays white even when its name also says
// button. The button test comes first, so "button_panel" is blue, not dark.
Paint PaintFor(SpriteShape shape, const std::string& name) {
  if (shape != SpriteShape::Panel) return {};
  if (IsButtonName(name)) return {0.16f, 0.42f, 0.82f, 1};
  if (IsBackgroundName(name)) return {0.1f, 0.12f, 0.17f, 0.88f};
  return {};
}

// Signed distances (negative inside) of the pieces the icons are made of.
float CircleDistance(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }
// `half` is half the thickness of the band: radius 0.3 with half 0.07 fills from 0.23 to 0.37.
float RingDistance(float x, float y, float cx, float cy, float r, float half) {
  return std::fabs(std::hypot(x - cx, y - cy) - r) - half;
}
float StrokeDistance(float x, float y, float ax, float ay, float bx, float by, float half) {
  return SegmentDistance(x, y, ax, ay, bx, by) - half;
}
// Turns a distance into an edge one pixel wide: 1 from half a pixel inside, 0.5 on the edge
// itself, 0 from half a pixel outside.
float Coverage(float distance, float aa) { return Clamp01(0.5f - distance / aa); }

// Side views, facing right: two wheels under a frame, a body with a cabin, a long body with a
// cab and a ladder.
float BikeDistance(float u, float v) {
  const float wheels = std::min(RingDistance(u, v, -0.58f, -0.38f, 0.3f, 0.07f), RingDistance(u, v, 0.58f, -0.38f, 0.3f, 0.07f));
  const float strokes[][4] = {{-0.58f, -0.38f, -0.05f, -0.32f}, {-0.05f, -0.32f, 0.32f, 0.12f},
                              {-0.58f, -0.38f, -0.22f, 0.12f},  {-0.22f, 0.12f, 0.32f, 0.12f},
                              {0.32f, 0.12f, 0.58f, -0.38f},    {0.32f, 0.12f, 0.42f, 0.36f},
                              {0.3f, 0.36f, 0.55f, 0.36f},      {-0.4f, 0.2f, -0.08f, 0.2f}};
  // Starts farther away than any stroke can be, so the first one replaces it.
  float frame = 1e9f;
  for (const auto& s : strokes) frame = std::min(frame, StrokeDistance(u, v, s[0], s[1], s[2], s[3], 0.06f));
  return std::min(wheels, frame);
}

float CarDistance(float u, float v, float aa) {
  const float body = RoundedBox(u, v + 0.08f, 0.92f, 0.22f, 0.12f);
  const float cabin[] = {-0.55f, 0.1f, -0.32f, 0.46f, 0.28f, 0.46f, 0.58f, 0.1f};
  // A polygon test gives no distance, so inside and outside become -aa and +aa. Coverage maps
  // these to full and none (0.5 + 1 and 0.5 - 1, clamped), which leaves the cabin with hard edges.
  float shape = std::min(body, InPolygon(u, v, cabin, 4) ? -aa : aa);
  const float glass[] = {-0.42f, 0.16f, -0.26f, 0.38f, 0.22f, 0.38f, 0.44f, 0.16f};
  // The strip from u = -0.06 to 0.02 is left uncut and stands as the pillar between the two
  // windows.
  if (InPolygon(u, v, glass, 4) && std::fabs(u + 0.02f) > 0.04f) shape = std::max(shape, aa);  // windows
  const float wheels = std::min(CircleDistance(u, v, -0.5f, -0.34f, 0.22f), CircleDistance(u, v, 0.5f, -0.34f, 0.22f));
  const float hubs = std::min(CircleDistance(u, v, -0.5f, -0.34f, 0.08f), CircleDistance(u, v, 0.5f, -0.34f, 0.08f));
  // The wheels stand apart from the body by a thin gap, their hubs cut out.
  shape = std::max(shape, -(wheels - 0.06f));
  // The wheels are joined only after the gap of 0.28 radius has been cut from the body; joined
  // earlier, they would be cut away with it.
  return std::min(shape, std::max(wheels, -hubs));
}

float TruckDistance(float u, float v) {
  // The load bed ends at u = 0.5 and the cab starts at 0.48, so they overlap slightly and join
  // without a seam. Both reach down to v = -0.28.
  float shape = std::min(RoundedBox(u + 0.22f, v + 0.02f, 0.72f, 0.26f, 0.05f), RoundedBox(u - 0.72f, v - 0.06f, 0.24f, 0.34f, 0.06f));
  shape = std::max(shape, -RoundedBox(u - 0.76f, v - 0.2f, 0.12f, 0.1f, 0.02f));  // the cab's window
  float ladder = std::min(StrokeDistance(u, v, -0.86f, 0.36f, 0.36f, 0.36f, 0.035f),
                          StrokeDistance(u, v, -0.86f, 0.5f, 0.36f, 0.5f, 0.035f));
  // Rungs between the two rails, 0.2 apart. The ladder is kept out of `shape` until the return, so
  // neither the window nor the wheel gaps cut into it.
  for (float x = -0.8f; x < 0.4f; x += 0.2f) ladder = std::min(ladder, StrokeDistance(u, v, x, 0.36f, x, 0.5f, 0.03f));
  const float wheels = std::min(CircleDistance(u, v, -0.6f, -0.34f, 0.2f), CircleDistance(u, v, 0.62f, -0.34f, 0.2f));
  const float hubs = std::min(CircleDistance(u, v, -0.6f, -0.34f, 0.07f), CircleDistance(u, v, 0.62f, -0.34f, 0.07f));
  shape = std::max(shape, -(wheels - 0.06f));
  return std::min({shape, ladder, std::max(wheels, -hubs)});
}

// The parking-brake sign: a P in a ring.
float HandbrakeDistance(float u, float v) {
  const float ring = RingDistance(u, v, 0, 0, 0.82f, 0.09f);
  const float stem = StrokeDistance(u, v, -0.2f, -0.45f, -0.2f, 0.45f, 0.1f);
  float bowl = RingDistance(u, v, 0.05f, 0.2f, 0.24f, 0.1f);
  // Drops the part of the bowl left of the stem's centre line, so the stem alone shapes that side.
  // A distance of 0.1 means no coverage once the shorter side is 10 pixels or more, where aa is at
  // most 0.2.
  if (u < -0.2f) bowl = std::max(bowl, 0.1f);
  return std::min({ring, stem, bowl});
}

float FaceDistance(float u, float v) {
  float face = CircleDistance(u, v, 0, 0, 0.95f);
  // The negated distance is positive inside an eye, so max pushes those points outside the face.
  for (float x : {-0.32f, 0.32f}) face = std::max(face, -CircleDistance(u, v, x, 0.28f, 0.13f));
  return std::max(face, -CircleDistance(u, v, 0, -0.32f, 0.26f));  // the open mouth
}

float CameraDistance(float u, float v) {
  float shape = std::min(RoundedBox(u, v + 0.1f, 0.9f, 0.52f, 0.14f), RoundedBox(u + 0.1f, v - 0.5f, 0.28f, 0.14f, 0.05f));
  shape = std::max(shape, -CircleDistance(u, v, 0, -0.1f, 0.36f));
  // The lens disc goes in after the larger hole is cut, which leaves a clear ring between radius
  // 0.2 and 0.36.
  return std::min(shape, CircleDistance(u, v, 0, -0.1f, 0.2f));
}

// A map pin: a round head over a point.
float MarkerDistance(float u, float v, float aa) {
  const float tip[] = {-0.42f, 0.1f, 0.0f, -0.95f, 0.42f, 0.1f};
  float shape = std::min(CircleDistance(u, v, 0, 0.3f, 0.55f), InPolygon(u, v, tip, 3) ? -aa : aa);
  // The hole is cut last because the top of the point, at v = 0.1, reaches just above the hole's
  // lower rim at 0.08 and would otherwise fill part of it.
  return std::max(shape, -CircleDistance(u, v, 0, 0.3f, 0.22f));
}

// Coverage of `shape` at normalised point (u, v) in [-1, 1] (v up); `aa` is one pixel in those units.
Pixel Sample(SpriteShape shape, const std::string& name, float u, float v, float aa, float aspect) {
  Pixel p;
  switch (shape) {
    case SpriteShape::Circle: {
      // Adding aa pulls the edge in by one pixel, so the soft edge fits inside the picture instead
      // of being cut off at its border.
      float d = std::sqrt(u * u + v * v) - 1.0f + aa;
      p.coverage = Clamp01(0.5f - d / aa);
      // The outer band, 0.12 wide, is drawn darker as a rim.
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
      // The sample point is turned, not the arrow: for "up", x takes v, so the tip at x = 0.9
      // lands at v = 0.9. The first matching word wins, and a name with none of them points right.
      if (Has(name, "left") || Has(name, "back") || Has(name, "prev")) x = -u;
      else if (Has(name, "up")) { x = v; y = u; }
      else if (Has(name, "down")) { x = -v; y = u; }
      const float head[] = {0.1f, 0.8f, 0.9f, 0.0f, 0.1f, -0.8f};
      // The shaft runs to 0.15, past the head's base at 0.1, so no gap shows between them.
      bool in = InPolygon(x, y, head, 3) || (x > -0.85f && x <= 0.15f && std::fabs(y) < 0.28f);
      p.coverage = in ? 1.0f : 0.0f;
      break;
    }
    case SpriteShape::Star: {
      float pts[20];
      for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart, alternating between the outer and inner radius. The first
        // lies at 90 degrees, so one tip points straight up.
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
      // cos(8a) peaks eight times in a full turn, giving eight teeth that reach 0.95 with gaps at
      // 0.72.
      float outer = std::cos(a * 8) > 0.2f ? 0.95f : 0.72f;
      bool in = r < outer && r > 0.3f;
      p.coverage = in ? 1.0f : 0.0f;
      break;
    }
    case SpriteShape::Bike: p.coverage = Coverage(BikeDistance(u, v), aa); break;
    case SpriteShape::Car: p.coverage = Coverage(CarDistance(u, v, aa), aa); break;
    case SpriteShape::Truck: p.coverage = Coverage(TruckDistance(u, v), aa); break;
    case SpriteShape::Handbrake: p.coverage = Coverage(HandbrakeDistance(u, v), aa); break;
    case SpriteShape::Face: p.coverage = Coverage(FaceDistance(u, v), aa); break;
    case SpriteShape::Camera: p.coverage = Coverage(CameraDistance(u, v), aa); break;
    case SpriteShape::Marker: p.coverage = Coverage(MarkerDistance(u, v, aa), aa); break;
    case SpriteShape::Square: p.coverage = 1.0f; break;
    case SpriteShape::Bar: {
      // Scaling u by the aspect measures both axes in half heights, so the round ends are not
      // stretched. A 200 x 50 bar becomes a box of half width 4 and half height 1.
      float d = RoundedBox(u * aspect, v, aspect, 1.0f, 0.9f) + aa;
      p.coverage = Clamp01(0.5f - d / aa);
      break;
    }
    case SpriteShape::Panel: {
      // Rounded corners of a fixed pixel size, a light outline so edges read on any tint.
      float radius = 0.35f;
      // The radius is in half heights, like the box: at 64 pixels high, 0.35 is 11.2 pixels.
      float d = RoundedBox(u * aspect, v, aspect, 1.0f, radius) + aa;
      p.coverage = Clamp01(0.5f - d / aa);
      // Within 0.1 of the edge the panel is darkened to 0.78 as an outline. Inside that, the top
      // half stays at 1 and the lower half fades with depth, for example to 0.94 at v = -0.5.
      p.shade = d > -0.1f ? 0.78f : 1.0f - 0.12f * Clamp01(-v);
      break;
    }
  }
  return p;
}

}  // namespace

// The first matching test wins, so the order of the lines is part of the result: "arrow_circle" is
// an arrow because arrows are tested before circles. Words match anywhere in the name, so a new
// short word can capture names that now reach a later line.
SpriteShape SpriteShapeFor(std::string_view rawName) {
  std::string name(rawName);
  // Taking each character as unsigned keeps bytes above 127 within the range std::tolower accepts.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  if (Has(name, "bike") || Has(name, "motorcycle")) return SpriteShape::Bike;
  if (Has(name, "truck")) return SpriteShape::Truck;
  // The bare word must be the whole name, so that names like "card" do not turn into cars.
  if (Has(name, "icon_car") || Has(name, "vehicle_car") || name == "car") return SpriteShape::Car;
  if (Has(name, "handbrake")) return SpriteShape::Handbrake;
  if (Has(name, "face")) return SpriteShape::Face;
  if (Has(name, "camera")) return SpriteShape::Camera;
  if (Has(name, "marker")) return SpriteShape::Marker;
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

bool HasSpriteArt(std::string_view rawName) {
  std::string name(rawName);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  // These are the same name tests PaintFor uses, so a panel counts as art exactly when it gets a
  // colour other than white. Keep the two in step.
  return SpriteShapeFor(name) != SpriteShape::Panel || IsButtonName(name) || IsBackgroundName(name);
}

std::vector<std::uint8_t> DrawSpriteArt(std::string_view rawName, int width, int height) {
  // A size of zero or less becomes one pixel, so the divisions below are defined and the result is
  // never empty.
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
      // Samples at pixel centres, which keeps the picture symmetric: across 4 pixels u is -0.75,
      // -0.25, 0.25 and 0.75.
      float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      float u, v, aa;
      if (stretch) {
        u = fx / static_cast<float>(width) * 2 - 1;
        // Rows run downwards while v points up, hence the flip.
        v = 1 - fy / static_cast<float>(height) * 2;
        aa = 2.0f / static_cast<float>(height);
      } else {
        // Both axes are divided by half the shorter side, so the shape's square sits centred. At
        // 100 x 50 it takes the middle 50 columns, and u runs beyond -1 and 1 on either side.
        u = (fx - static_cast<float>(width) / 2) / (side / 2);
        v = (static_cast<float>(height) / 2 - fy) / (side / 2);
        aa = 2.0f / side;
      }
      Pixel p = Sample(shape, name, u, v, aa, stretch ? aspect : 1.0f);
      // Shade darkens the colour but not the alpha. The blue of a button, 0.82, gives 209 on its
      // face and 163 on the outline.
      auto channel = [&](float c) { return static_cast<std::uint8_t>(std::lround(255 * Clamp01(c * p.shade))); };
      std::uint8_t* out = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
      // Colour is written even where coverage is zero and is not multiplied by alpha, so filtering
      // across an edge does not mix in black.
      out[0] = channel(paint.r);
      out[1] = channel(paint.g);
      out[2] = channel(paint.b);
      out[3] = static_cast<std::uint8_t>(std::lround(255 * Clamp01(p.coverage * paint.a)));
    }
  }
  return pixels;
}

}  // namespace engine
