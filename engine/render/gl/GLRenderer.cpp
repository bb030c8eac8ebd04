#include "engine/render/gl/GLRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/platform/GraphicsContext.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/gl/GLCommon.h"
#include "engine/render/gl/GLScenePass.h"
#include "engine/render/gl/GLUiPass.h"
#include "engine/render/gl/TrueTypeFont.h"
#include "engine/services/AdsService.h"
#include "engine/services/ServiceHub.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UISprite.h"

namespace engine {

struct GLRenderer::Impl {
  gl::TextureCache textures;
  gl::ScenePass scene{textures};
  gl::UiPass ui;
  std::string error;
  // Offscreen target, for contexts without a surface.
  GLuint fbo = 0, colour = 0, depth = 0;
  int fboWidth = 0, fboHeight = 0;
  UIDrawList drawList;
  int frame = 0;

  ~Impl() { DropTarget(); }

  void DropTarget() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (colour) glDeleteRenderbuffers(1, &colour);
    if (depth) glDeleteRenderbuffers(1, &depth);
    fbo = colour = depth = 0;
  }

  bool BindTarget(const GraphicsContext& context, int w, int h) {
    if (context.hasSurface()) {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      return true;
    }
    if (!fbo || fboWidth != w || fboHeight != h) {
      DropTarget();
      glGenFramebuffers(1, &fbo);
      glGenRenderbuffers(1, &colour);
      glGenRenderbuffers(1, &depth);
      glBindRenderbuffer(GL_RENDERBUFFER, colour);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
      glBindRenderbuffer(GL_RENDERBUFFER, depth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
      glBindFramebuffer(GL_FRAMEBUFFER, fbo);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
      fboWidth = w;
      fboHeight = h;
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "the offscreen target is incomplete";
        DropTarget();
        return false;
      }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    return true;
  }

  void DrawBanner(const BannerState& banner, int w, int h) {
    // The desktop stand-in for a banner: a labelled strip where the banner view sits (1 dp = 1 px).
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    float bw = banner.widthPx > 0 ? banner.widthPx
               : banner.size.width == AdSize::kFullWidth ? fw
                                                          : static_cast<float>(banner.size.width);
    float bh = banner.heightPx > 0 ? banner.heightPx : banner.size.height > 0 ? static_cast<float>(banner.size.height) : 50;
    bw = std::min(bw, fw);
    bh = std::min(bh, fh);
    float left = (fw - bw) * 0.5f, top = 0;  // from the top-left corner, as the service places it
    if (banner.placedByXY) {
      left = static_cast<float>(banner.x);
      top = static_cast<float>(banner.y);
    } else {
      switch (banner.position) {
        case AdPosition::Top: break;
        case AdPosition::Bottom: top = fh - bh; break;
        case AdPosition::TopLeft: left = 0; break;
        case AdPosition::TopRight: left = fw - bw; break;
        case AdPosition::BottomLeft: left = 0; top = fh - bh; break;
        case AdPosition::BottomRight: left = fw - bw; top = fh - bh; break;
        case AdPosition::Center: top = (fh - bh) * 0.5f; break;
      }
    }
    const float y0 = fh - top - bh, y1 = fh - top;  // window pixels run up from the bottom
    ui.Rect(left, y0, left + bw, y1, Color(0.98f, 0.75f, 0.1f, 1));
    ui.Rect(left + 2, y0 + 2, left + bw - 2, y1 - 2, Color(0.12f, 0.13f, 0.17f, 1));
    const float size = std::min(18.0f, bh * 0.45f);
    const std::string text = "Test Banner  " + banner.adUnitId;
    float width = ui.MeasureText(text, size);
    ui.Text(text, left + (bw - width) * 0.5f, y0 + (bh - size) * 0.5f + size * 0.2f, size, Color::white);
  }

  void DrawAdCard(const ShownAdCard& card, int w, int h) {
    // The desktop stand-in for a full-screen ad: a card that says what it is and when it goes.
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const float unit = fh / 720.0f;
    ui.Rect(0, 0, fw, fh, Color(0.08f, 0.09f, 0.12f, 1));
    ui.Rect(fw * 0.15f, fh * 0.2f, fw * 0.85f, fh * 0.8f, Color(0.95f, 0.95f, 0.97f, 1));
    ui.Rect(fw * 0.15f, fh * 0.72f, fw * 0.85f, fh * 0.8f, Color(0.98f, 0.75f, 0.1f, 1));
    auto centred = [&](const std::string& text, float y, float size, const Color& c, bool bold) {
      float width = ui.MeasureText(text, size, bold);
      ui.Text(text, (fw - width) * 0.5f, y, size, c, bold);
    };
    const Color ink(0.1f, 0.1f, 0.12f, 1);
    centred("Test Ad", fh * 0.74f, 34 * unit, ink, true);
    std::string kind(AdKindName(card.kind));
    if (!kind.empty()) kind[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(kind[0])));
    centred(kind, fh * 0.56f, 44 * unit, ink, true);
    centred(card.adUnitId, fh * 0.46f, 22 * unit, Color(0.35f, 0.35f, 0.4f, 1), false);
    if (card.remainingSeconds > 0) {
      int s = static_cast<int>(std::ceil(card.remainingSeconds));
      centred("Closes in " + std::to_string(s) + " s", fh * 0.28f, 26 * unit, ink, false);
    }
  }
};

GLRenderer::GLRenderer(GraphicsContext& context, std::shared_ptr<const TrueTypeFont> font)
    : m_impl(std::make_unique<Impl>()), m_context(context) {
  if (!m_impl->scene.ok()) m_impl->error = m_impl->scene.error();
  else if (!m_impl->ui.ok()) m_impl->error = m_impl->ui.error();
  m_impl->ui.SetFont(std::move(font));
  m_impl->ui.SetTextures(&m_impl->textures);
}

GLRenderer::~GLRenderer() = default;

bool GLRenderer::ok() const { return m_impl->error.empty(); }
const std::string& GLRenderer::error() const { return m_impl->error; }

void GLRenderer::Render(Runtime& runtime) { DrawFrame(runtime, true); }

void GLRenderer::DrawFrame(Runtime& runtime, bool present) {
  if (!ok()) return;
  Impl& d = *m_impl;
  const int w = std::max(1, m_context.width()), h = std::max(1, m_context.height());
  RenderWorld& world = RenderWorld::Of(runtime);
  world.screenWidth = w;
  world.screenHeight = h;
  if (!d.BindTarget(m_context, w, h)) {
    Log::Error("render", d.error);
    return;
  }
  if (d.frame == 0) {
    // Draw every sprite picture the scene names up front, hidden screens included, so a screen
    // that opens later does not stall on its pictures.
    for (UISprite* sprite : runtime.scene().FindObjectsOfType<UISprite>(true))
      d.ui.PrepareSprite(sprite->spriteName(), sprite->GetAtlasSprite(), sprite->type == UISprite::Type::Sliced,
                         static_cast<float>(sprite->width()), static_cast<float>(sprite->height()));
  }
  gl::SceneStats scene = d.scene.Draw(runtime, w, h);

  d.ui.Begin(w, h);
  int items = 0;
  std::vector<UIRoot*> roots = runtime.scene().FindObjectsOfType<UIRoot>();
  for (UIRoot* root : roots) {
    if (!root->isActiveAndEnabled()) continue;
    if (root->screenWidth() != w || root->screenHeight() != h) root->SetScreenSize(w, h);
    d.drawList.clear();
    root->BuildDrawList(d.drawList);
    items += static_cast<int>(d.drawList.size());
    d.ui.DrawList(*root, d.drawList);
  }
  if (ServiceHub* hub = ServiceHub::Current()) {
    for (const BannerState& banner : hub->Ads().Banners())
      if (banner.loaded && banner.visible) d.DrawBanner(banner, w, h);
    if (std::optional<ShownAdCard> card = hub->Ads().ShowingAd()) d.DrawAdCard(*card, w, h);
  }
  int uiCalls = d.ui.End();
  m_stats = {scene.drawCalls + uiCalls, scene.triangles + d.ui.quads() * 2, items};

  if (m_captureNext) {
    m_captureNext = false;
    m_captured.width = static_cast<std::uint32_t>(w);
    m_captured.height = static_cast<std::uint32_t>(h);
    m_captured.pixels.assign(static_cast<std::size_t>(w) * h * 4, 0);
    std::vector<std::uint8_t> rows(m_captured.pixels.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL reads bottom row first; images are stored top row first.
    const std::size_t stride = static_cast<std::size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
      std::memcpy(&m_captured.pixels[static_cast<std::size_t>(y) * stride],
                  &rows[static_cast<std::size_t>(h - 1 - y) * stride], stride);
    for (std::size_t i = 3; i < m_captured.pixels.size(); i += 4) m_captured.pixels[i] = 255;
  }
  if (++d.frame % 300 == 0) d.textures.Sweep();
  if (present) m_context.Present();
}

}  // namespace engine
