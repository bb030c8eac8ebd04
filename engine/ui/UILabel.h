#pragma once
// UILabel: a widget that prints text with markup (see UIMarkup.h), measured with a UIFont and
// wrapped at its width. Layout is redone lazily after a change: when the runs or sizes are
// read, or in the root's pass.
//
// Runs are laid out in the widget's own space: each run starts at (x, y) on its baseline and
// is `width` long. Their colour is the markup colour; the renderer multiplies it by the
// draw item's colour (the widget's colour and final alpha) unless the run ignores the tint,
// when only the alpha applies.

#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UIFont.h"
#include "engine/ui/UIMarkup.h"
#include "engine/ui/UIWidget.h"

namespace engine {

struct UITextRun {
  std::string text;    ///< UTF-8; empty for an icon
  std::string symbol;  ///< icon name (a sprite of the symbol atlas), empty for text
  UITextStyle style;
  float x = 0.0f;      ///< left end on the baseline, widget-local units
  float y = 0.0f;      ///< baseline
  float width = 0.0f;
  float size = 0.0f;   ///< font size the run is drawn at
  int line = 0;
};

class UILabel : public UIWidget {
  ENGINE_COMPONENT(UILabel)

 public:
  enum class Overflow { ShrinkContent, ClampContent, ResizeFreely, ResizeHeight };
  enum class Alignment { Automatic, Left, Center, Right };

  UILabel() = default;
  UILabel(const UILabel& other);

  const std::string& text() const { return m_text; }
  void SetText(std::string value);
  int fontSize() const { return m_fontSize; }
  void SetFontSize(int size);
  /// Null uses the root's default font (see UIRoot::SetDefaultFont).
  const std::shared_ptr<const UIFont>& font() const { return m_font; }
  void SetFont(std::shared_ptr<const UIFont> font);
  Overflow overflowMethod() const { return m_overflow; }
  void SetOverflowMethod(Overflow o);
  Alignment alignment() const { return m_alignment; }
  void SetAlignment(Alignment a);
  /// Extra room between characters and between lines, virtual units.
  float spacingX() const { return m_spacingX; }
  float spacingY() const { return m_spacingY; }
  void SetSpacing(float x, float y);
  /// 0 for no limit.
  int maxLineCount() const { return m_maxLineCount; }
  void SetMaxLineCount(int lines);
  /// Markup on (default) or the text printed as written.
  bool supportEncoding() const { return m_supportEncoding; }
  void SetSupportEncoding(bool on);
  /// Atlas of the :name: icons.
  std::shared_ptr<UIAtlas> symbolAtlas;

  // --- Results (laid out on demand) ---------------------------------------------------------
  const std::vector<UITextRun>& runs() const;
  /// Size of the printed text.
  Vector2 printedSize() const;
  /// The printed lines without markup, joined by '\n' (icons as :name:).
  const std::string& printedText() const;
  int lineCount() const;
  /// Font size after ShrinkContent (the font size otherwise).
  float finalFontSize() const;

  /// Grows or shrinks the widget to the text.
  void MakePixelPerfect() override;
  void MarkAsChanged() override { m_dirty = true; }
  /// The metrics in use: the label's font, else its root's default font, else the built-in one.
  const UIFont& metrics() const;
  void OnUIPass() override;
  void FillDrawItem(UIDrawItem& item) const override;

 protected:
  void OnResize() override;
  void EnsureSize() const override;

 private:
  void MarkChanged() { m_dirty = true; }
  void ProcessText() const;

  std::string m_text;
  int m_fontSize = 20;
  std::shared_ptr<const UIFont> m_font;
  Overflow m_overflow = Overflow::ShrinkContent;
  Alignment m_alignment = Alignment::Automatic;
  float m_spacingX = 0.0f;
  float m_spacingY = 0.0f;
  int m_maxLineCount = 0;
  bool m_supportEncoding = true;

  // Runtime state (laid out text)
  mutable bool m_dirty = true;
  mutable bool m_resizing = false;
  mutable std::vector<UITextRun> m_runs;
  mutable std::string m_printedText;
  mutable Vector2 m_printedSize;
  mutable int m_lineCount = 0;
  mutable float m_finalSize = 20.0f;
};

}  // namespace engine
