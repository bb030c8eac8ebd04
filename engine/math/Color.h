#pragma once
// Colours: Color holds 32-bit float channels (0..1 in normal use, not clamped), Color32 holds
// bytes. Hex text is "RRGGBB" or "RRGGBBAA" without a leading '#', as the label markup writes it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math/Mathf.h"
#include "engine/math/Vector4.h"

namespace engine {

struct Color32;

struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  constexpr Color() = default;
  constexpr Color(float inR, float inG, float inB, float inA = 1.0f)
      : r(inR), g(inG), b(inB), a(inA) {}
  explicit constexpr Color(Vector4 v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
  explicit constexpr operator Vector4() const { return {r, g, b, a}; }

  static const Color white;
  static const Color black;
  static const Color red;
  static const Color green;
  static const Color blue;
  static const Color yellow;
  static const Color cyan;
  static const Color magenta;
  static const Color gray;
  static const Color grey;
  static const Color clear;

  float& operator[](int i);
  float operator[](int i) const;

  /// Perceived brightness (Rec. 601 weights).
  constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  constexpr float maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }
  /// sRGB channels converted to linear light; alpha unchanged.
  Color linear() const;
  /// Linear channels converted to sRGB; alpha unchanged.
  Color gamma() const;

  /// Channel-wise a + (b - a) * t with t limited to [0, 1].
  static Color Lerp(Color a, Color b, float t);
  static Color LerpUnclamped(Color a, Color b, float t);

  /// Hue, saturation and value, each in [0, 1] (hue 0 and 1 are red).
  static void RGBToHSV(Color rgb, float& h, float& s, float& v);
  /// Opaque colour of the hue, saturation and value; h wraps, s and v are limited to [0, 1]
  /// unless hdr, where v may exceed 1.
  static Color HSVToRGB(float h, float s, float v, bool hdr = true);

  /// Parses "RRGGBB" (opaque) or "RRGGBBAA", digits in either case; nullopt for anything else.
  static std::optional<Color> FromHex(std::string_view hex);
  /// "RRGGBB" (or "RRGGBBAA" with alpha), upper case, channels rounded to bytes.
  std::string ToHex(bool withAlpha = false) const;
  /// "RGBA(r.rrr, g.ggg, b.bbb, a.aaa)".
  std::string ToString() const;

  constexpr Color& operator+=(Color o) {
    r += o.r;
    g += o.g;
    b += o.b;
    a += o.a;
    return *this;
  }
  constexpr Color& operator-=(Color o) {
    r -= o.r;
    g -= o.g;
    b -= o.b;
    a -= o.a;
    return *this;
  }
  constexpr Color& operator*=(float s) {
    r *= s;
    g *= s;
    b *= s;
    a *= s;
    return *this;
  }
};

inline constexpr Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::yellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
inline constexpr Color Color::cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::magenta{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::clear{0.0f, 0.0f, 0.0f, 0.0f};

constexpr Color operator+(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
constexpr Color operator-(Color a, Color b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
/// Channel-wise product (tinting).
constexpr Color operator*(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
constexpr Color operator*(Color c, float s) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }
constexpr Color operator*(float s, Color c) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }
constexpr Color operator/(Color c, float s) { return {c.r / s, c.g / s, c.b / s, c.a / s}; }
/// Approximate, as for vectors: squared channel distance below 1e-10.
constexpr bool operator==(Color a, Color b) {
  const Color d = a - b;
  return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-10f;
}
constexpr bool operator!=(Color a, Color b) { return !(a == b); }

struct Color32 {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 0;

  constexpr Color32() = default;
  constexpr Color32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA)
      : r(inR), g(inG), b(inB), a(inA) {}
  /// Each channel limited to [0, 1], then scaled to 0..255 and rounded.
  Color32(Color c);  // NOLINT(google-explicit-constructor): converts like the float type
  constexpr operator Color() const {  // NOLINT(google-explicit-constructor)
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }

  /// Channel-wise blend with t limited to [0, 1], rounded down as the bytes are written.
  static Color32 Lerp(Color32 a, Color32 b, float t);
  static Color32 LerpUnclamped(Color32 a, Color32 b, float t);

  static std::optional<Color32> FromHex(std::string_view hex);
  std::string ToHex(bool withAlpha = false) const;
  /// "RGBA(r, g, b, a)".
  std::string ToString() const;
};

constexpr bool operator==(Color32 a, Color32 b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
constexpr bool operator!=(Color32 a, Color32 b) { return !(a == b); }

}  // namespace engine
