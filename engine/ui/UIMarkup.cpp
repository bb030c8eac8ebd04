/*
 * Turns text with bracket tags and :name: icons into spans that each carry one style. TagLength
 * recognises a tag by running ApplyTag without effect, and Parse then runs the same function for
 * real, so both agree on what a tag is. Unrecognised brackets and colons stay as text. Strip
 * removes tags by the same test but leaves icons as written.
 */
#include "engine/ui/UIMarkup.h"

#include <cctype>
#include <cmath>

namespace engine {

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool IsHex(std::string_view s) {
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

/// "smN" or "/smN" (N one or more digits, or none for the closing form): the level, or -1.
int SmallerLevel(std::string_view body, bool closing) {
  if (body.size() < 2 || !EqualsNoCase(body.substr(0, 2), "sm")) return -1;
  std::string_view digits = body.substr(2);
  if (digits.empty()) return closing ? 0 : -1;
  int n = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    n = n * 10 + (c - '0');
    // Levels stop at 99, which also ends the loop long before n could overflow.
    if (n > 99) return -1;
  }
  return n;
}

bool IsSymbolStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsSymbolChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }

/// Length of ":name:" at text[0], or 0.
std::size_t SymbolLength(std::string_view text) {
  if (text.size() < 3 || text[0] != ':' || !IsSymbolStart(text[1])) return 0;
  for (std::size_t i = 2; i < text.size(); ++i) {
    if (text[i] == ':') return i + 1;
    if (!IsSymbolChar(text[i])) return 0;
  }
  return 0;
}

/// Applies the tag body (without brackets) to the style; false when it is not a tag.
bool ApplyTag(std::string_view body, UITextStyle& style, std::vector<Color>& colours, bool apply) {
  struct Flag {
    std::string_view name;
    bool UITextStyle::*field;
  };
  static constexpr Flag kFlags[] = {{"b", &UITextStyle::bold},      {"i", &UITextStyle::italic},
                                    {"u", &UITextStyle::underline}, {"s", &UITextStyle::strike},
                                    {"c", &UITextStyle::ignoreTint}};
  // Returns to the colour in force before the latest unclosed colour tag. With none open, the tag
  // is still consumed but changes nothing.
  if (body == "-") {
    if (apply && !colours.empty()) {
      style.color = colours.back();
      colours.pop_back();
    }
    return true;
  }
  const bool closing = !body.empty() && body[0] == '/';
  const std::string_view name = closing ? body.substr(1) : body;
  for (const Flag& f : kFlags) {
    if (EqualsNoCase(name, f.name)) {
      if (apply) style.*f.field = !closing;
      return true;
    }
  }
  if (EqualsNoCase(name, "sub") || EqualsNoCase(name, "sup")) {
    const auto script = EqualsNoCase(name, "sub") ? UITextStyle::Script::Sub : UITextStyle::Script::Sup;
    // A closing tag ends only its own script, so [sub][sup]x[/sub] leaves superscript on.
    if (apply) {
      if (!closing) style.script = script;
      else if (style.script == script) style.script = UITextStyle::Script::None;
    }
    return true;
  }
  if (int level = SmallerLevel(name, closing); level >= 0) {
    // Levels do not nest: any closing form returns to full size, whatever number it carries.
    if (apply) style.smaller = closing ? 0 : level;
    return true;
  }
  if (!closing && (body.size() == 6 || body.size() == 8) && IsHex(body)) {
    if (apply) {
      // Saved even if the digits yield no colour, so that a later [-] still pairs with this tag.
      colours.push_back(style.color);
      style.color = Color::FromHex(body).value_or(style.color);
    }
    return true;
  }
  return false;
}

}  // namespace

float UITextStyle::scale() const {
  // The factors multiply: level 2 inside a script gives kScriptScale times kSmallerStep squared.
  float s = script == Script::None ? 1.0f : UIMarkup::kScriptScale;
  if (smaller > 0) s *= std::pow(UIMarkup::kSmallerStep, static_cast<float>(smaller));
  return s;
}

bool UITextStyle::operator==(const UITextStyle& o) const {
  return color == o.color && bold == o.bold && italic == o.italic && underline == o.underline && strike == o.strike &&
         ignoreTint == o.ignoreTint && script == o.script && smaller == o.smaller;
}

std::size_t UIMarkup::TagLength(std::string_view text) {
  if (text.empty() || text[0] != '[') return 0;
  const std::size_t close = text.find(']', 1);
  // Tags are short; a long bracket is text.
  if (close == std::string_view::npos || close > 10) return 0;
  UITextStyle style;
  std::vector<Color> colours;
  // Works on a throwaway style and colour stack. The length includes both brackets, so "[b]" gives
  // 3.
  return ApplyTag(text.substr(1, close - 1), style, colours, false) ? close + 1 : 0;
}

std::vector<UITextSpan> UIMarkup::Parse(std::string_view text, bool symbols) {
  std::vector<UITextSpan> spans;
  spans.reserve(8);
  UITextStyle style;
  std::vector<Color> colours;
  std::string pending;
  // Must run before a tag alters the style, because pending text takes the style current at the
  // flush. Equal neighbours are joined, so "a[b][/b]c" ends as the single span "ac".
  auto flush = [&] {
    if (pending.empty()) return;
    if (!spans.empty() && spans.back().symbol.empty() && spans.back().style == style) {
      spans.back().text += pending;
    } else {
      spans.push_back({pending, {}, style});
    }
    pending.clear();
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '[') {
      if (std::size_t n = TagLength(text.substr(i)); n > 0) {
        flush();
        ApplyTag(text.substr(i + 1, n - 2), style, colours, true);
        i += n;
        continue;
      }
    } else if (c == ':' && symbols) {
      if (std::size_t n = SymbolLength(text.substr(i)); n > 0) {
        flush();
        // An icon gets its own span with empty text; its symbol keeps flush from appending later
        // text to it.
        spans.push_back({{}, std::string(text.substr(i + 1, n - 2)), style});
        i += n;
        continue;
      }
    }
    // Plain text up to the next character that may start a tag or an icon.
    const std::size_t next = text.find_first_of(symbols ? "[:" : "[", i + 1);
    const std::size_t stop = next == std::string_view::npos ? text.size() : next;
    // The search began one past i, so a '[' or ':' that started nothing is taken as text here and
    // the loop always advances.
    pending.append(text.substr(i, stop - i));
    i = stop;
  }
  flush();
  return spans;
}

std::string UIMarkup::Strip(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '[') {
      if (std::size_t n = TagLength(text.substr(i)); n > 0) {
        i += n;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

}  // namespace engine
