/*
 * Draws a UI draw list as textured, coloured triangles in screen pixels, in list order with no
 * depth test, so later items cover earlier ones. Begin must come first and End last: in between,
 * Rect, Text and DrawList turn everything into quads, which Quad queues and Flush sends to GL
 * whenever the texture or the mode changes. Sprite pictures are drawn on the CPU on first request,
 * packed into shared pages and uploaded only when a page's texture is asked for. Text samples a
 * single font sheet through a second shader program. Clipping travels in the vertices, so a new
 * clip rectangle does not break a batch.
 */
#include "engine/render/gl/GLUiPass.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/render/gl/GLScenePass.h"
#include "engine/render/gl/SpriteArt.h"
#include "engine/render/gl/TrueTypeFont.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UITexture.h"

namespace engine::gl {
namespace {

// Positions are screen pixels with the origin at the bottom left and y up: on a screen 800 wide, x
// = 200 becomes 200 / 800 * 2 - 1 = -0.5. The pixel position is also passed on as vPos, because
// the fragment shader tests it against the clip rectangle.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aClip;
layout(location = 4) in vec2 aSoft;
layout(location = 5) in float aMode;
uniform vec2 uScreen;
out vec2 vUv; out vec4 vColor; out vec4 vClip; out vec2 vSoft; out float vMode; out vec2 vPos;
void main() {
  vUv = aUv; vColor = aColor; vClip = aClip; vSoft = aSoft; vMode = aMode; vPos = aPos;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
})";

// Built twice: with GLYPHS for text batches, without for the rest, so pictures do not pay for
// the glyph footprint's sixteen samples (a software rasteriser runs both sides of a branch).
const char* kFragment = R"(
in vec2 vUv; in vec4 vColor; in vec4 vClip; in vec2 vSoft; in float vMode; in vec2 vPos;
uniform sampler2D uTexture;
out vec4 outColor;
void main() {
  vec4 t;
#ifdef GLYPHS
  // Glyphs are baked large and drawn small: average coverage over the pixel's footprint so
  // thin strokes do not fall between samples.
  vec2 dx = dFdx(vUv), dy = dFdy(vUv);
  float coverage = 0.0;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
      coverage += texture(uTexture, vUv + dx * ((float(i) + 0.5) / 4.0 - 0.5) + dy * ((float(j) + 0.5) / 4.0 - 0.5)).r;
  t = vec4(1.0, 1.0, 1.0, coverage / 16.0);
#else
  t = texture(uTexture, vUv);
#endif
  vec4 c = t * vColor;
  if (vClip.x <= vClip.z) {
    float fx = min(vPos.x - vClip.x, vClip.z - vPos.x);
    float fy = min(vPos.y - vClip.y, vClip.w - vPos.y);
    if (fx < 0.0 || fy < 0.0) discard;
    if (vSoft.x > 0.0) c.a *= clamp(fx / vSoft.x, 0.0, 1.0);
    if (vSoft.y > 0.0) c.a *= clamp(fy / vSoft.y, 0.0, 1.0);
  }
  if (c.a <= 0.0) discard;
  outColor = c;
})";

// Next code point of UTF-8 text; bad bytes read as U+FFFD.
char32_t NextCodepoint(const std::string& s, std::size_t& i) {
  // Needs i < s.size(); the loops that call this check it. The first byte is always consumed, so a
  // caller's loop always moves forward, even over bad text.
  auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  // Number of continuation bytes announced by the lead byte. A value from 0x80 to 0xBF is a
  // continuation byte with no lead and gives -1.
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  // Keeps the payload bits of the lead byte: five, four or three for one, two or three extra
  // bytes. E2 82 AC starts as 2, becomes 0x82 after the second byte and 0x20AC, the euro sign,
  // after the third.
  char32_t c = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so the next call starts on it. A sequence cut short by a
    // plain letter costs one U+FFFD and the letter still shows.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return c;
}

// Grows a glyph's quad into the sheet's padding by up to half a screen pixel each side, so a
// stem thinner than a pixel still covers a pixel centre and is drawn. `pxPerBake` is screen
// pixels per baked pixel.
BakedGlyph Widened(BakedGlyph g, float pxPerBake) {
  // Empty boxes would divide by zero below; writing the tests as !(a > b) turns NaN away too.
  if (!(g.x1 > g.x0) || !(g.y1 > g.y0) || !(pxPerBake > 0)) return g;
  // Two baked pixels are four sheet pixels, a third of the padding between glyphs.
  const float margin = std::min(0.5f / pxPerBake, 2.0f);
  // Texture coordinates grow at the same rate per baked pixel as the box, so the glyph keeps its
  // size and place and only its surroundings are added. At 0.5 screen pixels per baked pixel the
  // margin is 1 baked pixel; at 0.1 it would be 5 and is held to 2.
  const float du = (g.u1 - g.u0) / (g.x1 - g.x0) * margin, dv = (g.v1 - g.v0) / (g.y1 - g.y0) * margin;
  g.x0 -= margin;
  g.x1 += margin;
  g.y0 -= margin;
  g.y1 += margin;
  g.u0 -= du;
  g.u1 += du;
  g.v0 -= dv;
  g.v1 += dv;
  return g;
}

Vector2 Lerp2(Vector2 a, Vector2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// Point at fractions (fx, fy) of the quad with corners BL, TL, TR, BR.
Vector2 At(const std::array<Vector2, 4>& c, float fx, float fy) {
  Vector2 bottom = Lerp2(c[0], c[3], fx), top = Lerp2(c[1], c[2], fx);
  return Lerp2(bottom, top, fy);
}

float Length(Vector2 a, Vector2 b) { return std::hypot(b.x - a.x, b.y - a.y); }

}  // namespace

// ---------------------------------------------------------------------------------------------

SpriteSheet::~SpriteSheet() {
  for (const auto& page : m_pages)
    if (page->texture) glDeleteTextures(1, &page->texture);
}

// Packs pictures left to right on shelves, each with one texel free on every side, so neighbours
// are two texels apart. On an empty page a 30 by 20 picture lands at (1, 1) and the next at x =
// 33; when the row is full, the following shelf starts at 22, putting pictures at y = 23. False
// means the page has no room below, though the shelf may already have moved on.
bool SpriteSheet::Place(Page& page, int w, int h, Entry& out) {
  if (page.shelfX + w + 2 > kSize) {
    page.shelfX = 0;
    page.shelfY += page.shelfH + 2;
    page.shelfH = 0;
  }
  if (page.shelfY + h + 2 > kSize) return false;
  out.x = page.shelfX + 1;
  out.y = page.shelfY + 1;
  out.w = w;
  out.h = h;
  page.shelfX += w + 2;
  page.shelfH = std::max(page.shelfH, h);
  return true;
}

// Finds or draws the picture of a name at a size. Size is part of the key, so the same name at two
// sizes takes two places; clamping comes before the lookup, so 600 and 512 share one. No GL call
// is made here: the page is marked dirty and Texture uploads it later.
const SpriteSheet::Entry& SpriteSheet::Get(const std::string& name, int w, int h) {
  w = std::clamp(w, 4, 512);
  h = std::clamp(h, 4, 512);
  auto it = m_entries.find(std::tuple<const std::string&, int, int>(name, w, h));
  if (it != m_entries.end()) return it->second;
  Entry e;
  // Only the last page is tried, so room left on earlier pages is not used again.
  if (m_pages.empty() || !Place(*m_pages.back(), w, h, e)) {
    // With every page used up, the first picture ever placed stands in. It is not stored under the
    // new name, so a later, smaller request still gets its chance to fit.
    if (static_cast<int>(m_pages.size()) >= kMaxPages) return m_fallback;
    m_pages.push_back(std::make_unique<Page>());
    // The result is not checked: an empty page takes the largest clamped picture as long as kSize
    // is at least 512 + 2.
    Place(*m_pages.back(), w, h, e);
  }
  e.page = static_cast<int>(m_pages.size()) - 1;
  Page& page = *m_pages.back();
  std::vector<std::uint8_t> art = DrawSpriteArt(name, w, h);
  for (int y = 0; y < h; ++y)
    std::copy_n(&art[static_cast<std::size_t>(y) * w * 4], static_cast<std::size_t>(w) * 4,
                &page.pixels[(static_cast<std::size_t>(e.y + y) * kSize + e.x) * 4]);
  page.dirty = true;
  if (m_entries.empty()) m_fallback = e;
  return m_entries.emplace(std::make_tuple(name, w, h), e).first->second;
}

// Call it after Get, so that a picture just added is uploaded before it is drawn. Uploading in the
// middle of a batch does not disturb queued quads, since new pictures go into free space and Flush
// binds its own texture again.
GLuint SpriteSheet::Texture(int index) {
  if (m_pages.empty()) m_pages.push_back(std::make_unique<Page>());
  Page& page = *m_pages[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(m_pages.size()) - 1))];
  if (!page.texture) {
    page.texture = CreateTexture(kSize, kSize, page.pixels.data(), true);
    page.dirty = false;
  } else if (page.dirty) {
    glBindTexture(GL_TEXTURE_2D, page.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, page.pixels.data());
    page.dirty = false;
  }
  return page.texture;
}

// ---------------------------------------------------------------------------------------------

UiPass::UiPass() {
  // The version line has to come first in GLSL source, so kFragment carries none and the GLYPHS
  // define is slipped in after it.
  const std::string pictures = std::string("#version 330 core\n") + kFragment;
  const std::string glyphs = std::string("#version 330 core\n#define GLYPHS\n") + kFragment;
  m_program = BuildProgram(kVertex, pictures.c_str(), m_error);
  if (m_program) m_glyphProgram = BuildProgram(kVertex, glyphs.c_str(), m_error);
  // If either program fails to build, none of the buffers or the white texture are made, and
  // m_error is what the last build left there.
  if (!m_glyphProgram) return;
  m_screenLoc = glGetUniformLocation(m_program, "uScreen");
  m_glyphScreenLoc = glGetUniformLocation(m_glyphProgram, "uScreen");
  glGenVertexArrays(1, &m_vao);
  glGenBuffers(1, &m_vbo);
  glBindVertexArray(m_vao);
  // The buffer must be bound before the attribute pointers are set, because the vertex array
  // records the buffer bound at that moment.
  glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
  const GLsizei stride = sizeof(Vertex);
  auto attrib = [&](GLuint index, GLint count, std::size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
  };
  // Locations match the inputs of kVertex. Each count spans consecutive float fields starting at
  // the one named, so four from r cover the whole colour; reordering Vertex means changing this
  // list and the initialiser in Quad.
  attrib(0, 2, offsetof(Vertex, x));
  attrib(1, 2, offsetof(Vertex, u));
  attrib(2, 4, offsetof(Vertex, r));
  attrib(3, 4, offsetof(Vertex, cx0));
  attrib(4, 2, offsetof(Vertex, sx));
  attrib(5, 1, offsetof(Vertex, mode));
  glBindVertexArray(0);
  const std::uint8_t white[4] = {255, 255, 255, 255};
  // Solid shapes sample this single white texel, so they go through the picture shader with their
  // colour unchanged.
  m_white = CreateTexture(1, 1, white, false);
}

// The GL context that made these objects must be current here.
UiPass::~UiPass() {
  if (m_fontTexture) glDeleteTextures(1, &m_fontTexture);
  if (m_white) glDeleteTextures(1, &m_white);
  if (m_vbo) glDeleteBuffers(1, &m_vbo);
  if (m_vao) glDeleteVertexArrays(1, &m_vao);
  if (m_program) glDeleteProgram(m_program);
  if (m_glyphProgram) glDeleteProgram(m_glyphProgram);
}

// Uploaded once, on first use; without a font it returns 0. The sheet has one byte per texel, so
// rows need not be multiples of four bytes and the unpack alignment must be 1. The glyph shader
// reads that byte from the red channel as coverage.
GLuint UiPass::FontTexture() {
  if (m_fontTexture || !m_font) return m_fontTexture;
  const auto& sheet = m_font->sheet();
  glGenTextures(1, &m_fontTexture);
  glBindTexture(GL_TEXTURE_2D, m_fontTexture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, m_font->sheetWidth(), m_font->sheetHeight(), 0, GL_RED, GL_UNSIGNED_BYTE,
               sheet.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return m_fontTexture;
}

void UiPass::Begin(int width, int height) {
  // At least 1, as the vertex shader divides by the screen size.
  m_width = std::max(1, width);
  m_height = std::max(1, height);
  m_vertices.clear();
  m_batchTexture = 0;
  m_drawCalls = 0;
  m_quadCount = 0;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that the target's alpha builds up as coverage: 0.5 over 0.5 gives
  // 0.5 + 0.5 * 0.5 = 0.75, where the colour factors would give 0.5. End does not undo these
  // states.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// Corners come as bottom left, top left, top right, bottom right, in pixels, with uv in the same
// order. Fully transparent quads are dropped before they can break a batch. The others stay in
// memory until the texture or mode differs, or End is called, which keeps the drawing order.
void UiPass::Quad(GLuint texture, float mode, const Vector2 (&px)[4], const Vector2 (&uv)[4], const Color& c,
                  const PixelClip& clip) {
  if (c.a <= 0.0f) return;
  if (texture != m_batchTexture || mode != m_batchMode) {
    Flush();
    m_batchTexture = texture;
    m_batchMode = mode;
  }
  // No clipping is written as a left edge of 1 and a right edge of 0; the shader clips only when
  // left <= right. A real clip rectangle must therefore have its edges in order, which DrawList
  // sees to.
  float cx0 = clip.on ? clip.x0 : 1, cx1 = clip.on ? clip.x1 : 0;
  static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
  for (int k : kOrder)
    m_vertices.push_back({px[k].x, px[k].y, uv[k].x, uv[k].y, c.r, c.g, c.b, c.a, cx0, clip.y0, cx1, clip.y1,
                          clip.softX, clip.softY, mode});
  ++m_quadCount;
}

// Does nothing on an empty queue, so the first Quad of a frame costs no draw call. All state it
// draws with is set again here, since uploads and other texture work may have changed the bindings
// since the last flush.
void UiPass::Flush() {
  if (m_vertices.empty()) return;
  const bool glyphs = m_batchMode > 0.5f;
  glUseProgram(glyphs ? m_glyphProgram : m_program);
  glUniform2f(glyphs ? m_glyphScreenLoc : m_screenLoc, static_cast<float>(m_width), static_cast<float>(m_height));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, m_batchTexture);
  glBindVertexArray(m_vao);
  glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(Vertex)), m_vertices.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m_vertices.size()));
  glBindVertexArray(0);
  m_vertices.clear();
  ++m_drawCalls;
}

int UiPass::End() {
  Flush();
  m_batchTexture = 0;
  return m_drawCalls;
}

void UiPass::Rect(float x0, float y0, float x1, float y1, const Color& color) {
  const Vector2 px[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
  const Vector2 uv[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
  Quad(m_white, 0, px, uv, color, {});
}

// Adds up the same advances as Text, so the result matches the width Text returns, apart from
// rounding.
float UiPass::MeasureText(const std::string& utf8, float size, bool bold) const {
  if (!m_font) return 0;
  float w = 0;
  for (std::size_t i = 0; i < utf8.size();) w += m_font->Advance(NextCodepoint(utf8, i), size, bold);
  return w;
}

float UiPass::Text(const std::string& utf8, float x, float y, float size, const Color& color, bool bold) {
  if (!m_font) return 0;
  GLuint tex = FontTexture();
  // Screen pixels per baked pixel, which is also the scale Widened expects.
  const float s = size / TrueTypeFont::kBakeSize;
  float pen = x;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = NextCodepoint(utf8, i);
    BakedGlyph g = Widened(m_font->Glyph(c, bold), s);
    if (g.present) {
      // Glyph boxes have y growing downwards from the baseline while the screen has y up, hence
      // the subtraction: y1 is the bottom edge and goes with v1.
      const Vector2 px[4] = {{pen + g.x0 * s, y - g.y1 * s}, {pen + g.x0 * s, y - g.y0 * s},
                             {pen + g.x1 * s, y - g.y0 * s}, {pen + g.x1 * s, y - g.y1 * s}};
      const Vector2 uv[4] = {{g.u0, g.v1}, {g.u0, g.v0}, {g.u1, g.v0}, {g.u1, g.v1}};
      Quad(tex, 1, px, uv, color, {});
    }
    // The pen moves even when the glyph has no picture, as with a space.
    pen += m_font->Advance(c, size, bold);
  }
  return pen - x;
}

void UiPass::DrawList(const UIRoot& root, const UIDrawList& list) {
  for (const UIDrawItem& item : list) {
    PixelClip clip;
    if (item.clipped) {
      Vector2 a = root.VirtualToScreen(item.clipRect.min()), b = root.VirtualToScreen(item.clipRect.max());
      float adj = std::max(1e-6f, root.pixelSizeAdjustment());
      // Corners are put in order again after conversion, as Quad relies on it. Softness is in
      // virtual units and is divided by units per pixel: 10 units at 2 units per pixel fade over 5
      // pixels.
      clip = {true, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y),
              item.clipSoftness.x / adj, item.clipSoftness.y / adj};
    }
    switch (item.kind) {
      case UIDrawKind::Sprite: DrawSprite(root, item, clip); break;
      case UIDrawKind::Texture: DrawTexture(root, item, clip); break;
      case UIDrawKind::Label: DrawLabel(root, item, clip); break;
      case UIDrawKind::Widget: break;  // a bare widget has nothing to draw
    }
  }
}

UiPass::SpriteSize UiPass::SizeFor(const UISpriteData* data, bool sliced, float width, float height) {
  // A sprite with atlas data keeps its pixel size and borders. An unknown name gets a picture
  // of the widget's own size when drawn whole (so its shape keeps its proportions), or one that
  // slices well.
  SpriteSize s;
  if (data && data->width > 0 && data->height > 0) {
    s = {data->width, data->height, data->borderLeft, data->borderRight, data->borderTop, data->borderBottom};
  } else if (!sliced) {
    // Sizes step by 16 so widgets that grow or shrink reuse a few pictures.
    auto step = [](float units) { return std::max(16, static_cast<int>(std::lround(units / 16.0f)) * 16); };
    // Rounds to the nearest 16 and never below it: 100 gives 96, 104 gives 112 and 5 gives 16.
    s.w = step(width);
    s.h = step(height);
  }
  return s;
}

// Draws the picture ahead of time. Width and height must be the widget's size in virtual units, as
// DrawSprite measures it, or the key differs and a second picture is made.
void UiPass::PrepareSprite(const std::string& name, const UISpriteData* data, bool sliced, float width, float height) {
  SpriteSize size = SizeFor(data, sliced, width, height);
  m_sprites.Get(name, size.w, size.h);
}

void UiPass::DrawSprite(const UIRoot& root, const UIDrawItem& item, const PixelClip& clip) {
  static const std::string kWhite = "white";
  const std::string& name = item.spriteName ? *item.spriteName : kWhite;
  const SpriteSize size =
      SizeFor(item.sprite, item.sliced, Length(item.corners[0], item.corners[3]), Length(item.corners[0], item.corners[1]));
  const int w = size.w, h = size.h, bl = size.left, br = size.right, bt = size.top, bb = size.bottom;
  const SpriteSheet::Entry& e = m_sprites.Get(name, w, h);
  const float sheet = static_cast<float>(SpriteSheet::kSize);
  // Taken from the entry rather than the requested size, because Get may have clamped it or
  // returned the fallback.
  const float u0 = e.x / sheet, u1 = (e.x + e.w) / sheet, vTop = e.y / sheet, vBottom = (e.y + e.h) / sheet;
  GLuint tex = m_sprites.Texture(e.page);
  std::array<Vector2, 4> px;
  for (int i = 0; i < 4; ++i) px[i] = root.VirtualToScreen(item.corners[i]);

  // Cells of the nine-slice grid as fractions of the quad and of the picture (one cell when simple).
  std::array<float, 4> fx{0, 1}, fy{0, 1}, ux{0, 1}, uy{0, 1};
  std::size_t cells = 1;  // per side
  if (item.sliced) {
    cells = 3;
    float width = Length(item.corners[0], item.corners[3]), height = Length(item.corners[0], item.corners[1]);
    auto grid = [](float size, float a, float b, float picture, std::array<float, 4>& f,
                   std::array<float, 4>& u) {
      // For a widget 40 wide with borders 20 and 30 the scale is 0.8, so they take 16 and 24 and
      // the middle cell shrinks to nothing.
      float scale = a + b > size && a + b > 0 ? size / (a + b) : 1.0f;  // borders larger than the widget shrink
      // For a widget 100 wide, borders 20 and 30 and a picture 64 wide, f is 0, 0.2, 0.7, 1 and u
      // is 0, 0.3125, 0.53125, 1: the corners keep their size and the middle stretches.
      f = {0, a * scale / std::max(size, 1e-6f), 1 - b * scale / std::max(size, 1e-6f), 1};
      u = {0, a / picture, 1 - b / picture, 1};
    };
    grid(width, static_cast<float>(bl), static_cast<float>(br), static_cast<float>(e.w), fx, ux);
    // Fractions run from the bottom up, so the bottom border comes first.
    grid(height, static_cast<float>(bb), static_cast<float>(bt), static_cast<float>(e.h), fy, uy);
  }
  const Vector4 r = item.drawRegion;
  for (std::size_t i = 0; i < cells; ++i) {
    for (std::size_t j = 0; j < cells; ++j) {
      // Cuts the cell to the part of the quad being shown. The texture coordinates are worked out
      // from the cut edges, so a partly filled sprite is cropped, not squeezed. Cells left with no
      // area are skipped.
      float a0 = std::max(fx[i], r.x), a1 = std::min(fx[i + 1], r.z);
      float b0 = std::max(fy[j], r.y), b1 = std::min(fy[j + 1], r.w);
      if (a1 <= a0 || b1 <= b0) continue;
      auto ku = [&](float f) {
        // How far f lies into the cell, carried over to the picture's cell. With the numbers
        // above, f = 0.1 is halfway through the first cell and gives 0.15625.
        float t = (f - fx[i]) / std::max(fx[i + 1] - fx[i], 1e-6f);
        return ux[i] + (ux[i + 1] - ux[i]) * t;
      };
      auto kv = [&](float f) {
        float t = (f - fy[j]) / std::max(fy[j + 1] - fy[j], 1e-6f);
        return uy[j] + (uy[j + 1] - uy[j]) * t;
      };
      const Vector2 q[4] = {At(px, a0, b0), At(px, a0, b1), At(px, a1, b1), At(px, a1, b0)};
      auto tu = [&](float f) { return u0 + (u1 - u0) * ku(f); };
      auto tv = [&](float f) { return vBottom + (vTop - vBottom) * kv(f); };  // picture rows run top-down
      const Vector2 uv[4] = {{tu(a0), tv(b0)}, {tu(a0), tv(b1)}, {tu(a1), tv(b1)}, {tu(a1), tv(b0)}};
      Quad(tex, 0, q, uv, item.color, clip);
    }
  }
}

void UiPass::DrawTexture(const UIRoot& root, const UIDrawItem& item, const PixelClip& clip) {
  if (!item.texture) return;
  GLuint tex = TextureOf(item);
  if (!tex) return;
  std::array<Vector2, 4> px;
  for (int i = 0; i < 4; ++i) px[i] = root.VirtualToScreen(item.corners[i]);
  const Vector4 r = item.drawRegion;
  // The region crops the quad and, below, its uv by the same fractions, so the visible part of the
  // picture stays where it was.
  const Vector2 q[4] = {At(px, r.x, r.y), At(px, r.x, r.w), At(px, r.z, r.w), At(px, r.z, r.y)};
  // uvRect is bottom-up, as texture coordinates are.
  auto u = [&](float f) { return item.uvRect.x + item.uvRect.width * f; };
  auto v = [&](float f) { return item.uvRect.y + item.uvRect.height * f; };
  const Vector2 uv[4] = {{u(r.x), v(r.y)}, {u(r.x), v(r.w)}, {u(r.z), v(r.w)}, {u(r.z), v(r.y)}};
  Quad(tex, 0, q, uv, item.color, clip);
}

void UiPass::DrawLabel(const UIRoot& root, const UIDrawItem& item, const PixelClip& clip) {
  if (!item.label || !m_font) return;
  const UILabel& label = *item.label;
  const float spacing = label.spacingX();
  // Label units to screen pixels through the widget's own transform, corner by corner, so scaled
  // and rotated labels come out right.
  auto toPx = [&](float x, float y) {
    Vector3 v = item.localToVirtual.MultiplyPoint(Vector3(x, y, 0));
    return root.VirtualToScreen({v.x, v.y});
  };
  for (const UITextRun& run : label.runs()) {
    Color c = run.style.color;
    // Text that keeps its own colour still fades with the widget.
    if (run.style.ignoreTint) c.a *= item.color.a;
    else c = Color(c.r * item.color.r, c.g * item.color.g, c.b * item.color.b, c.a * item.color.a);
    if (!run.symbol.empty()) {
      // Icons sit on the baseline, as tall as the text.
      float top = run.y + run.size * 0.8f, bottom = run.y - run.size * 0.2f;
      int side = std::max(8, static_cast<int>(run.size));
      const SpriteSheet::Entry& e = m_sprites.Get(run.symbol, side, side);
      const float sheet = static_cast<float>(SpriteSheet::kSize);
      const Vector2 q[4] = {toPx(run.x, bottom), toPx(run.x, top), toPx(run.x + run.width, top),
                            toPx(run.x + run.width, bottom)};
      const Vector2 uv[4] = {{e.x / sheet, (e.y + e.h) / sheet}, {e.x / sheet, e.y / sheet},
                             {(e.x + e.w) / sheet, e.y / sheet}, {(e.x + e.w) / sheet, (e.y + e.h) / sheet}};
      Quad(m_sprites.Texture(e.page), 0, q, uv, c, clip);
      // Icons take no underline or strike line.
      continue;
    }
    GLuint tex = FontTexture();
    const float s = run.size / TrueTypeFont::kBakeSize;
    const float slant = run.style.italic ? 0.2f : 0.0f;
    float pen = run.x;
    Vector2 a = toPx(run.x, run.y), b = toPx(run.x + s, run.y);
    // Length on screen of one baked pixel, measured through the transform so that the label's
    // scale counts: s = 0.5 in a label shown at double size gives 1.
    const float pxPerBake = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    for (std::size_t i = 0; i < run.text.size();) {
      char32_t ch = NextCodepoint(run.text, i);
      BakedGlyph g = Widened(m_font->Glyph(ch, run.style.bold), pxPerBake);
      if (g.present) {
        float x0 = pen + g.x0 * s, x1 = pen + g.x1 * s;
        float yb = run.y - g.y1 * s, yt = run.y - g.y0 * s;
        // Italics shift each corner sideways by a fifth of its height above the baseline: 10 units
        // up moves 2 to the right, points below move left, and the baseline stays put.
        const Vector2 q[4] = {toPx(x0 + slant * (yb - run.y), yb), toPx(x0 + slant * (yt - run.y), yt),
                              toPx(x1 + slant * (yt - run.y), yt), toPx(x1 + slant * (yb - run.y), yb)};
        const Vector2 uv[4] = {{g.u0, g.v1}, {g.u0, g.v0}, {g.u1, g.v0}, {g.u1, g.v1}};
        Quad(tex, 1, q, uv, c, clip);
      }
      pen += m_font->Advance(ch, run.size, run.style.bold) + spacing;
    }
    // y is the top edge and the thickness goes down from it. At size 20 the thickness is 1.2, so
    // an underline covers 2 to 3.2 below the baseline. It uses the white texel, so it ends the
    // text batch.
    auto line = [&](float y, float thickness) {
      const Vector2 q[4] = {toPx(run.x, y - thickness), toPx(run.x, y), toPx(run.x + run.width, y),
                            toPx(run.x + run.width, y - thickness)};
      const Vector2 uv[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
      Quad(m_white, 0, q, uv, c, clip);
    };
    const float thickness = std::max(1.0f, run.size * 0.06f);
    if (run.style.underline) line(run.y - run.size * 0.1f, thickness);
    if (run.style.strike) line(run.y + run.size * 0.3f, thickness);
  }
}

GLuint UiPass::TextureOf(const UIDrawItem& item) {
  // The widget holds the texture; the cache keeps a weak hold on it to tell it from a new one.
  const auto* widget = dynamic_cast<const UITexture*>(item.widget);
  // Returns 0, and DrawTexture then draws nothing, when the widget is not a UITexture or now holds
  // another texture than the item recorded. The cache is given the widget's own pointer, as the
  // item's is only compared.
  if (!m_textureCache || !widget || widget->mainTexture().get() != item.texture) return 0;
  return m_textureCache->Get(widget->mainTexture());
}

}  // namespace engine::gl
