#pragma once
// A TrueType font (DejaVu Sans on the desktop) read with stb_truetype: the glyph metrics labels
// lay text out with, and a baked glyph sheet the GL renderer draws from. Reading the metrics
// needs no GL, so headless runs lay labels out exactly as windowed ones do.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/UIFont.h"

namespace engine {

/// One glyph of the baked sheet, in sheet pixels at kBakeSize, relative to the pen on the baseline
/// (y down, as stb_truetype lays them out).
struct BakedGlyph {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  ///< quad offsets from the pen
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  ///< sheet fractions
  bool present = false;
};

class TrueTypeFont final : public UIFont {
 public:
  /// Pixel height the sheet is baked at; drawing scales by size / kBakeSize.
  static constexpr float kBakeSize = 48.0f;
  static constexpr int kSheetSize = 1024;

  /// Reads `regularPath` and, when it opens, `boldPath` (bold falls back to the regular face).
  /// Null with `error` set when the regular face cannot be read.
  static std::shared_ptr<TrueTypeFont> Load(const std::string& regularPath, const std::string& boldPath,
                                            std::string& error);
  /// DejaVu Sans (fonts-dejavu-core), or null with `error` set.
  static std::shared_ptr<TrueTypeFont> LoadDefault(std::string& error);
  ~TrueTypeFont() override;

  // See: UIFont
  float Advance(char32_t c, float size, bool bold) const override;
  float LineHeight(float size) const override;
  float Ascent(float size) const override;

  /// The glyph sheet (one byte of coverage per pixel, kSheetSize square), regular then bold
  /// below it: kSheetSize x (2 x kSheetSize). Baked on first use.
  const std::vector<std::uint8_t>& sheet() const;
  int sheetWidth() const { return kSheetSize; }
  int sheetHeight() const { return 2 * kSheetSize; }
  /// The baked glyph of `c` (a placeholder box glyph for characters the sheet lacks).
  BakedGlyph Glyph(char32_t c, bool bold) const;

 private:
  struct Face;
  TrueTypeFont() = default;
  const Face& FaceOf(bool bold) const;
  void Bake() const;

  std::unique_ptr<Face> m_regular;
  std::unique_ptr<Face> m_bold;
  mutable std::vector<std::uint8_t> m_sheet;
  mutable bool m_baked = false;
};

}  // namespace engine
