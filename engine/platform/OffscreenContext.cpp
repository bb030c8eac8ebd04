/*
 * Builds an OpenGL 3.3 core context on Mesa's surfaceless EGL platform and hands it back, already
 * current on the calling thread, as a GraphicsContext. The steps depend on each other: display,
 * initialisation, API choice, context, make current. A step that fails undoes the earlier ones,
 * sets the error text and returns null. On success the returned object owns both the display and
 * the context and releases them in its destructor.
 */
#include "engine/platform/GraphicsContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

namespace engine {
namespace {

class OffscreenContext final : public GraphicsContext {
 public:
  OffscreenContext(EGLDisplay display, EGLContext context, int w, int h)
      : m_display(display), m_context(context), m_width(w), m_height(h) {}
  ~OffscreenContext() override {
    // EGL puts off destroying a context that is still current, so it is released from the thread
    // first.
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(m_display, m_context);
    eglTerminate(m_display);
  }
  int width() const override { return m_width; }
  int height() const override { return m_height; }
  bool hasSurface() const override { return false; }
  void Present() override {}
  std::string rendererName() const override {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString can return null, and a std::string must not be built from that.
    return name ? name : "unknown";
  }

 private:
  EGLDisplay m_display;
  EGLContext m_context;
  int m_width;
  int m_height;
};

}  // namespace

std::unique_ptr<GraphicsContext> CreateOffscreenContext(int width, int height, std::string& error) {
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) {
    error = "EGL has no platform displays";
    return nullptr;
  }
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
    error = "no surfaceless EGL display";
    return nullptr;
  }
  // EGL starts out with OpenGL ES as the bound API, so this has to come before eglCreateContext
  // for the desktop profile attributes to apply.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    eglTerminate(display);
    error = "EGL cannot bind OpenGL";
    return nullptr;
  }
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                               EGL_NONE};
  // No config is chosen because the context is never paired with an EGL surface.
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  if (context == EGL_NO_CONTEXT) {
    eglTerminate(display);
    error = "no OpenGL 3.3 core context offscreen";
    return nullptr;
  }
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    eglDestroyContext(display, context);
    eglTerminate(display);
    error = "cannot make the offscreen context current";
    return nullptr;
  }
  return std::make_unique<OffscreenContext>(display, context, width, height);
}

}  // namespace engine
