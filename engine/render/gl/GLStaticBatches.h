#pragma once
// Internal to the GL renderer: static geometry gathered into few draws. A mesh renderer whose
// pose, mesh and materials have stayed the same for a while is taken into the batches: its
// triangles, carried into world space, join those of other such renderers with the same
// material on the same layer, split by a grid over the ground into chunks that are culled and
// sorted on their own. Each renderer is still culled as before (a chunk draws only the runs of
// its renderers that are shown this frame), so what is drawn does not change, only how many
// calls it takes. A renderer that changes leaves the batches at once and is drawn on its own
// until it settles again.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Bounds.h"
#include "engine/math/Matrix4x4.h"
#include "engine/render/gl/GLCommon.h"

namespace engine {
class Material;
class Mesh;
class Renderer;
}

namespace engine::gl {

class StaticBatches {
 public:
  /// Frames a renderer must stay unchanged before it is batched (and between two rounds of
  /// renderers joining).
  static constexpr int kSettleFrames = 10;
  /// Side of the grid cells that split batches into chunks, m.
  static constexpr float kCellSize = 128;
  /// Frames between tidy-ups, which forget destroyed renderers and rebuild chunks without them.
  static constexpr int kSweepFrames = 300;

  /// Runs of indices, as glMultiDrawElements takes them.
  struct Runs {
    std::vector<GLsizei> counts;
    std::vector<const void*> offsets;
    void clear() {
      counts.clear();
      offsets.clear();
    }
  };
  /// Static geometry of one material on one layer in one grid cell, world space.
  struct Chunk {
    std::weak_ptr<Material> material;
    const Material* materialKey = nullptr;
    int layer = 0;
    int cellX = 0, cellZ = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    Bounds bounds;           // of its vertices
    float minAlpha = 1;      // least vertex-colour alpha
    struct Part {
      int member = 0;
      int slot = 0;          // material slot of the member
      GLint first = 0;       // first index
      GLsizei count = 0;
    };
    std::vector<Part> parts;
    int triangles = 0;
    int deadTriangles = 0;
    bool dirty = false;
  };

  StaticBatches() = default;
  StaticBatches(const StaticBatches&) = delete;
  StaticBatches& operator=(const StaticBatches&) = delete;
  ~StaticBatches();

  /// Starts a frame.
  void BeginFrame(int frame);
  /// Offers a mesh renderer the view shows this frame, with its mesh and world matrix; true when
  /// the batches draw it this frame (then it needs no draw of its own). `batchable` says whether
  /// it may join: a mesh not marked dynamic under one opaque material (a renderer of several
  /// draws the mesh once per material, the last on top, and stays on its own).
  bool Offer(Renderer& renderer, const std::shared_ptr<Mesh>& mesh, const Matrix4x4& model, bool batchable);
  /// Builds what settled this frame; call after the last Offer and before Runs.
  void Update();

  const std::vector<std::unique_ptr<Chunk>>& chunks() const { return m_chunks; }
  /// The runs of `chunk` whose renderers are shown this frame, appended to `out`; false when none.
  bool ShownRuns(const Chunk& chunk, Runs& out) const;

 private:
  struct Member {
    Ref<Renderer> renderer;
    std::weak_ptr<const Mesh> mesh;
    Matrix4x4 model;
    std::vector<std::weak_ptr<Material>> materials;
    int layer = 0;
    int shownFrame = -1;
    bool live = true;
    std::vector<Chunk*> chunks;  // those holding its parts
  };
  struct Track {
    Ref<Renderer> renderer;
    std::weak_ptr<const Mesh> mesh;
    unsigned meshVersion = 0;
    Matrix4x4 model;
    std::vector<const Material*> materials;
    int layer = 0;
    int stillFrames = 0;
    int lastSeen = 0;
    int member = -1;
  };
  struct CellKey {
    const Material* material;
    int layer, x, z;
    bool operator==(const CellKey&) const = default;
  };
  struct CellHash {
    std::size_t operator()(const CellKey& k) const;
  };

  bool Unchanged(const Track& track, const Renderer& renderer, const Mesh& mesh, const Matrix4x4& model) const;
  void Remember(Track& track, Renderer& renderer, const std::shared_ptr<Mesh>& mesh, const Matrix4x4& model);
  void Leave(Track& track);
  void Join(int member);
  void Rebuild(Chunk& chunk);
  void DropEmptyChunks();
  void Sweep();
  static void Release(Chunk& chunk);

  std::unordered_map<const Renderer*, Track> m_tracks;
  std::vector<Member> m_members;
  int m_deadMembers = 0;
  std::vector<int> m_settled;  // members to place this frame
  std::vector<std::unique_ptr<Chunk>> m_chunks;
  std::unordered_map<CellKey, Chunk*, CellHash> m_cells;
  int m_frame = 0;
  int m_lastJoin = -kSettleFrames;
  bool m_joinThisFrame = true;
};

}  // namespace engine::gl
