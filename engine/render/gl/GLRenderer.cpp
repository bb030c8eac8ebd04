/*
 * Draws a frame in a fixed order: bind the target, draw the 3D scene, draw the UI roots, draw the
 * overlays, read back a capture if one was asked for, then present. The scene and UI passes share
 * one texture cache, which is swept every 300 frames. An error from construction or from the
 * offscreen target is kept, and from then on DrawFrame returns at once.
 */
#include "engine/render/gl/GLRenderer.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/platform/GraphicsContext.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/gl/GLCommon.h"
#include "engine/render/gl/GLOverlay.h"
#include "engine/render/gl/GLScenePass.h"
#include "engine/render/gl/GLUiPass.h"
#include "engine/render/gl/TrueTypeFont.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UISprite.h"

namespace engine {

// Deleting this releases GL objects, so the context has to be current then as well.
struct GLRenderer::Impl {
  gl::TextureCache textures;
  // Holds a reference to the cache, so textures must stay declared above it: members are built in
  // order and destroyed in reverse.
  gl::ScenePass scene{textures};
  gl::UiPass ui;
  std::string error;
  // Offscreen target, for contexts without a surface.
  GLuint fbo = 0, colour = 0, depth = 0;
  int fboWidth = 0, fboHeight = 0;
  UIDrawList drawList;
  std::vector<std::shared_ptr<GLOverlay>> overlays;
  int frame = 0;

  ~Impl() { DropTarget(); }

  void DropTarget() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (colour) glDeleteRenderbuffers(1, &colour);
    if (depth) glDeleteRenderbuffers(1, &depth);
    // Zeroed names make a second call harmless and make BindTarget build a new target.
    fbo = colour = depth = 0;
  }

  bool BindTarget(const GraphicsContext& context, int w, int h) {
    if (context.hasSurface()) {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      return true;
    }
    // The storage has a fixed size, so a change of width or height rebuilds the whole target.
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
        // Setting the error makes ok() false, so the failure is logged once and not on each later
        // frame.
        error = "the offscreen target is incomplete";
        DropTarget();
        return false;
      }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    return true;
  }
};

GLRenderer::GLRenderer(GraphicsContext& context, std::shared_ptr<const TrueTypeFont> font)
    : m_impl(std::make_unique<Impl>()), m_context(context) {
  // The scene's error wins when both passes fail.
  if (!m_impl->scene.ok()) m_impl->error = m_impl->scene.error();
  else if (!m_impl->ui.ok()) m_impl->error = m_impl->ui.error();
  m_impl->ui.SetFont(std::move(font));
  m_impl->ui.SetTextures(&m_impl->textures);
}

GLRenderer::~GLRenderer() = default;

bool GLRenderer::ok() const { return m_impl->error.empty(); }
const std::string& GLRenderer::error() const { return m_impl->error; }

void GLRenderer::AddOverlay(std::shared_ptr<GLOverlay> overlay) {
  if (overlay) m_impl->overlays.push_back(std::move(overlay));
}

void GLRenderer::Render(Runtime& runtime) { DrawFrame(runtime, true); }

void GLRenderer::DrawFrame(Runtime& runtime, bool present) {
  if (!ok()) return;
  Impl& d = *m_impl;
  // A context that reports a size of 0 is drawn as one pixel, which keeps the target storage and
  // the divisions by size valid.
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

  // Widgets and overlays both draw through this pass, so everything up to End has to stay inside
  // the bracket.
  d.ui.Begin(w, h);
  int items = 0;
  std::vector<UIRoot*> roots = runtime.scene().FindObjectsOfType<UIRoot>();
  for (UIRoot* root : roots) {
    if (!root->isActiveAndEnabled()) continue;
    // The size must be set before BuildDrawList, so that the list is built for the current target.
    if (root->screenWidth() != w || root->screenHeight() != h) root->SetScreenSize(w, h);
    d.drawList.clear();
    root->BuildDrawList(d.drawList);
    items += static_cast<int>(d.drawList.size());
    d.ui.DrawList(*root, d.drawList);
  }
  GLOverlayCanvas canvas(d.ui, w, h);
  for (const std::shared_ptr<GLOverlay>& overlay : d.overlays) overlay->Draw(runtime, canvas);
  int uiCalls = d.ui.End();
  // A UI quad counts as two triangles. The values follow the field order of RenderStats.
  m_stats = {scene.drawCalls + uiCalls, scene.triangles + d.ui.quads() * 2, items, scene.renderersDrawn,
             scene.renderersCulled, scene.renderersBatched, scene.batchDraws};

  // The read has to come before Present, because the back buffer's content is undefined after a
  // swap.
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
    // Alpha is the fourth byte of a pixel, so i starts at 3. Blending can leave other values in
    // the target, and the image is meant to be opaque.
    for (std::size_t i = 3; i < m_captured.pixels.size(); i += 4) m_captured.pixels[i] = 255;
  }
  // The counter also ends the first-frame sprite preparation, since it is above 0 from here on.
  if (++d.frame % 300 == 0) d.textures.Sweep();
  if (present) m_context.Present();
}

}  // namespace engine
