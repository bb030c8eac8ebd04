#pragma once
// UIFont: the glyph metrics labels need to measure and wrap text. Sizes are in virtual-screen
// units (the label's font size). The built-in FixedAdvanceFont gives every character the same
// advance, so layout is deterministic without font files; the desktop program plugs in a font
// read from a TrueType file.

namespace engine {

class UIFont {
 public:
  virtual ~UIFont() = default;
  /// Horizontal advance of `c` at `size`; bold text may be wider.
  virtual float Advance(char32_t c, float size, bool bold) const = 0;
  /// Distance between the baselines of two lines at `size`.
  virtual float LineHeight(float size) const = 0;
  /// Height above the baseline at `size`.
  virtual float Ascent(float size) const = 0;
};

/// Every character advances `advance` x size; lines are `lineHeight` x size apart.
class FixedAdvanceFont final : public UIFont {
 public:
  explicit FixedAdvanceFont(float advance = 0.5f, float lineHeight = 1.0f) : m_advance(advance), m_lineHeight(lineHeight) {}
  float Advance(char32_t c, float size, bool bold) const override;
  float LineHeight(float size) const override { return m_lineHeight * size; }
  float Ascent(float size) const override { return 0.8f * m_lineHeight * size; }

  /// The shared default metrics (immutable).
  static const FixedAdvanceFont& Default();

 private:
  float m_advance;
  float m_lineHeight;
};

}  // namespace engine
