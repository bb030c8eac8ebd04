#pragma once
// Internal to the GL renderer: the 3D view of the main camera. Meshes with materials (colour,
// texture with offset and scale, vertex colours) lit by the scene's lights and an ambient term,
// line renderers as camera-facing strips, particles as camera-facing billboards. Renderers off
// the camera's culling mask, past their layer's cull distance or outside the view are skipped.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "engine/render/gl/GLCommon.h"

namespace engine {
class Runtime;
class Camera;
class LineRenderer;
class Mesh;
class Texture2D;
class Material;
}

namespace engine::gl {

/// GL textures of Texture2D assets, uploaded again when their version changes.
class TextureCache {
 public:
  ~TextureCache();
  GLuint Get(const std::shared_ptr<Texture2D>& texture);
  /// Forgets textures not asked for since the last Sweep.
  void Sweep();

 private:
  struct Entry {
    std::weak_ptr<const Texture2D> source;  // a new texture at a freed one's address is not it
    GLuint id = 0;
    std::uint32_t version = 0;
    int width = 0, height = 0;
    bool used = true;
  };
  std::unordered_map<const Texture2D*, Entry> m_entries;
};

struct SceneStats {
  int drawCalls = 0;
  int triangles = 0;
};

class ScenePass {
 public:
  explicit ScenePass(TextureCache& textures);
  ~ScenePass();
  bool ok() const { return m_program != 0; }
  const std::string& error() const { return m_error; }

  /// Clears the target and draws the main camera's view into it (the sky colour only when
  /// there is no camera), then the view of each enabled camera of a higher depth over its own
  /// part of the target (a picture in the picture), lowest depth first.
  SceneStats Draw(Runtime& runtime, int width, int height);

 private:
  struct GpuMesh {
    std::weak_ptr<const Mesh> source;
    GLuint vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
    unsigned version = ~0u;
    bool used = true;
  };
  struct DrawItem {
    const GpuMesh* mesh = nullptr;
    Matrix4x4 model;
    const Material* material = nullptr;
    float distance = 0;
  };
  /// The camera a frame is drawn from.
  struct View {
    const Camera* camera = nullptr;
    Matrix4x4 viewProj;
    Vector3 position, right, up;
  };
  /// One camera's view into its part of the target.
  void DrawView(Runtime& runtime, Camera& camera, int width, int height, SceneStats& stats);
  void BeginView(Runtime& runtime, const View& view, const Color& sky);
  void Collect(Runtime& runtime, const View& view, std::vector<DrawItem>& opaque, std::vector<DrawItem>& transparent,
               std::vector<LineRenderer*>& lines);
  void DrawMeshes(std::vector<DrawItem>& opaque, std::vector<DrawItem>& transparent, SceneStats& stats);
  void DrawLines(const std::vector<LineRenderer*>& lines, const View& view, SceneStats& stats);
  void DrawParticles(Runtime& runtime, const View& view, SceneStats& stats);
  GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh);
  void DrawMesh(const DrawItem& item, SceneStats& stats);
  void DrawDynamic(const std::vector<float>& vertices, SceneStats& stats);
  void SetLights(Runtime& runtime);
  void SweepMeshes();

  TextureCache& m_textures;
  std::string m_error;
  GLuint m_program = 0;
  GLint m_locViewProj = -1, m_locModel = -1, m_locNormal = -1, m_locColor = -1, m_locHasTex = -1, m_locUvST = -1,
        m_locUnlit = -1, m_locAmbient = -1, m_locLightCount = -1, m_locLightPos = -1, m_locLightColor = -1, m_locLightSpot = -1,
        m_locTex = -1, m_locCamPos = -1, m_locFog = -1, m_locFogColor = -1;
  GLuint m_dynVao = 0, m_dynVbo = 0;
  GLuint m_white = 0, m_particleTexture = 0;
  std::unordered_map<const Mesh*, GpuMesh> m_meshes;
  // Per-frame scratch, kept so a frame does not allocate.
  std::vector<DrawItem> m_opaque, m_transparent;
  std::vector<LineRenderer*> m_lines;
  std::vector<float> m_vertices;
  int m_frame = 0;
};

}  // namespace engine::gl
