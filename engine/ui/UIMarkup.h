#pragma once
// Label markup: inline tags that style the text of a label.
//   [RRGGBB] or [RRGGBBAA]  switch the colour; [-] goes back to the previous one
//   [b] [/b]  bold          [i] [/i]  italic        [u] [/u]  underline
//   [s] [/s]  strike-through [c] [/c] colour not tinted by the widget's colour
//   [sub] [/sub] subscript   [sup] [/sup] superscript (both drawn at kScriptScale)
//   [smN] [/smN] smaller text, N steps of kSmallerStep each
//   :name:   an icon (a sprite of the label's symbol atlas), name = letter then letters,
//            digits, '_' or '-'
// Tags are case-insensitive; anything in brackets that is not a tag stays as text.

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"

namespace engine {

struct UITextStyle {
  enum class Script { None, Sub, Sup };

  Color color = Color::white;  ///< markup colour; the widget's colour tints it unless ignoreTint
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool ignoreTint = false;
  Script script = Script::None;
  int smaller = 0;  ///< [smN] level

  /// Size factor from sub/superscript and [smN].
  float scale() const;
  bool operator==(const UITextStyle& o) const;
};

/// A piece of text in one style, or one icon (symbol set, text empty).
struct UITextSpan {
  std::string text;
  std::string symbol;
  UITextStyle style;
};

class UIMarkup {
 public:
  static constexpr float kScriptScale = 0.75f;
  static constexpr float kSmallerStep = 0.8f;

  /// Splits marked-up text into styled spans. With `symbols` false, :name: stays text.
  static std::vector<UITextSpan> Parse(std::string_view text, bool symbols = true);
  /// The text without its tags (icons stay as their :name: text).
  static std::string Strip(std::string_view text);
  /// Length of the tag starting at text[0] ('['), or 0 when it is not a tag.
  static std::size_t TagLength(std::string_view text);
};

}  // namespace engine
