#pragma once
// Internal to the GL renderer: the 3D view of the main camera. Meshes with materials (colour,
// texture with offset and scale, vertex colours) lit by the scene's lights and an ambient term,
// line renderers as camera-facing strips, particles as camera-facing billboards. Renderers off
// the camera's culling mask, past their layer's cull distance or outside the view are skipped.
// Opaque draws go nearest first (so the depth test spares the rasteriser hidden pixels) and,
// among those about as near, grouped by program and texture; static meshes are drawn through
// the static batches; see-through ones last, farthest first.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "engine/render/gl/GLCommon.h"
#include "engine/render/gl/GLSceneShaders.h"
#include "engine/render/gl/GLStaticBatches.h"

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
  /// The texture's GL name (0 for none); `minAlpha`, when given, gets its least texel alpha.
  GLuint Get(const std::shared_ptr<Texture2D>& texture, float* minAlpha = nullptr);
  /// Forgets textures not asked for since the last Sweep.
  void Sweep();

 private:
  GLuint Upload(const std::shared_ptr<Texture2D>& texture);

  struct Entry {
    std::weak_ptr<const Texture2D> source;  // a new texture at a freed one's address is not it
    GLuint id = 0;
    std::uint32_t version = 0;
    int width = 0, height = 0;
    float minAlpha = 1;
    bool used = true;
  };
  std::unordered_map<const Texture2D*, Entry> m_entries;
};

struct SceneStats {
  int drawCalls = 0;
  int triangles = 0;
  /// Renderers (meshes and lines) drawn, on their own or through a static batch, and those
  /// left out: off the camera's culling mask, past their layer's cull distance or outside the view.
  int renderersDrawn = 0;
  int renderersCulled = 0;
  /// Of those drawn, the ones drawn through static batches, and the draws the batches took.
  int renderersBatched = 0;
  int batchDraws = 0;
};

class ScenePass {
 public:
  explicit ScenePass(TextureCache& textures);
  ~ScenePass();
  bool ok() const { return m_error.empty(); }
  const std::string& error() const { return m_error; }

  /// Clears the target and draws the main camera's view into it (the sky colour only when
  /// there is no camera), then the view of each enabled camera of a higher depth over its own
  /// part of the target (a picture in the picture), lowest depth first.
  SceneStats Draw(Runtime& runtime, int width, int height);

 private:
  /// A mesh as the GPU holds it, with what the pass needs to know of its geometry.
  struct GpuMesh {
    std::weak_ptr<const Mesh> source;
    unsigned version = ~0u;
    Bounds local;                // of the vertices, not the mesh's stated bounds
    float minAlpha = 1;          // least vertex-colour alpha
    bool indicesInRange = true;  // every index names a vertex
    GLuint vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
    unsigned uploaded = ~0u;     // version in the buffers
    bool used = true;            // asked for since the last sweep
    bool buffersUsed = true;     // drawn on its own since the last sweep
  };
  struct DrawItem {
    GLuint vao = 0;
    GLsizei indexCount = 0;
    int runBegin = 0, runCount = 0;  // a static chunk's runs in m_runs (runCount 0: one draw of indexCount)
    Matrix4x4 model;
    const Material* material = nullptr;
    GLuint texture = 0;
    SceneProgram* program = nullptr;
    float distance = 0;  // opaque: to the centre of its box; see-through: squared, to its origin
    int order = 0;       // place in the scene, which breaks ties
    int slot = 0;        // material slot of its renderer
    // What opaque draws sort by: the program and texture of their renderer's first slot.
    const SceneProgram* keyProgram = nullptr;
    GLuint keyTexture = 0;
    int triangles = 0;
  };
  /// The camera a frame is drawn from.
  struct View {
    const Camera* camera = nullptr;
    Matrix4x4 viewProj;
    Vector3 position, right, up;
    float fogStart = 0, fogEnd = 0;
    Color sky;
  };
  /// One camera's view into its part of the target.
  void DrawView(Runtime& runtime, Camera& camera, int width, int height, SceneStats& stats);
  /// The scene's lights as the programs take them.
  struct Lights {
    static constexpr int kMax = 8;
    float pos[kMax * 4] = {}, color[kMax * 4] = {}, spot[kMax * 4] = {};
    std::string kinds;  // one letter per light, see SceneShaderKey
  };

  void GatherLights(Runtime& runtime);
  void Collect(Runtime& runtime, const View& view, SceneStats& stats);
  void AddBatchedChunks(const View& view, SceneStats& stats);
  void DrawMeshes(SceneStats& stats);
  void DrawLines(const View& view, SceneStats& stats);
  void DrawParticles(Runtime& runtime, const View& view, SceneStats& stats);
  SceneProgram* Program(const std::string& lights, bool textured, bool cutout, bool fog);
  void Use(SceneProgram& program);
  bool NeedsFog(const Bounds& world) const;
  GpuMesh* Prepare(const std::shared_ptr<Mesh>& mesh);
  void Upload(GpuMesh& gpu, const Mesh& mesh);
  void DrawItemNow(const DrawItem& item, SceneStats& stats);
  void DrawDynamic(const std::vector<float>& vertices, SceneStats& stats);
  void SweepMeshes();

  TextureCache& m_textures;
  SceneShaders m_shaders;
  StaticBatches m_batches;
  std::string m_error;
  GLuint m_dynVao = 0, m_dynVbo = 0;
  GLuint m_particleTexture = 0;
  std::unordered_map<const Mesh*, GpuMesh> m_meshes;
  Lights m_lights;
  View m_view;
  SceneProgram* m_current = nullptr;
  // Per-frame scratch, kept so a frame does not allocate.
  std::vector<DrawItem> m_opaque, m_transparent;
  std::vector<LineRenderer*> m_lines;
  std::vector<float> m_vertices;
  StaticBatches::Runs m_runs;
  int m_frame = 0;  // counts views: per-view uniforms are set once per program and view
  int m_draws = 0;  // counts frames, for the periodic sweep
};

}  // namespace engine::gl
