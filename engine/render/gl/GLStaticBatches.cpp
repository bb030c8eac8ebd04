/*
 * Merges the meshes of renderers that have stopped changing into shared world-space buffers, one
 * chunk per material, layer and ground cell. A frame runs BeginFrame, then an Offer per renderer,
 * then Update, then ShownRuns: Offer counts how long a renderer has stayed the same and makes it a
 * member, Update sorts new members into chunks and refills the dirty ones, and ShownRuns picks the
 * index ranges of the members offered this frame. Chunk parts and tracks refer to members by
 * index, so a departed member keeps its place until Sweep renumbers them all together.
 */
#include "engine/render/gl/GLStaticBatches.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GLSceneShaders.h"

namespace engine::gl {
namespace {

// Height plays no part, so things stacked above one another share a cell.
struct Cell {
  int x = 0, z = 0;
};

// Rounds down rather than towards zero: a tenth of a cell below zero gives -1, where a plain cast
// would give 0 and make the cells around the origin double width.
Cell CellOf(Vector3 p) {
  const float inv = 1.0f / StaticBatches::kCellSize;
  return {static_cast<int>(std::floor(p.x * inv)), static_cast<int>(std::floor(p.z * inv))};
}

// The cell of a triangle is that of its centre, so every triangle lands in exactly one chunk.
Cell TriangleCell(const std::vector<Vector3>& vertices, const std::vector<int>& triangles, std::size_t t,
                  const Matrix4x4& model) {
  // The indices are used unchecked, so each must name a vertex.
  Vector3 c = (vertices[static_cast<std::size_t>(triangles[t])] + vertices[static_cast<std::size_t>(triangles[t + 1])] +
               vertices[static_cast<std::size_t>(triangles[t + 2])]) *
              (1.0f / 3.0f);
  // Transforming the centre once gives the centre of the transformed triangle, since the matrix is
  // affine. Join and Rebuild both come through here, so they agree on the cell of each triangle.
  return CellOf(model.MultiplyPoint3x4(c));
}

// Compares bits, not values: 0 and -0 count as different, which costs a renderer no more than a
// new settling period.
bool SameMatrix(const Matrix4x4& a, const Matrix4x4& b) { return std::memcmp(&a, &b, sizeof(Matrix4x4)) == 0; }

}  // namespace

std::size_t StaticBatches::CellHash::operator()(const CellKey& k) const {
  std::size_t h = std::hash<const void*>()(k.material);
  // Multiplying before each mix makes the order count, so swapping x and z does not simply give
  // the same hash.
  for (int v : {k.layer, k.x, k.z}) h = h * 1000003u ^ std::hash<int>()(v);
  return h;
}

StaticBatches::~StaticBatches() {
  for (auto& chunk : m_chunks) Release(*chunk);
}

// Zeroing the names makes a second call harmless and lets Rebuild see that it must create them
// anew. The GL context has to be current.
void StaticBatches::Release(Chunk& chunk) {
  if (chunk.vbo) glDeleteBuffers(1, &chunk.vbo);
  if (chunk.ibo) glDeleteBuffers(1, &chunk.ibo);
  if (chunk.vao) glDeleteVertexArrays(1, &chunk.vao);
  chunk.vao = chunk.vbo = chunk.ibo = 0;
}

void StaticBatches::BeginFrame(int frame) {
  m_frame = frame;
  // Renderers join at most every few frames, so a stream of them settling one after another
  // does not rebuild a chunk every frame.
  m_joinThisFrame = m_frame - m_lastJoin >= kSettleFrames;
}

bool StaticBatches::Unchanged(const Track& track, const Renderer& renderer, const Mesh& mesh,
                              const Matrix4x4& model) const {
  if (track.mesh.expired() || track.mesh.lock().get() != &mesh || track.meshVersion != mesh.version()) return false;
  if (!SameMatrix(track.model, model) || track.layer != renderer.sceneObject()->layer()) return false;
  const auto& materials = renderer.sharedMaterials;
  if (materials.size() != track.materials.size()) return false;
  // Materials are compared by address, so editing one in place does not send its renderers out of
  // their chunks.
  for (std::size_t i = 0; i < materials.size(); ++i)
    if (materials[i].get() != track.materials[i]) return false;
  return true;
}

// Leaves track.member alone, so Leave has to run first or the old member would stay live with
// stale data.
void StaticBatches::Remember(Track& track, Renderer& renderer, const std::shared_ptr<Mesh>& mesh,
                             const Matrix4x4& model) {
  track.renderer = &renderer;
  track.mesh = mesh;
  track.meshVersion = mesh->version();
  track.model = model;
  track.layer = renderer.sceneObject()->layer();
  track.materials.clear();
  for (const MaterialPtr& m : renderer.sharedMaterials) track.materials.push_back(m.get());
  track.stillFrames = 0;
}

// Returns true when the batches hold the renderer for this frame, false when they do not. A true
// on the very frame it settles counts on Update running before the chunks are drawn, since its
// triangles are not in any buffer yet.
bool StaticBatches::Offer(Renderer& renderer, const std::shared_ptr<Mesh>& mesh, const Matrix4x4& model,
                          bool batchable) {
  Track& track = m_tracks[&renderer];
  if (track.renderer.get() != &renderer || !Unchanged(track, renderer, *mesh, model)) {
    // New here (or a new renderer where a destroyed one was), or changed: out of the batches,
    // and it starts settling again.
    Leave(track);
    Remember(track, renderer, mesh, model);
    track.lastSeen = m_frame;
    return false;
  }
  track.lastSeen = m_frame;
  if (!batchable) {
    Leave(track);
    // The remembered state still matches, so only the count restarts; the renderer settles afresh
    // once it is batchable again.
    track.stillFrames = 0;
    return false;
  }
  if (track.member < 0) {
    // The count goes up before the join test, so time spent waiting for an open frame is not lost.
    // The first offer only remembers the state, so counting starts with the second.
    if (++track.stillFrames < kSettleFrames || !m_joinThisFrame) return false;
    Member member;
    member.renderer = &renderer;
    member.mesh = mesh;
    member.model = model;
    member.layer = track.layer;
    for (const MaterialPtr& m : renderer.sharedMaterials) member.materials.push_back(m);
    track.member = static_cast<int>(m_members.size());
    m_members.push_back(std::move(member));
    m_settled.push_back(track.member);
  }
  // ShownRuns draws only members stamped with the current frame, so one that is not offered drops
  // out without a rebuild.
  m_members[static_cast<std::size_t>(track.member)].shownFrame = m_frame;
  return true;
}

// Does nothing for a track without a member, so callers need not check. The buffers keep the
// departed triangles for now; ShownRuns skips them because the member is no longer live.
void StaticBatches::Leave(Track& track) {
  if (track.member < 0) return;
  Member& member = m_members[static_cast<std::size_t>(track.member)];
  member.live = false;
  ++m_deadMembers;
  for (Chunk* chunk : member.chunks) {
    for (const Chunk::Part& part : chunk->parts)
      if (part.member == track.member) chunk->deadTriangles += part.count / 3;
    // A chunk mostly of departed renderers is rebuilt without them.
    if (chunk->deadTriangles * 2 > chunk->triangles) chunk->dirty = true;
  }
  member.chunks.clear();
  track.member = -1;
}

// Only registers parts and marks chunks dirty; the geometry is read again when Rebuild fills them.
// A member whose mesh has gone ends up in no chunk.
void StaticBatches::Join(int id) {
  Member& member = m_members[static_cast<std::size_t>(id)];
  std::shared_ptr<const Mesh> mesh = member.mesh.lock();
  if (!mesh || !member.live) return;
  // The cells this mesh's triangles fall in, once; each slot's material gets a part in each.
  std::vector<std::pair<int, int>> cells;
  const auto& triangles = mesh->triangles();
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
    Cell c = TriangleCell(mesh->vertices(), triangles, t, member.model);
    if (std::find(cells.begin(), cells.end(), std::make_pair(c.x, c.z)) == cells.end()) cells.emplace_back(c.x, c.z);
  }
  for (std::size_t slot = 0; slot < member.materials.size(); ++slot) {
    std::shared_ptr<Material> material = member.materials[slot].lock();
    if (!material) continue;
    for (auto [x, z] : cells) {
      CellKey key{material.get(), member.layer, x, z};
      Chunk*& chunk = m_cells[key];
      if (chunk && chunk->material.lock() != material) {
        // A new material where a freed one was: what the old chunk held is gone.
        chunk->parts.clear();
        chunk->dirty = true;
      }
      if (!chunk) {
        m_chunks.push_back(std::make_unique<Chunk>());
        // The chunk is owned through a pointer, so its address holds in m_cells and in members
        // while m_chunks grows.
        chunk = m_chunks.back().get();
        chunk->materialKey = material.get();
        chunk->layer = member.layer;
        chunk->cellX = x;
        chunk->cellZ = z;
      }
      chunk->material = material;
      // The range stays 0, 0 until Rebuild works it out.
      chunk->parts.push_back({id, static_cast<int>(slot), 0, 0});
      chunk->dirty = true;
      // Two slots with the same material give two parts in one chunk. Listing the chunk twice
      // would make Leave count its dead triangles twice.
      if (std::find(member.chunks.begin(), member.chunks.end(), chunk) == member.chunks.end())
        member.chunks.push_back(chunk);
    }
  }
}

// Refills the chunk from its live members, reading their current meshes, and drops parts that add
// nothing. Ranges are handed out afresh in part order without gaps, which is what lets ShownRuns
// merge neighbours.
void StaticBatches::Rebuild(Chunk& chunk) {
  chunk.dirty = false;
  chunk.triangles = chunk.deadTriangles = 0;
  chunk.minAlpha = 1;
  std::vector<float> vertices;
  std::vector<GLuint> indices;
  std::vector<GLuint> remap;
  bool any = false;
  std::vector<Chunk::Part> kept;
  for (Chunk::Part part : chunk.parts) {
    const Member& member = m_members[static_cast<std::size_t>(part.member)];
    std::shared_ptr<const Mesh> mesh = member.mesh.lock();
    if (!member.live || !mesh) continue;
    const auto& pos = mesh->vertices();
    const auto& nor = mesh->normals();
    const auto& uv = mesh->uv();
    const auto& col = mesh->colors();
    const auto& triangles = mesh->triangles();
    // Normals as the shader carries them: by the inverse transpose, normalised per pixel.
    const Matrix4x4 normal = member.model.inverse().transpose();
    // Maps mesh vertices to chunk vertices for this part alone, with ~0u for those not copied yet.
    // Vertices are shared within a part but not between parts, whose transforms may differ.
    remap.assign(pos.size(), ~0u);
    part.first = static_cast<GLint>(indices.size());
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
      Cell c = TriangleCell(pos, triangles, t, member.model);
      if (c.x != chunk.cellX || c.z != chunk.cellZ) continue;
      for (std::size_t k = 0; k < 3; ++k) {
        const auto i = static_cast<std::size_t>(triangles[t + k]);
        if (remap[i] == ~0u) {
          remap[i] = static_cast<GLuint>(vertices.size() / kSceneFloatsPerVertex);
          Vector3 p = member.model.MultiplyPoint3x4(pos[i]);
          Vector3 n = normal.MultiplyVector(i < nor.size() ? nor[i] : Vector3(0, 1, 0));
          Vector2 tc = i < uv.size() ? uv[i] : Vector2(0, 0);
          Color cc = i < col.size() ? col[i] : Color::white;
          vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, tc.x, tc.y, cc.r, cc.g, cc.b, cc.a});
          chunk.minAlpha = std::min(chunk.minAlpha, cc.a);
          // The box starts at the first vertex; starting from a default one could stretch it to
          // places the chunk never reaches.
          if (!any) chunk.bounds = Bounds(p, Vector3::zero);
          else chunk.bounds.Encapsulate(p);
          any = true;
        }
        indices.push_back(remap[i]);
      }
    }
    part.count = static_cast<GLsizei>(indices.size()) - part.first;
    if (part.count > 0) kept.push_back(part);
  }
  chunk.parts = std::move(kept);
  chunk.triangles = static_cast<int>(indices.size() / 3);
  // With no indices the parts are empty too, so DropEmptyChunks removes the chunk and its old
  // buffers.
  if (indices.empty()) return;
  if (!chunk.vao) {
    glGenVertexArrays(1, &chunk.vao);
    glGenBuffers(1, &chunk.vbo);
    glGenBuffers(1, &chunk.ibo);
    glBindVertexArray(chunk.vao);
    glBindBuffer(GL_ARRAY_BUFFER, chunk.vbo);
    SetupSceneLayout();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, chunk.ibo);
  }
  // The vertex array remembers its index buffer, so binding it brings that back. The array buffer
  // binding is not part of it and has to be set each time.
  glBindVertexArray(chunk.vao);
  glBindBuffer(GL_ARRAY_BUFFER, chunk.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
               GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
               GL_STATIC_DRAW);
  glBindVertexArray(0);
}

// Clears the cell entry and the members' pointers before the chunks are destroyed, so nothing is
// left pointing at freed memory.
void StaticBatches::DropEmptyChunks() {
  auto empty = [](const std::unique_ptr<Chunk>& c) { return c->parts.empty(); };
  if (std::none_of(m_chunks.begin(), m_chunks.end(), empty)) return;
  for (auto& chunk : m_chunks) {
    if (!chunk->parts.empty()) continue;
    auto it = m_cells.find({chunk->materialKey, chunk->layer, chunk->cellX, chunk->cellZ});
    if (it != m_cells.end() && it->second == chunk.get()) m_cells.erase(it);
    for (Member& member : m_members) std::erase(member.chunks, chunk.get());
    Release(*chunk);
  }
  std::erase_if(m_chunks, empty);
}

// All joins come before the rebuilds, so several renderers entering one chunk cost a single
// refill. Sweep must follow the clearing of m_settled, whose ids its renumbering would make wrong.
void StaticBatches::Update() {
  if (!m_settled.empty()) m_lastJoin = m_frame;
  for (int id : m_settled) Join(id);
  m_settled.clear();
  for (auto& chunk : m_chunks)
    if (chunk->dirty) Rebuild(*chunk);
  DropEmptyChunks();
  if (m_frame % kSweepFrames == 0) Sweep();
}

void StaticBatches::Sweep() {
  // Forget destroyed renderers.
  for (auto it = m_tracks.begin(); it != m_tracks.end();) {
    if (!it->second.renderer) {
      Leave(it->second);
      it = m_tracks.erase(it);
    } else {
      ++it;
    }
  }
  if (m_deadMembers == 0) return;
  // Renumber the live members and rebuild the chunks that held departed ones.
  std::vector<int> renumber(m_members.size(), -1);
  std::vector<Member> live;
  for (std::size_t i = 0; i < m_members.size(); ++i) {
    if (!m_members[i].live) continue;
    renumber[i] = static_cast<int>(live.size());
    live.push_back(std::move(m_members[i]));
  }
  for (auto& chunk : m_chunks) {
    std::vector<Chunk::Part> kept;
    for (Chunk::Part part : chunk->parts) {
      part.member = renumber[static_cast<std::size_t>(part.member)];
      if (part.member >= 0) kept.push_back(part);
    }
    if (kept.size() != chunk->parts.size()) chunk->dirty = true;
    chunk->parts = std::move(kept);
  }
  // Has to happen before the rebuilds below, which look members up by their new numbers.
  m_members = std::move(live);
  m_deadMembers = 0;
  for (auto& [_, track] : m_tracks)
    if (track.member >= 0) track.member = renumber[static_cast<std::size_t>(track.member)];
  for (auto& chunk : m_chunks)
    if (chunk->dirty) Rebuild(*chunk);
  DropEmptyChunks();
}

// Appends to `out`, joining parts that lie next to each other. Parts of 30, 12 and 6 indices start
// at 0, 30 and 42: all shown, they make one run of 48; without the middle one, runs of 30 and 6,
// the second at byte 168. A later Rebuild makes the runs stale.
bool StaticBatches::ShownRuns(const Chunk& chunk, Runs& out) const {
  if (!chunk.vao) return false;
  bool any = false;
  // No part starts at -1, so the first one shown opens a new run and is never added to another
  // chunk's last run in `out`.
  GLint end = -1;
  for (const Chunk::Part& part : chunk.parts) {
    const Member& member = m_members[static_cast<std::size_t>(part.member)];
    if (!member.live || member.shownFrame != m_frame) continue;
    if (part.first == end) {
      out.counts.back() += part.count;
    } else {
      out.counts.push_back(part.count);
      out.offsets.push_back(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(part.first) * sizeof(GLuint)));
    }
    end = part.first + part.count;
    any = true;
  }
  return any;
}

}  // namespace engine::gl
