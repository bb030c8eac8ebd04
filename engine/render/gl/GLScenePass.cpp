/*
 * Draws the 3D world for the main camera, then for the cameras of greater depth on top of it. For
 * a view, the visible renderers become draw items or join static batches; opaque items are drawn
 * nearest first, then see-through ones, lines and particles. The draw lists, the index runs and
 * the current view are members reused from view to view, so nothing in them outlasts a DrawView.
 * GPU copies of meshes and textures are cached by object address, checked against a weak reference
 * and a version, and dropped by periodic sweeps.
 */
#include "engine/render/gl/GLScenePass.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector4.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/SpriteArt.h"

namespace engine::gl {
namespace {

// Below this alpha the shader discards a pixel; a draw whose alpha cannot fall under the
// margin above it needs no discard.
constexpr float kNoDiscardAlpha = 0.01f;

// A box is rejected only when one plane alone excludes it, so a box near a corner of the view may
// pass though nothing of it shows. That costs a draw but never hides something visible.
bool Visible(const Matrix4x4& viewProj, const Bounds& b) {
  // Outside when all eight corners lie beyond one clip plane.
  int outside[6] = {0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) {
    // The three bits of i choose the signs: i = 5 is binary 101, giving +x, -y, +z.
    Vector3 p(b.center.x + ((i & 1) ? b.extents.x : -b.extents.x), b.center.y + ((i & 2) ? b.extents.y : -b.extents.y),
              b.center.z + ((i & 4) ? b.extents.z : -b.extents.z));
    Vector4 c = viewProj * Vector4(p, 1.0f);
    // Comparing with w, without dividing by it, keeps the test valid for corners behind the
    // camera, where w is negative.
    outside[0] += c.x < -c.w;
    outside[1] += c.x > c.w;
    outside[2] += c.y < -c.w;
    outside[3] += c.y > c.w;
    outside[4] += c.z < -c.w;
    outside[5] += c.z > c.w;
  }
  for (int k : outside)
    if (k == 8) return false;
  return true;
}

// A null material counts as opaque, which lets the see-through sort read the material without a
// null check.
bool Transparent(const Material* m) { return m && (m->renderQueue >= 3000 || m->color.a < 0.999f); }

// The twelve floats are position, normal, texture coordinate and colour, the same order as in
// Upload, because both kinds of buffer use one vertex layout. The normal is a fixed up vector.
void PushVertex(std::vector<float>& v, Vector3 p, Vector2 uv, const Color& c) {
  v.insert(v.end(), {p.x, p.y, p.z, 0, 1, 0, uv.x, uv.y, c.r, c.g, c.b, c.a});
}

// The world box of a local box carried by `model`.
Bounds WorldBox(const Bounds& local, const Matrix4x4& model) {
  // A rotation can make any corner the outermost one, so all eight are carried over. The box
  // starts as the first corner, which is why the loop begins at 1. The result may be larger than
  // the mesh's tightest world box.
  const Vector3 lo = local.min(), hi = local.max();
  Bounds out(model.MultiplyPoint3x4(lo), Vector3::zero);
  for (int i = 1; i < 8; ++i)
    out.Encapsulate(model.MultiplyPoint3x4({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z}));
  return out;
}

// On each axis the farther of the two faces counts, so this also works from inside the box: for x
// from 2 to 6 seen from x = 3, the distances are 1 and 3, and 3 is used.
float FarthestDistance(const Bounds& b, Vector3 from) {
  Vector3 d(std::max(std::fabs(from.x - b.min().x), std::fabs(from.x - b.max().x)),
            std::max(std::fabs(from.y - b.min().y), std::fabs(from.y - b.max().y)),
            std::max(std::fabs(from.z - b.min().z), std::fabs(from.z - b.max().z)));
  return d.magnitude();
}

// Quarter octaves of distance: draws within one are about as near and may go in state order.
int DistanceBucket(float distance) { return distance < 1 ? 0 : 1 + static_cast<int>(std::log2(distance) * 4); }

}  // namespace

// ---------------------------------------------------------------------------------------------

TextureCache::~TextureCache() {
  // Needs the GL context to be current.
  for (auto& [_, e] : m_entries) glDeleteTextures(1, &e.id);
}

// For a null texture this returns 0 and leaves minAlpha untouched, so callers set it to 1
// beforehand.
GLuint TextureCache::Get(const std::shared_ptr<Texture2D>& shared, float* minAlpha) {
  if (!shared) return 0;
  GLuint id = Upload(shared);
  if (minAlpha) *minAlpha = m_entries[shared.get()].minAlpha;
  return id;
}

GLuint TextureCache::Upload(const std::shared_ptr<Texture2D>& shared) {
  const Texture2D& texture = *shared;
  // The key is a bare address and does not keep the texture alive.
  Entry& e = m_entries[&texture];
  e.used = true;
  // A new texture can be allocated at the address of a freed one. The weak reference tells them
  // apart, and the entry's GL name is then reused for the new pixels.
  if (e.source.lock() != shared) {
    e.source = shared;
    e.version = 0;  // versions start at 1: upload again
  }
  // Filter and wrap modes are set further down, so changing them on a texture takes effect at its
  // next upload, for instance after Apply.
  if (e.id && e.version == texture.version() && e.width == texture.width() && e.height == texture.height())
    return e.id;
  if (!e.id) glGenTextures(1, &e.id);
  glBindTexture(GL_TEXTURE_2D, e.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Rows run from the bottom in both, so texture coordinate v = 0 is the bottom row.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width(), texture.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               texture.GetPixels32().data());
  const bool point = texture.filterMode == FilterMode::Point;
  const bool mip = texture.filterMode == FilterMode::Trilinear;
  // Mipmaps are computed from the level just uploaded, so this must follow glTexImage2D.
  if (mip) glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : mip ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
  GLint wrap = texture.wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  e.version = texture.version();
  e.width = texture.width();
  e.height = texture.height();
  // The least alpha lets a draw skip the shader's discard. One pixel of alpha 128 among opaque
  // ones gives 128 / 255, about 0.5. Filtering averages pixels and so cannot go below the least.
  // The scan runs once per upload.
  std::uint8_t least = 255;
  for (const Color32& c : texture.GetPixels32()) least = std::min(least, c.a);
  e.minAlpha = least / 255.0f;
  return e.id;
}

// Works by mark and sweep: Upload sets the mark, and a sweep clears it or removes an entry that
// has none. A texture last drawn just before one sweep is deleted at the next, and is uploaded
// again if it comes back.
void TextureCache::Sweep() {
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    if (!it->second.used || it->second.source.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = m_entries.erase(it);
    } else {
      it->second.used = false;
      ++it;
    }
  }
}

// ---------------------------------------------------------------------------------------------

ScenePass::ScenePass(TextureCache& textures) : m_textures(textures) {
  // The fullest program, built up front so a driver that cannot build the shaders says so at once.
  if (!m_shaders.Get({"DPS", true, true, true})) {
    m_error = m_shaders.error();
    return;
  }
  glGenVertexArrays(1, &m_dynVao);
  glGenBuffers(1, &m_dynVbo);
  // Attribute pointers record the buffer bound at the time they are set, so the vertex array and
  // the buffer are bound before the layout. DrawDynamic later refills the same buffer name, which
  // leaves the layout valid.
  glBindVertexArray(m_dynVao);
  glBindBuffer(GL_ARRAY_BUFFER, m_dynVbo);
  SetupSceneLayout();
  glBindVertexArray(0);
  // A round dot, used for particles whose material has no texture.
  std::vector<std::uint8_t> dot = DrawSpriteArt("circle", 64, 64);
  m_particleTexture = CreateTexture(64, 64, dot.data(), true);
}

ScenePass::~ScenePass() {
  for (auto& [_, m] : m_meshes) {
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
  }
  if (m_dynVbo) glDeleteBuffers(1, &m_dynVbo);
  if (m_dynVao) glDeleteVertexArrays(1, &m_dynVao);
  if (m_particleTexture) glDeleteTextures(1, &m_particleTexture);
}

// Works out what culling, fog and batching need from the mesh's own arrays, without creating
// buffers. A mesh drawn through a batch needs none of its own, so Upload is a separate step, taken
// after the batches have refused the renderer.
ScenePass::GpuMesh* ScenePass::Prepare(const std::shared_ptr<Mesh>& mesh) {
  GpuMesh& g = m_meshes[mesh.get()];
  g.used = true;
  if (g.source.lock() != mesh) {
    // A new mesh at a freed one's address.
    g.source = mesh;
    // This value stands for no version, so the data is worked out again and the buffers are filled
    // again.
    g.version = g.uploaded = ~0u;
  }
  if (g.version == mesh->version()) return &g;
  g.version = mesh->version();
  const auto& pos = mesh->vertices();
  // Starting from the first vertex keeps the origin out of the box of a mesh that lies away from
  // it.
  g.local = pos.empty() ? Bounds() : Bounds(pos[0], Vector3::zero);
  for (const Vector3& p : pos) g.local.Encapsulate(p);
  // Stays 1 for a mesh without colours, matching the white that Upload fills in.
  g.minAlpha = 1;
  for (const Color& c : mesh->colors()) g.minAlpha = std::min(g.minAlpha, c.a);
  // One index outside the vertex array bars the mesh from batching.
  g.indicesInRange = std::all_of(mesh->triangles().begin(), mesh->triangles().end(),
                                 [&](int i) { return i >= 0 && static_cast<std::size_t>(i) < pos.size(); });
  return &g;
}

void ScenePass::Upload(GpuMesh& g, const Mesh& mesh) {
  // Marked before the early return, so that a mesh whose buffers are already current also keeps
  // them through the next sweep.
  g.buffersUsed = true;
  if (g.vao && g.uploaded == mesh.version()) return;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    SetupSceneLayout();
    // The index buffer binding belongs to the vertex array, so it is made while that array is
    // bound and is left in place when the array is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBindVertexArray(0);
  }
  const auto& pos = mesh.vertices();
  const auto& nor = mesh.normals();
  const auto& uv = mesh.uv();
  const auto& col = mesh.colors();
  std::vector<float> data;
  data.reserve(pos.size() * kSceneFloatsPerVertex);
  for (std::size_t i = 0; i < pos.size(); ++i) {
    // Arrays shorter than the vertex array are filled up: normals point up, texture coordinates
    // are 0 and colours are white.
    Vector3 n = i < nor.size() ? nor[i] : Vector3(0, 1, 0);
    Vector2 t = i < uv.size() ? uv[i] : Vector2(0, 0);
    Color c = i < col.size() ? col[i] : Color::white;
    data.insert(data.end(), {pos[i].x, pos[i].y, pos[i].z, n.x, n.y, n.z, t.x, t.y, c.r, c.g, c.b, c.a});
  }
  std::vector<GLuint> indices(mesh.triangles().begin(), mesh.triangles().end());
  // Also brings back the mesh's own index buffer. With another vertex array bound, the upload of
  // indices would overwrite that array's buffer.
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  GLenum usage = mesh.isDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), usage);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(), usage);
  glBindVertexArray(0);
  g.indexCount = static_cast<int>(indices.size());
  g.uploaded = mesh.version();
}

// Frees in two steps. A mesh seen since the last sweep but drawn through batches loses its buffers
// and keeps its worked-out data; one that was not seen, or no longer exists, loses its whole
// entry. Both marks are cleared for the next period.
void ScenePass::SweepMeshes() {
  for (auto it = m_meshes.begin(); it != m_meshes.end();) {
    GpuMesh& g = it->second;
    const bool gone = !g.used || g.source.expired();
    if ((gone || !g.buffersUsed) && g.vao) {
      glDeleteBuffers(1, &g.vbo);
      glDeleteBuffers(1, &g.ibo);
      glDeleteVertexArrays(1, &g.vao);
      g.vao = g.vbo = g.ibo = 0;
      g.uploaded = ~0u;
    }
    if (gone) {
      it = m_meshes.erase(it);
    } else {
      g.used = g.buffersUsed = false;
      ++it;
    }
  }
}

// Packs the active lights into arrays of four floats per light, ready for the uniforms. Once
// Lights::kMax are taken, later ones are left out in the order the scene returns them.
void ScenePass::GatherLights(Runtime& runtime) {
  Lights& l = m_lights;
  std::fill(std::begin(l.pos), std::end(l.pos), 0.0f);
  std::fill(std::begin(l.color), std::end(l.color), 0.0f);
  std::fill(std::begin(l.spot), std::end(l.spot), 0.0f);
  l.kinds.clear();
  int count = 0;
  for (Light* light : runtime.scene().FindObjectsOfType<Light>()) {
    if (!light->isActiveAndEnabled() || count == Lights::kMax) continue;
    Transform* t = light->transform();
    // A directional light has no place, so its direction goes into the position slot; the fourth
    // float, 0 or 1, tells the two uses apart.
    Vector3 p = light->type == LightType::Directional ? t->forward() : t->position();
    float* lp = l.pos + count * 4;
    float* lc = l.color + count * 4;
    lp[0] = p.x;
    lp[1] = p.y;
    lp[2] = p.z;
    lp[3] = light->type == LightType::Directional ? 0.0f : 1.0f;
    lc[0] = light->color.r * light->intensity;
    lc[1] = light->color.g * light->intensity;
    lc[2] = light->color.b * light->intensity;
    lc[3] = light->range;
    float* ls = l.spot + count * 4;
    Vector3 dir = t->forward();
    ls[0] = dir.x;
    ls[1] = dir.y;
    ls[2] = dir.z;
    // Half the cone angle as a cosine: a spotAngle of 60 gives cos 30, about 0.866. Other lights
    // get -2, which is below every cosine.
    ls[3] = light->type == LightType::Spot ? std::cos(light->spotAngle * 0.5f * 3.14159265f / 180.0f) : -2.0f;
    // The letters follow the array slots, and the string is part of what selects a shader program.
    l.kinds += light->type == LightType::Directional ? 'D' : light->type == LightType::Spot ? 'S' : 'P';
    ++count;
  }
  if (count == 0) {
    // A scene without lights still reads as 3D under a default sun.
    Vector3 sun = Vector3(0.4f, -0.8f, 0.45f).normalized();
    // The fourth float is still 0 from the fill above, which marks the sun as directional in
    // agreement with its letter.
    l.pos[0] = sun.x;
    l.pos[1] = sun.y;
    l.pos[2] = sun.z;
    l.color[0] = l.color[1] = l.color[2] = 0.85f;
    l.kinds.push_back('D');
  }
}

// The result can be null when the program cannot be had; the draws that need it are then skipped.
SceneProgram* ScenePass::Program(const std::string& lights, bool textured, bool cutout, bool fog) {
  return m_shaders.Get({lights, textured, cutout, fog});
}

// Must come before any glUniform call of a draw, since those act on the program in use. Uniform
// values stay with their program in GL, so the shared ones are sent once per view and survive
// switches to other programs.
void ScenePass::Use(SceneProgram& program) {
  if (m_current != &program) {
    glUseProgram(program.id);
    m_current = &program;
  }
  if (program.frame == m_frame) return;
  // What is the same for every draw of the view, given once to each program it uses.
  program.frame = m_frame;
  const View& v = m_view;
  // GL_FALSE makes GL read the sixteen floats from m00 onwards column by column.
  glUniformMatrix4fv(program.viewProj, 1, GL_FALSE, &v.viewProj.m00);
  glUniform1i(program.tex, 0);
  glUniform3f(program.camPos, v.position.x, v.position.y, v.position.z);
  glUniform2f(program.fog, v.fogStart, v.fogEnd);
  glUniform3f(program.fogColor, v.sky.r, v.sky.g, v.sky.b);
  glUniform4fv(program.lightPos, Lights::kMax, m_lights.pos);
  glUniform4fv(program.lightColor, Lights::kMax, m_lights.color);
  glUniform4fv(program.lightSpot, Lights::kMax, m_lights.spot);
  glUniform3f(program.ambient, 0.42f, 0.44f, 0.5f);
}

// With a far plane at 1000 the haze starts at 600, so a box whose farthest corner is 590 away gets
// the cheaper program without fog, and one that reaches 599.4 gets fog.
bool ScenePass::NeedsFog(const Bounds& world) const {
  // The haze is exactly nothing nearer than its start; the margin covers rounding.
  return FarthestDistance(world, m_view.position) >= m_view.fogStart * 0.999f;
}

void ScenePass::DrawItemNow(const DrawItem& item, SceneStats& stats) {
  // A skipped item is left out of the draw statistics too.
  if (!item.program) return;
  SceneProgram& p = *item.program;
  Use(p);
  const Material* m = item.material;
  Color c = m ? m->color : Color::white;
  glUniform4f(p.color, c.r, c.g, c.b, c.a);
  if (item.texture) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, item.texture);
    Vector2 scale = m ? m->mainTextureScale : Vector2(1, 1), offset = m ? m->mainTextureOffset : Vector2(0, 0);
    glUniform4f(p.uvST, scale.x, scale.y, offset.x, offset.y);
  }
  glUniformMatrix4fv(p.model, 1, GL_FALSE, &item.model.m00);
  // A location of -1 means the program has no such uniform, which saves the matrix inverse. The
  // inverse transpose keeps normals perpendicular to their surface under uneven scaling.
  if (p.normal >= 0) {
    Matrix4x4 normal = item.model.inverse().transpose();
    glUniformMatrix4fv(p.normal, 1, GL_FALSE, &normal.m00);
  }
  glBindVertexArray(item.vao);
  // A run count of 0 marks a mesh drawn whole from its own buffers. A batched chunk instead draws
  // its index runs in one call, reading their counts and offsets from m_runs.
  if (item.runCount == 0) {
    glDrawElements(GL_TRIANGLES, item.indexCount, GL_UNSIGNED_INT, nullptr);
  } else {
    const auto begin = static_cast<std::size_t>(item.runBegin);
    glMultiDrawElements(GL_TRIANGLES, &m_runs.counts[begin], GL_UNSIGNED_INT, &m_runs.offsets[begin], item.runCount);
  }
  stats.drawCalls++;
  stats.triangles += item.triangles;
}

// The caller has already chosen the program, its uniforms and the texture. The buffer's storage is
// replaced at each call, so data still being drawn is not overwritten. One quad is six vertices
// and counts as two triangles.
void ScenePass::DrawDynamic(const std::vector<float>& vertices, SceneStats& stats) {
  if (vertices.empty()) return;
  glBindVertexArray(m_dynVao);
  glBindBuffer(GL_ARRAY_BUFFER, m_dynVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / kSceneFloatsPerVertex));
  stats.drawCalls++;
  stats.triangles += static_cast<int>(vertices.size() / kSceneFloatsPerVertex / 3);
}

SceneStats ScenePass::Draw(Runtime& runtime, int width, int height) {
  SceneStats stats;
  // Other code may have bound a program since the last frame, so the remembered one cannot be
  // relied on.
  m_current = nullptr;
  Camera* camera = Camera::main();
  std::vector<Camera*> all = Camera::allCameras();
  if (!camera && !all.empty()) camera = all.front();
  glViewport(0, 0, width, height);
  // The scissor box and the depth mask both limit glClear, so they are reset before it.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  Color sky = camera ? camera->backgroundColor : Color(0.1f, 0.12f, 0.16f, 1);
  glClearColor(sky.r, sky.g, sky.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!camera) return stats;
  DrawView(runtime, *camera, width, height, stats);

  // Cameras in front of the main one draw over their part of the screen, lowest depth first.
  std::vector<Camera*> overlays;
  // Cameras whose depth is equal to or below the main camera's are not drawn.
  for (Camera* other : all)
    if (other != camera && other->depth > camera->depth) overlays.push_back(other);
  // The stable sort keeps cameras of equal depth in the order they were listed.
  std::stable_sort(overlays.begin(), overlays.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  for (Camera* overlay : overlays) {
    const Rect r = overlay->rect;
    // The viewport does not limit glClear, so the scissor box confines it to the camera's part. On
    // a target 1280 wide, x = 0.75 and width = 0.25 give a box from 960 that is 320 wide.
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(r.x * width), static_cast<GLint>(r.y * height), static_cast<GLsizei>(r.width * width),
              static_cast<GLsizei>(r.height * height));
    glDepthMask(GL_TRUE);
    const Color back = overlay->backgroundColor;
    glClearColor(back.r, back.g, back.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    DrawView(runtime, *overlay, width, height, stats);
  }
  // The last view may have left the viewport on a part of the target.
  glViewport(0, 0, width, height);
  if (++m_draws % 300 == 0) SweepMeshes();
  return stats;
}

void ScenePass::DrawView(Runtime& runtime, Camera& camera, int width, int height, SceneStats& stats) {
  const Rect r = camera.rect;
  glViewport(static_cast<GLint>(r.x * width), static_cast<GLint>(r.y * height), static_cast<GLsizei>(r.width * width),
             static_cast<GLsizei>(r.height * height));
  // Counts views, not drawn frames: a second camera in the same frame needs its own matrices and
  // lights sent to the programs.
  ++m_frame;
  // Distance haze into the sky colour over the last part of the view.
  m_view = {&camera,
            camera.projectionMatrix() * camera.worldToCameraMatrix(),
            camera.transform()->position(),
            camera.transform()->right(),
            camera.transform()->up(),
            camera.farClipPlane * 0.6f,
            camera.farClipPlane,
            camera.backgroundColor};
  // Has to run before Collect, which uses the light letters to choose programs.
  GatherLights(runtime);

  m_opaque.clear();
  m_transparent.clear();
  m_lines.clear();
  m_runs.clear();
  m_batches.BeginFrame(m_frame);
  Collect(runtime, m_view, stats);
  // Collect offers renderers to the batches and AddBatchedChunks reads the chunks back, so this
  // call belongs between them.
  m_batches.Update();
  AddBatchedChunks(m_view, stats);
  DrawMeshes(stats);
  // Lines and particles: unlit, double-sided, built facing the camera.
  glDisable(GL_CULL_FACE);
  // Lines and particles rely on state left by DrawMeshes: blending on, depth test on and depth
  // writes off. They are hidden by solid surfaces but do not hide one another.
  DrawLines(m_view, stats);
  DrawParticles(runtime, m_view, stats);

  glBindVertexArray(0);
  // Depth writes must be on again for the next depth clear to work.
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
}

void ScenePass::Collect(Runtime& runtime, const View& view, SceneStats& stats) {
  const Camera& camera = *view.camera;
  // Counts what it rejects, so it may be asked once per renderer. A disabled renderer is refused
  // without being counted as culled. The layer mask is tested first because it needs no bounds.
  auto shown = [&](const Renderer* renderer) {
    int layer = renderer->sceneObject()->layer();
    if (!renderer->isActiveAndEnabled()) return false;
    bool in = ((camera.cullingMask >> layer) & 1) != 0;
    if (in) {
      Bounds b = renderer->bounds();
      in = camera.WithinCullDistance(b.center, layer) && Visible(view.viewProj, b);
    }
    if (!in) ++stats.renderersCulled;
    return in;
  };
  int order = 0;
  for (Renderer* renderer : runtime.scene().FindObjectsOfType<Renderer>()) {
    if (auto* line = dynamic_cast<LineRenderer*>(renderer)) {
      if (shown(line)) {
        m_lines.push_back(line);
        ++stats.renderersDrawn;
      }
      continue;
    }
    MeshPtr mesh;
    const bool skinned = dynamic_cast<SkinnedMeshRenderer*>(renderer) != nullptr;
    if (skinned) mesh = static_cast<SkinnedMeshRenderer*>(renderer)->sharedMesh;
    else if (dynamic_cast<MeshRenderer*>(renderer)) {
      if (auto* filter = renderer->GetComponent<MeshFilter>()) mesh = filter->sharedMesh;
    }
    // The call to shown comes last, so a renderer with nothing to draw does not reach the culled
    // count.
    if (!mesh || mesh->triangles().empty() || renderer->shadowCastingMode == ShadowCastingMode::ShadowsOnly ||
        !shown(renderer))
      continue;
    ++stats.renderersDrawn;
    GpuMesh* gpu = Prepare(mesh);
    const Matrix4x4& model = renderer->transform()->localToWorldMatrix();
    const auto& materials = renderer->sharedMaterials;
    // A chunk has one material and goes into the opaque list, so a renderer with several materials
    // or a see-through one cannot join. Skinned and dynamic meshes are kept out as well.
    const bool batchable = !skinned && !mesh->isDynamic() && gpu->indicesInRange && materials.size() == 1 &&
                           materials[0] && !Transparent(materials[0].get());
    if (m_batches.Offer(*renderer, mesh, model, batchable)) {
      ++stats.renderersBatched;
      continue;
    }
    Upload(*gpu, *mesh);
    const Bounds world = WorldBox(gpu->local, model);
    const bool fog = NeedsFog(world);
    const float centre = (world.center - view.position).magnitude();
    // The squared distance gives the same order without a square root, and it is compared only
    // with other see-through draws. Opaque draws need the true distance for their buckets.
    const float originDistance = (model.GetPosition() - view.position).sqrMagnitude();
    std::size_t first = ~std::size_t{0};  // this renderer's first opaque slot in m_opaque
    auto item = [&](const Material* material, int slot) {
      DrawItem d;
      d.vao = gpu->vao;
      d.indexCount = gpu->indexCount;
      d.model = model;
      d.material = material;
      d.order = order;
      d.slot = slot;
      d.triangles = gpu->indexCount / 3;
      // A lower bound for the alpha of any pixel: material, least vertex and least texture alpha
      // multiplied. For example 1 * 0.5 * 0.01 = 0.005 is not above 0.01, so the program with the
      // discard is chosen.
      float alpha = (material ? material->color.a : 1.0f) * gpu->minAlpha;
      if (material && material->mainTexture) {
        float texAlpha = 1;
        d.texture = m_textures.Get(material->mainTexture, &texAlpha);
        alpha *= texAlpha;
      }
      const bool transparent = Transparent(material);
      // Blended draws keep the discard: a clear pixel must not touch the target at all.
      d.program = Program(m_lights.kinds, d.texture != 0, transparent || !(alpha > kNoDiscardAlpha), fog);
      d.distance = transparent ? originDistance : centre;
      if (transparent) {
        m_transparent.push_back(d);
        return;
      }
      // Every slot draws the whole mesh, so the last one shows: slots sort together, in order.
      const bool firstSlot = first == ~std::size_t{0};
      // Later slots take over the sort keys of the first. As their distance, vertex array and
      // order are equal too, the slot number alone decides between them, and other renderers'
      // draws cannot come in between.
      d.keyProgram = firstSlot ? d.program : m_opaque[first].keyProgram;
      d.keyTexture = firstSlot ? d.texture : m_opaque[first].keyTexture;
      if (firstSlot) first = m_opaque.size();
      m_opaque.push_back(d);
    };
    // A renderer without materials is still drawn once, in white.
    if (materials.empty()) item(nullptr, 0);
    for (std::size_t slot = 0; slot < materials.size(); ++slot)
      item(materials[slot].get(), static_cast<int>(slot));
    ++order;
  }
}

void ScenePass::AddBatchedChunks(const View& view, SceneStats& stats) {
  // Each unbatched renderer used one order number and added at least one item, so this start lies
  // above every number already given out.
  int order = static_cast<int>(m_opaque.size() + m_transparent.size());
  for (const auto& chunk : m_batches.chunks()) {
    // Remembers where this chunk's runs begin, because ShownRuns appends to a list shared by the
    // chunks.
    const std::size_t before = m_runs.counts.size();
    if (!m_batches.ShownRuns(*chunk, m_runs)) continue;
    std::shared_ptr<Material> material = chunk->material.lock();
    // Chunks are culled on their own too, by the box of what they hold.
    if (!material || !Visible(view.viewProj, chunk->bounds)) {
      // The runs were appended before the chunk was rejected, so they are taken off again.
      m_runs.counts.resize(before);
      m_runs.offsets.resize(before);
      continue;
    }
    DrawItem d;
    d.vao = chunk->vao;
    // Kept as an index and not a pointer, since the vectors may move in memory while later chunks
    // add runs.
    d.runBegin = static_cast<int>(before);
    d.runCount = static_cast<int>(m_runs.counts.size() - before);
    for (std::size_t i = before; i < m_runs.counts.size(); ++i) d.triangles += m_runs.counts[i] / 3;
    d.material = material.get();
    d.order = order++;
    float alpha = material->color.a * chunk->minAlpha;
    if (material->mainTexture) {
      float texAlpha = 1;
      d.texture = m_textures.Get(material->mainTexture, &texAlpha);
      alpha *= texAlpha;
    }
    d.program = Program(m_lights.kinds, d.texture != 0, !(alpha > kNoDiscardAlpha), NeedsFog(chunk->bounds));
    d.keyProgram = d.program;
    d.keyTexture = d.texture;
    d.distance = (chunk->bounds.center - view.position).magnitude();
    m_opaque.push_back(d);
    ++stats.batchDraws;
  }
}

void ScenePass::DrawMeshes(SceneStats& stats) {
  glEnable(GL_DEPTH_TEST);
  // Equal depth has to pass, so that a later material slot of the same mesh shows over an earlier
  // one.
  glDepthFunc(GL_LEQUAL);
  // Triangles wind clockwise seen from the front.
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  // Nearest first, so the depth test spares the software rasteriser the hidden pixels; among
  // draws about as near, by program, texture and mesh, so state changes less.
  std::sort(m_opaque.begin(), m_opaque.end(), [](const DrawItem& a, const DrawItem& b) {
    // Distances 8 and 9 both fall in bucket 13, so program and texture decide their order; 10
    // falls in bucket 14 and comes later.
    const int ba = DistanceBucket(a.distance), bb = DistanceBucket(b.distance);
    if (ba != bb) return ba < bb;
    // The built-in comparison of pointers to unrelated objects has no specified order; std::less
    // gives one that a sort can use.
    if (a.keyProgram != b.keyProgram) return std::less<const SceneProgram*>()(a.keyProgram, b.keyProgram);
    if (a.keyTexture != b.keyTexture) return a.keyTexture < b.keyTexture;
    if (a.vao != b.vao) return a.vao < b.vao;
    // The remaining keys settle ties, so the order among draws alike in state does not depend on
    // how std::sort works.
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.order != b.order ? a.order < b.order : a.slot < b.slot;
  });
  for (const DrawItem& item : m_opaque) DrawItemNow(item, stats);

  // See-through surfaces last, farthest first, without writing depth.
  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque target stays opaque: 0.5 drawn over 1 gives 0.5 +
  // 1 * 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  std::sort(m_transparent.begin(), m_transparent.end(), [](const DrawItem& a, const DrawItem& b) {
    // The render queue outranks distance: a surface of a higher queue is drawn later even when it
    // is farther away.
    int qa = a.material->renderQueue, qb = b.material->renderQueue;
    return qa != qb ? qa < qb : a.distance > b.distance;
  });
  for (const DrawItem& item : m_transparent) DrawItemNow(item, stats);
}

// Each segment becomes a quad of its own, turned about its length to face the camera. The vertices
// are in world space, so the model matrix is the identity.
void ScenePass::DrawLines(const View& view, SceneStats& stats) {
  std::vector<float>& strip = m_vertices;
  for (LineRenderer* line : m_lines) {
    std::vector<Vector3> points = line->WorldPositions();
    // Repeating the first point adds the closing segment. With two points it would only retrace
    // the line.
    if (line->loop && points.size() > 2) points.push_back(points.front());
    if (points.size() < 2) continue;
    strip.clear();
    // The number of segments. Width and colour run by point index, not by length: with five points
    // n is 4, and the second segment goes from 0.25 to 0.5 however long it is.
    const float n = static_cast<float>(points.size() - 1);
    const Material* m = line->sharedMaterial().get();
    float farthest = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      float t0 = static_cast<float>(i) / n, t1 = static_cast<float>(i + 1) / n;
      Vector3 a = points[i], b = points[i + 1];
      // Perpendicular to both the segment and the direction to the camera, so the quad shows its
      // full width.
      Vector3 side = Vector3::Cross(b - a, view.position - a).normalized();
      float w0 = (line->startWidth + (line->endWidth - line->startWidth) * t0) * 0.5f;
      float w1 = (line->startWidth + (line->endWidth - line->startWidth) * t1) * 0.5f;
      Color c0 = Color::Lerp(line->startColor, line->endColor, t0), c1 = Color::Lerp(line->startColor, line->endColor, t1);
      // The material's tint goes into the vertices, which is why the colour uniform below is plain
      // white.
      if (m) {
        c0 = c0 * m->color;
        c1 = c1 * m->color;
      }
      Vector3 p0 = a - side * w0, p1 = a + side * w0, p2 = b + side * w1, p3 = b - side * w1;
      for (const Vector3& p : {p0, p1, p2, p3}) farthest = std::max(farthest, (p - view.position).magnitude());
      PushVertex(strip, p0, {0, 0}, c0);
      PushVertex(strip, p1, {0, 1}, c0);
      PushVertex(strip, p2, {1, 1}, c1);
      PushVertex(strip, p0, {0, 0}, c0);
      PushVertex(strip, p2, {1, 1}, c1);
      PushVertex(strip, p3, {1, 0}, c1);
    }
    // The empty light string asks for an unlit program. The fog test is that of NeedsFog, made on
    // the quad corners and not on a box.
    SceneProgram* program = Program("", false, true, farthest >= view.fogStart * 0.999f);
    if (!program) continue;
    Use(*program);
    glUniform4f(program->color, 1, 1, 1, 1);
    glUniformMatrix4fv(program->model, 1, GL_FALSE, &Matrix4x4::identity.m00);
    DrawDynamic(strip, stats);
  }
}

// Builds one vertex list per system and draws it in one call. Particles are not sorted by
// distance.
void ScenePass::DrawParticles(Runtime& runtime, const View& view, SceneStats& stats) {
  std::vector<float>& quads = m_vertices;
  for (ParticleSystem* system : runtime.scene().FindObjectsOfType<ParticleSystem>()) {
    if (!system->isActiveAndEnabled() || system->particles().empty()) continue;
    int layer = system->sceneObject()->layer();
    if (!((view.camera->cullingMask >> layer) & 1)) continue;
    quads.clear();
    Bounds box;
    for (const Particle& p : system->particles()) {
      if (!view.camera->WithinCullDistance(p.position, layer)) continue;
      // Half the size, because the corners are offset from the centre in both directions.
      float h = system->GetCurrentSize(p) * 0.5f;
      float rad = p.rotation * 3.14159265f / 180.0f;
      // Turns the camera's right and up axes within the screen plane. At 90 degrees right becomes
      // the camera's up, and up becomes its left.
      Vector3 right = view.right * std::cos(rad) + view.up * std::sin(rad);
      Vector3 up = view.up * std::cos(rad) - view.right * std::sin(rad);
      const Color32 now = system->GetCurrentColor(p);
      Color c(now.r / 255.0f, now.g / 255.0f, now.b / 255.0f, now.a / 255.0f);
      Vector3 q0 = p.position - right * h - up * h, q1 = p.position - right * h + up * h;
      Vector3 q2 = p.position + right * h + up * h, q3 = p.position + right * h - up * h;
      for (const Vector3& q : {q0, q1, q2, q3}) {
        if (quads.empty()) box = Bounds(q, Vector3::zero);
        else box.Encapsulate(q);
      }
      PushVertex(quads, q0, {0, 0}, c);
      PushVertex(quads, q1, {0, 1}, c);
      PushVertex(quads, q2, {1, 1}, c);
      PushVertex(quads, q0, {0, 0}, c);
      PushVertex(quads, q2, {1, 1}, c);
      PushVertex(quads, q3, {1, 0}, c);
    }
    // The whole cloud is left out when none of it is in view.
    if (quads.empty() || !Visible(view.viewProj, box)) continue;
    const Material* m = system->material.get();
    Color tint = m ? m->color : Color::white;
    SceneProgram* program = Program("", true, true, NeedsFog(box));
    if (!program) continue;
    Use(*program);
    glUniform4f(program->color, tint.r, tint.g, tint.b, tint.a);
    // The whole texture is shown; the material's scale and offset are not applied to particles.
    glUniform4f(program->uvST, 1, 1, 0, 0);
    glUniformMatrix4fv(program->model, 1, GL_FALSE, &Matrix4x4::identity.m00);
    // Falls back to the dot made in the constructor, which suits the textured program chosen
    // above.
    GLuint tex = m && m->mainTexture ? m_textures.Get(m->mainTexture) : m_particleTexture;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    DrawDynamic(quads, stats);
  }
}

}  // namespace engine::gl
