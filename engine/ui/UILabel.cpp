/*
 * Turns a label's text into positioned runs: spans are decoded into glyphs, broken into lines,
 * measured against the widget's size and placed. Setters only mark the layout dirty; ProcessText
 * does the work when a result is next read or the UI pass runs, and the getters return what it
 * cached. The overflow mode decides whether the font shrinks, lines are dropped or the widget is
 * resized to its text.
 */
#include "engine/ui/UILabel.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/math/Mathf.h"
#include "engine/ui/UIRoot.h"

namespace engine {

namespace {

constexpr float kUnlimited = std::numeric_limits<float>::infinity();

/// Decodes one UTF-8 sequence at s[i], advancing i; bad bytes read as U+FFFD.
char32_t NextCodepoint(const std::string& s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  int extra = 0;
  char32_t cp;
  if (b0 < 0x80) {
    cp = b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    cp = b0 & 0x1F;
    extra = 1;
  } else if ((b0 & 0xF0) == 0xE0) {
    cp = b0 & 0x0F;
    extra = 2;
  } else if ((b0 & 0xF8) == 0xF0) {
    cp = b0 & 0x07;
    extra = 3;
  } else {
    ++i;
    return 0xFFFD;
  }
  ++i;
  for (int k = 0; k < extra; ++k, ++i) {
    // The offending byte is not consumed, so the next call decodes it afresh: the bytes C3 41 give
    // U+FFFD and then 'A'.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  }
  return cp;
}

// One character or icon. An icon has an empty byte range and is recognised by its span's symbol.
struct Glyph {
  std::uint32_t span = 0;
  std::uint32_t begin = 0;  // bytes in the span's text
  std::uint32_t end = 0;
  float advance = 0.0f;
  bool space = false;
};

/// Glyphs [begin, end) of the layout's glyph list.
struct LineInfo {
  std::size_t begin = 0;
  std::size_t end = 0;
  float width = 0.0f;
};

struct Layout {
  std::vector<Glyph> glyphs;
  std::vector<LineInfo> lines;
  float width = 0.0f;
  float height = 0.0f;

  /// End of the line without its trailing spaces.
  std::size_t VisibleEnd(const LineInfo& l) const {
    std::size_t e = l.end;
    while (e > l.begin && glyphs[e - 1].space) --e;
    return e;
  }
  // A line's width counts its trailing spaces, so they are subtracted here for measuring and
  // alignment.
  float VisibleWidth(const LineInfo& l) const {
    float w = l.width;
    for (std::size_t e = l.end; e > l.begin && glyphs[e - 1].space; --e) w -= glyphs[e - 1].advance;
    return w;
  }
};

/// Breaks the spans into lines at `size`; `maxWidth` wraps (kUnlimited for none). Lines share
/// one glyph list, so a wrap only moves a line boundary.
void BreakLines(const std::vector<UITextSpan>& spans, const UIFont& font, float size, float spacingX, float maxWidth,
                Layout& out) {
  out.glyphs.clear();
  out.lines.clear();
  out.lines.push_back({});
  bool wrapped = false;  // the current line began at a wrap (so leading spaces are dropped)
  auto place = [&](const Glyph& g) {
    LineInfo* line = &out.lines.back();
    // Spaces that follow a wrap never enter the glyph list, while those after an explicit newline
    // stay as indentation.
    if (g.space && wrapped && line->begin == line->end) return;
    // An empty line accepts a glyph however narrow the limit, so breaking always moves forward.
    // The 0.01 tolerance keeps rounding in the summed advances from wrapping text that fits
    // exactly.
    if (maxWidth < kUnlimited && line->end > line->begin && line->width + g.advance > maxWidth + 0.01f) {
      if (g.space) {  // the space itself ends the line
        out.lines.push_back({line->end, line->end, 0.0f});
        wrapped = true;
        return;
      }
      // Wrap after the last space; without one, a word longer than the line is cut here.
      std::size_t cut = line->end;
      // With glyphs 10 wide and a limit of 50, adding 'e' to "ab cd" finds the space at index 2
      // and cuts at 3. "cd" moves down with its width of 20, the old line keeps 30, and 'e' then
      // joins the new line.
      for (std::size_t k = line->end; k-- > line->begin;) {
        if (out.glyphs[k].space) {
          cut = k + 1;
          break;
        }
      }
      float moved = 0.0f;
      for (std::size_t k = cut; k < line->end; ++k) moved += out.glyphs[k].advance;
      const std::size_t oldEnd = line->end;
      line->end = cut;
      line->width -= moved;
      out.lines.push_back({cut, oldEnd, moved});
      wrapped = true;
      // The push may have reallocated the lines, so the pointer is taken again.
      line = &out.lines.back();
    }
    out.glyphs.push_back(g);
    line->end = out.glyphs.size();
    line->width += g.advance;
  };
  for (std::size_t si = 0; si < spans.size(); ++si) {
    const UITextSpan& span = spans[si];
    const float runSize = size * span.style.scale();
    const auto spanIndex = static_cast<std::uint32_t>(si);
    if (!span.symbol.empty()) {
      // An icon is as wide as its run's font size plus the character spacing, without asking the
      // font.
      place(Glyph{spanIndex, 0, 0, runSize + spacingX, false});
      continue;
    }
    const std::string& t = span.text;
    std::size_t i = 0;
    while (i < t.size()) {
      const std::size_t begin = i;
      const char32_t cp = NextCodepoint(t, i);
      if (cp == U'\n') {
        // The newline gets no glyph. Two in a row leave an empty line, which still counts towards
        // the height.
        out.lines.push_back({out.glyphs.size(), out.glyphs.size(), 0.0f});
        wrapped = false;
        continue;
      }
      // Uses the span's scaled size, so small or script text wraps by the width it is drawn at.
      const float adv = font.Advance(cp, runSize, span.style.bold) + spacingX;
      place(Glyph{spanIndex, static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(i), adv,
                  cp == U' ' || cp == U'\t'});
    }
  }
}

bool LayoutFits(const Layout& l, float maxWidth, float maxHeight) {
  return l.width <= maxWidth + 0.01f && l.height <= maxHeight + 0.01f;
}

}  // namespace

// Laid-out results are not copied. The clone starts dirty and builds its own on first use, while
// the font and atlas are shared.
UILabel::UILabel(const UILabel& other)
    : UIWidget(other),
      symbolAtlas(other.symbolAtlas),
      m_text(other.m_text),
      m_fontSize(other.m_fontSize),
      m_font(other.m_font),
      m_overflow(other.m_overflow),
      m_alignment(other.m_alignment),
      m_spacingX(other.m_spacingX),
      m_spacingY(other.m_spacingY),
      m_maxLineCount(other.m_maxLineCount),
      m_supportEncoding(other.m_supportEncoding) {}

void UILabel::SetText(std::string value) {
  if (value == m_text) return;
  m_text = std::move(value);
  MarkChanged();
}

void UILabel::SetFontSize(int size) {
  size = Mathf::Max(size, 1);
  if (size == m_fontSize) return;
  m_fontSize = size;
  MarkChanged();
}

void UILabel::SetFont(std::shared_ptr<const UIFont> font) {
  m_font = std::move(font);
  MarkChanged();
}

void UILabel::SetOverflowMethod(Overflow o) {
  if (o == m_overflow) return;
  m_overflow = o;
  MarkChanged();
}

void UILabel::SetAlignment(Alignment a) {
  if (a == m_alignment) return;
  m_alignment = a;
  MarkChanged();
}

void UILabel::SetSpacing(float x, float y) {
  m_spacingX = x;
  m_spacingY = y;
  MarkChanged();
}

void UILabel::SetMaxLineCount(int lines) {
  m_maxLineCount = Mathf::Max(lines, 0);
  MarkChanged();
}

void UILabel::SetSupportEncoding(bool on) {
  if (on == m_supportEncoding) return;
  m_supportEncoding = on;
  MarkChanged();
}

void UILabel::OnResize() {
  // ProcessText sets the flag while it fits the widget to the text; marking the layout dirty then
  // would make each layout trigger another.
  if (!m_resizing) MarkChanged();
}

void UILabel::EnsureSize() const {
  // Only these two modes derive the widget's size from the text, so the others need no layout
  // here.
  if (m_overflow == Overflow::ResizeFreely || m_overflow == Overflow::ResizeHeight) ProcessText();
}

const UIFont& UILabel::metrics() const {
  if (m_font) return *m_font;
  if (const UIRoot* r = root(); r && r->defaultFont()) return *r->defaultFont();
  return FixedAdvanceFont::Default();
}

const std::vector<UITextRun>& UILabel::runs() const {
  ProcessText();
  return m_runs;
}

Vector2 UILabel::printedSize() const {
  ProcessText();
  return m_printedSize;
}

const std::string& UILabel::printedText() const {
  ProcessText();
  return m_printedText;
}

int UILabel::lineCount() const {
  ProcessText();
  return m_lineCount;
}

float UILabel::finalFontSize() const {
  ProcessText();
  return m_finalSize;
}

void UILabel::OnUIPass() { ProcessText(); }

void UILabel::MakePixelPerfect() {
  if (m_overflow == Overflow::ResizeFreely || m_overflow == Overflow::ResizeHeight) {
    ProcessText();
    return;
  }
  // Borrows ResizeFreely for one layout, which fits the widget to the unwrapped text at the full
  // font size. The runs made that way do not suit the restored mode, hence the second dirty mark.
  const Overflow keep = m_overflow;
  m_overflow = Overflow::ResizeFreely;
  m_dirty = true;
  ProcessText();
  m_overflow = keep;
  m_dirty = true;
}

void UILabel::FillDrawItem(UIDrawItem& item) const {
  item.kind = UIDrawKind::Label;
  item.label = this;
  // The item holds plain pointers, so the label, its font and its atlas must outlive the use of
  // the item.
  item.font = &metrics();
  item.atlas = symbolAtlas.get();
}

void UILabel::ProcessText() const {
  if (!m_dirty) return;
  // Cleared before the work so that a nested call, for example through EnsureSize, returns at once
  // instead of recursing.
  m_dirty = false;
  const UIFont& font = metrics();
  const std::vector<UITextSpan> spans =
      m_supportEncoding ? UIMarkup::Parse(m_text) : std::vector<UITextSpan>{{m_text, {}, UITextStyle{}}};

  const bool freeWidth = m_overflow == Overflow::ResizeFreely;
  const bool freeHeight = freeWidth || m_overflow == Overflow::ResizeHeight;
  const float maxWidth = freeWidth ? kUnlimited : static_cast<float>(width());
  const float maxHeight = freeHeight ? kUnlimited : static_cast<float>(height());

  Layout layout;
  layout.glyphs.reserve(m_text.size());
  // Lays the text out at one font size. Surplus lines are dropped before the totals are taken, so
  // they add neither width nor height.
  auto measure = [&](float size) {
    BreakLines(spans, font, size, m_spacingX, maxWidth, layout);
    if (layout.lines.size() == 1 && layout.lines[0].begin == layout.lines[0].end) layout.lines.clear();  // no text
    // ShrinkContent keeps the surplus for now, because its loop below must see it to try a smaller
    // size.
    if (m_maxLineCount > 0 && static_cast<int>(layout.lines.size()) > m_maxLineCount &&
        m_overflow != Overflow::ShrinkContent)
      layout.lines.resize(static_cast<std::size_t>(m_maxLineCount));
    if (m_overflow == Overflow::ClampContent) {
      // Drop the lines that do not fit (at least one line stays).
      const float step = font.LineHeight(size) + m_spacingY;
      // n lines take n line heights and n - 1 spacings, so one spacing is added to the height
      // before dividing. With line height 20, spacing 4 and height 70, 74.01 / 24 is about 3.08,
      // so 3 lines stay, 68 units high.
      const auto fit = static_cast<std::size_t>(Mathf::Max(1, Mathf::FloorToInt((maxHeight + m_spacingY + 0.01f) / step)));
      if (layout.lines.size() > fit) layout.lines.resize(fit);
    }
    layout.width = 0;
    for (const LineInfo& l : layout.lines) layout.width = Mathf::Max(layout.width, layout.VisibleWidth(l));
    const auto n = static_cast<float>(layout.lines.size());
    layout.height = n > 0 ? n * font.LineHeight(size) + (n - 1.0f) * m_spacingY : 0.0f;
  };

  float size = static_cast<float>(m_fontSize);
  measure(size);
  if (m_overflow == Overflow::ShrinkContent) {
    auto tooManyLines = [&] { return m_maxLineCount > 0 && static_cast<int>(layout.lines.size()) > m_maxLineCount; };
    // Each step breaks the text again, since a smaller font can need fewer lines. The loop ends at
    // size 1 even if the text still does not fit.
    while (size > 1.0f && (!LayoutFits(layout, maxWidth, maxHeight) || tooManyLines())) {
      size -= 1.0f;
      measure(size);
    }
    // Reached with too many lines only when the smallest size was not enough, so the limit is now
    // met by cutting.
    if (tooManyLines()) layout.lines.resize(static_cast<std::size_t>(m_maxLineCount));
  }
  m_finalSize = size;

  if (freeWidth || freeHeight) {
    m_resizing = true;
    // Rounds up so the text fits, after taking off 0.001 so float noise adds no extra unit:
    // 100.0005 gives 100, 100.4 gives 101.
    const int w = freeWidth ? Mathf::CeilToInt(layout.width - 0.001f) : width();
    const int h = Mathf::CeilToInt(layout.height - 0.001f);
    const_cast<UILabel*>(this)->SetDimensions(w, h);
    m_resizing = false;
  }

  // Place the lines inside the rect.
  const auto corners = localCorners();
  // Read after the resize above, so the lines are placed in the new rect.
  const float x0 = corners[0].x, x1 = corners[2].x, y0 = corners[0].y, y1 = corners[2].y;
  const Vector2 po = pivotOffset();
  // The pivot chooses where the block sits: at the top, at the bottom or centred. For a rect from
  // -50 to 50 and 40 units of text, a middle pivot puts the block's top at 20.
  float blockTop;
  if (po.y >= 1.0f) blockTop = y1;
  else if (po.y <= 0.0f) blockTop = y0 + layout.height;
  else blockTop = (y0 + y1) * 0.5f + layout.height * 0.5f;
  Alignment align = m_alignment;
  if (align == Alignment::Automatic) align = po.x <= 0.0f ? Alignment::Left : (po.x >= 1.0f ? Alignment::Right : Alignment::Center);

  m_runs.clear();
  m_printedText.clear();
  const float lineStep = font.LineHeight(size) + m_spacingY;
  const float ascent = font.Ascent(size);
  for (std::size_t li = 0; li < layout.lines.size(); ++li) {
    const LineInfo& line = layout.lines[li];
    // Wraps also become '\n' here, so the printed text can hold more newlines than the source.
    if (li > 0) m_printedText += '\n';
    const float visible = layout.VisibleWidth(line);
    float x = align == Alignment::Left ? x0 : (align == Alignment::Right ? x1 - visible : (x0 + x1 - visible) * 0.5f);
    // y points up, so later lines subtract more. Line spacing comes from the label's size, not
    // from the scale of individual spans.
    const float baseline = blockTop - ascent - static_cast<float>(li) * lineStep;
    // Trailing spaces are neither drawn nor printed.
    const std::size_t end = layout.VisibleEnd(line);
    std::size_t g = line.begin;
    while (g < end) {
      // Each pass emits one run from a single span; a span that crosses a line break yields a run
      // on each line.
      const std::uint32_t spanIndex = layout.glyphs[g].span;
      const UITextSpan& span = spans[spanIndex];
      UITextRun run;
      run.style = span.style;
      run.size = size * span.style.scale();
      run.x = x;
      run.line = static_cast<int>(li);
      run.y = baseline;
      // Script offsets follow the label's size rather than the reduced size of the run.
      if (span.style.script == UITextStyle::Script::Sub) run.y -= 0.2f * size;
      if (span.style.script == UITextStyle::Script::Sup) run.y += 0.35f * size;
      const std::size_t first = g;
      if (!span.symbol.empty()) {
        run.symbol = span.symbol;  // one icon per run
        run.width = layout.glyphs[g++].advance;
        m_printedText += ':';
        m_printedText += span.symbol;
        m_printedText += ':';
      } else {
        // A run's glyphs are consecutive bytes of its span.
        while (g < end && layout.glyphs[g].span == spanIndex) run.width += layout.glyphs[g++].advance;
        // Glyph offsets are bytes, so multi-byte characters are copied whole from the first
        // glyph's start to the last one's end.
        run.text.assign(span.text, layout.glyphs[first].begin, layout.glyphs[g - 1].end - layout.glyphs[first].begin);
        m_printedText += run.text;
      }
      x += run.width;
      m_runs.push_back(std::move(run));
    }
  }
  m_lineCount = static_cast<int>(layout.lines.size());
  m_printedSize = {layout.width, layout.height};
}

}  // namespace engine
