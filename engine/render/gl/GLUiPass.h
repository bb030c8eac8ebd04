#pragma once
// Internal to the GL renderer: draws the widget kit's draw lists as batched quads in window
// pixels (origin bottom-left), with per-vertex clipping so panels do not break batches.

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/render/gl/GLCommon.h"
#include "engine/ui/UIDrawList.h"

namespace engine {
class TrueTypeFont;
class UIRoot;
class Texture2D;
}

namespace engine::gl {

class TextureCache;

/// Clipping of one quad in pixels; inactive when off.
struct PixelClip {
  bool on = false;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float softX = 0, softY = 0;
};

/// Generated sprite pictures packed into textures of kSize square, found by name and size. A
/// full texture starts another page, so a scene with many pictures never draws one in place of
/// another.
class SpriteSheet {
 public:
  static constexpr int kSize = 2048;
  /// Pages beyond this draw further names from the first picture (a runaway of sizes).
  static constexpr int kMaxPages = 8;
  struct Entry {
    int x = 0, y = 0, w = 0, h = 0;
    int page = 0;
  };
  ~SpriteSheet();
  /// The entry for `name` drawn at w x h pixels (made on first use).
  const Entry& Get(const std::string& name, int w, int h);
  /// Uploads new pictures of page `page`; returns its texture.
  GLuint Texture(int page = 0);
  int pictures() const { return static_cast<int>(m_entries.size()); }
  int pages() const { return static_cast<int>(m_pages.size()); }

 private:
  struct Page {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(static_cast<std::size_t>(kSize) * kSize * 4, 0);
    int shelfX = 0, shelfY = 0, shelfH = 0;
    bool dirty = true;
    GLuint texture = 0;
  };
  // Where a w x h picture goes on `page`, moving to a new shelf when the row is full; false
  // when the page has no room.
  static bool Place(Page& page, int w, int h, Entry& out);

  std::vector<std::unique_ptr<Page>> m_pages;
  // Ordered with a transparent compare, so a lookup needs no key built from name and size.
  std::map<std::tuple<std::string, int, int>, Entry, std::less<>> m_entries;
  Entry m_fallback;
};

class UiPass {
 public:
  UiPass();
  ~UiPass();
  bool ok() const { return m_program != 0 && m_glyphProgram != 0; }
  const std::string& error() const { return m_error; }

  void SetFont(std::shared_ptr<const TrueTypeFont> font) { m_font = std::move(font); }
  /// Where UITexture pictures come from (the renderer's shared cache).
  void SetTextures(TextureCache* textures) { m_textureCache = textures; }
  SpriteSheet& sprites() { return m_sprites; }
  void Begin(int width, int height);
  void DrawList(const UIRoot& root, const UIDrawList& list);
  /// Draws the picture of a sprite ahead of its first use (the renderer's start-up pass).
  void PrepareSprite(const std::string& name, const UISpriteData* data, bool sliced, float width, float height);
  /// A filled rect in pixels.
  void Rect(float x0, float y0, float x1, float y1, const Color& color);
  /// Text in pixels from the pen at (x, baseline y), `size` pixels high; returns its width.
  float Text(const std::string& utf8, float x, float y, float size, const Color& color, bool bold = false);
  float MeasureText(const std::string& utf8, float size, bool bold = false) const;
  /// Sends the quads drawn since Begin; returns draw calls made.
  int End();
  int quads() const { return m_quadCount; }

 private:
  struct Vertex {
    float x, y, u, v;
    float r, g, b, a;
    float cx0, cy0, cx1, cy1, sx, sy;
    float mode;
  };
  void Quad(GLuint texture, float mode, const Vector2 (&px)[4], const Vector2 (&uv)[4], const Color& c,
            const PixelClip& clip);
  void Flush();
  void DrawSprite(const UIRoot& root, const UIDrawItem& item, const PixelClip& clip);
  struct SpriteSize {
    int w = 64, h = 64, left = 20, right = 20, top = 20, bottom = 20;
  };
  static SpriteSize SizeFor(const UISpriteData* data, bool sliced, float width, float height);
  void DrawTexture(const UIRoot& root, const UIDrawItem& item, const PixelClip& clip);
  void DrawLabel(const UIRoot& root, const UIDrawItem& item, const PixelClip& clip);
  GLuint FontTexture();
  GLuint TextureOf(const UIDrawItem& item);

  std::string m_error;
  GLuint m_program = 0, m_glyphProgram = 0, m_vao = 0, m_vbo = 0;
  GLint m_screenLoc = -1, m_glyphScreenLoc = -1;
  GLuint m_white = 0, m_fontTexture = 0;
  std::shared_ptr<const TrueTypeFont> m_font;
  SpriteSheet m_sprites;
  TextureCache* m_textureCache = nullptr;
  std::vector<Vertex> m_vertices;
  GLuint m_batchTexture = 0;
  float m_batchMode = 0;
  int m_width = 1, m_height = 1;
  int m_drawCalls = 0;
  int m_quadCount = 0;
};

}  // namespace engine::gl
