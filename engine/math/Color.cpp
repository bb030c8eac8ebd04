/*
 * Converts colours between float channels, bytes, HSV and hex text, and blends them. Color32 owns
 * the hex parsing and writing; Color goes through it, so hex output is limited to byte precision
 * and the 0 to 1 range. Float channels reach bytes through Finite and a clamp, because casting NaN
 * or an out-of-range float to an integer is undefined.
 */
#include "engine/math/Color.h"

#include <cassert>
#include <cmath>

#include "engine/math/Detail.h"

namespace engine {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The channel must not be NaN, which callers ensure with Finite; 0.2 becomes 51.
uint8_t ToByte(float channel) {
  return static_cast<uint8_t>(Mathf::Round(Mathf::Clamp01(channel) * 255.0f));
}

void AppendHexByte(std::string& out, uint8_t v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += kDigits[v >> 4];
  out += kDigits[v & 0xF];
}

// NaN channels would otherwise reach an out-of-range float-to-int cast.
float Finite(float v) { return std::isnan(v) ? 0.0f : v; }

}  // namespace

float& Color::operator[](int i) {
  assert(i >= 0 && i < 4);
  return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a));
}

float Color::operator[](int i) const {
  assert(i >= 0 && i < 4);
  return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a));
}

Color Color::linear() const {
  return {Mathf::GammaToLinearSpace(r), Mathf::GammaToLinearSpace(g),
          Mathf::GammaToLinearSpace(b), a};
}

Color Color::gamma() const {
  return {Mathf::LinearToGammaSpace(r), Mathf::LinearToGammaSpace(g),
          Mathf::LinearToGammaSpace(b), a};
}

Color Color::Lerp(Color a, Color b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Color Color::LerpUnclamped(Color a, Color b, float t) { return a + (b - a) * t; }

void Color::RGBToHSV(Color rgb, float& h, float& s, float& v) {
  const float maxC = rgb.maxColorComponent();
  const float minC = Mathf::Min(Mathf::Min(rgb.r, rgb.g), rgb.b);
  const float delta = maxC - minC;
  v = maxC;
  s = maxC > 0.0f ? delta / maxC : 0.0f;
  // A grey has no hue, and the divisions below need a non-zero delta.
  if (delta <= 0.0f) {
    h = 0.0f;
    return;
  }
  float sector;
  // Hue is measured in sixths of the circle, centred on 0 for red, 2 for green and 4 for blue. For
  // (1, 0, 0.5) the sector is -0.5, which wraps to a hue of about 0.917.
  if (maxC == rgb.r) {
    sector = (rgb.g - rgb.b) / delta;
  } else if (maxC == rgb.g) {
    sector = 2.0f + (rgb.b - rgb.r) / delta;
  } else {
    sector = 4.0f + (rgb.r - rgb.g) / delta;
  }
  h = Mathf::Repeat(sector / 6.0f, 1.0f);
  // Wrapping a tiny negative value can round up to 1, which is the same red as 0.
  if (h >= 1.0f) h = 0.0f;
}

Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
  s = Mathf::Clamp01(s);
  v = hdr ? Mathf::Max(v, 0.0f) : Mathf::Clamp01(v);
  const float hue = Mathf::Repeat(h, 1.0f) * 6.0f;
  // If rounding brings hue to 6, sector 5 with f = 1 still gives the right red.
  const int sector = Mathf::Min(Mathf::FloorToInt(hue), 5);
  const float f = hue - static_cast<float>(sector);
  // p is the lowest channel, q falls and t rises across the sector. For h = 0.25 with s and v at
  // 1, hue is 1.5, so sector 1 gives (0.5, 1, 0).
  const float p = v * (1.0f - s);
  const float q = v * (1.0f - s * f);
  const float t = v * (1.0f - s * (1.0f - f));
  switch (sector) {
    case 0: return {v, t, p, 1.0f};
    case 1: return {q, v, p, 1.0f};
    case 2: return {p, v, t, 1.0f};
    case 3: return {p, q, v, 1.0f};
    case 4: return {t, p, v, 1.0f};
    default: return {v, p, q, 1.0f};
  }
}

std::optional<Color> Color::FromHex(std::string_view hex) {
  const std::optional<Color32> c = Color32::FromHex(hex);
  if (!c) return std::nullopt;
  return static_cast<Color>(*c);
}

std::string Color::ToHex(bool withAlpha) const { return Color32(*this).ToHex(withAlpha); }

std::string Color::ToString() const { return "RGBA" + detail::FormatTuple({r, g, b, a}, 3); }

// Finite replaces only NaN; infinities pass through it and are then clamped to 0 or 255.
Color32::Color32(Color c)
    : r(ToByte(Finite(c.r))), g(ToByte(Finite(c.g))), b(ToByte(Finite(c.b))),
      a(ToByte(Finite(c.a))) {}

Color32 Color32::Lerp(Color32 a, Color32 b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Color32 Color32::LerpUnclamped(Color32 a, Color32 b, float t) {
  auto mix = [t](uint8_t from, uint8_t to) {
    const float v = static_cast<float>(from) + (static_cast<float>(to) - from) * t;
    // The clamp is needed because t may lie outside 0 to 1. The cast truncates, so halfway from 0
    // to 255 gives 127.
    return static_cast<uint8_t>(Mathf::Clamp(Finite(v), 0.0f, 255.0f));
  };
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

std::optional<Color32> Color32::FromHex(std::string_view hex) {
  if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
  // The alpha of 255 stays when only six digits are given. "FF8000" gives 255, 128, 0, 255.
  uint8_t bytes[4] = {0, 0, 0, 255};
  // Both accepted lengths are even, so i + 1 stays in range.
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = HexDigit(hex[i]);
    const int lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return Color32(bytes[0], bytes[1], bytes[2], bytes[3]);
}

std::string Color32::ToHex(bool withAlpha) const {
  std::string out;
  AppendHexByte(out, r);
  AppendHexByte(out, g);
  AppendHexByte(out, b);
  if (withAlpha) AppendHexByte(out, a);
  return out;
}

std::string Color32::ToString() const {
  return "RGBA(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ", " +
         std::to_string(a) + ")";
}

}  // namespace engine
