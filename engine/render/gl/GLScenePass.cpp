#include "engine/render/gl/GLScenePass.h"

#include <algorithm>
#include <cmath>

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

constexpr int kMaxLights = 8;
constexpr int kFloatsPerVertex = 12;  // position, normal, uv, colour

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat4 uNormal;
uniform vec4 uUvST;
out vec3 vWorld; out vec3 vNormal; out vec2 vUv; out vec4 vColor;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(uNormal) * aNormal;
  vUv = aUv * uUvST.xy + uUvST.zw;
  vColor = aColor;
  gl_Position = uViewProj * world;
})";

const char* kFragment = R"(#version 330 core
in vec3 vWorld; in vec3 vNormal; in vec2 vUv; in vec4 vColor;
uniform vec4 uColor;
uniform int uHasTex;
uniform int uUnlit;
uniform sampler2D uTex;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec4 uLightPos[8];    // w = 0: xyz is the direction the light shines; w = 1: a point or spot light
uniform vec4 uLightColor[8];  // rgb x intensity, a = range
uniform vec4 uLightSpot[8];   // spot lights: xyz the direction it shines, w the cosine of half its cone (-2: none)
uniform vec3 uCamPos;
uniform vec2 uFog;            // start, end (m)
uniform vec3 uFogColor;
out vec4 outColor;
void main() {
  vec4 base = uColor * vColor;
  if (uHasTex != 0) base *= texture(uTex, vUv);
  vec3 lit = base.rgb;
  if (uUnlit == 0) {
    vec3 n = normalize(vNormal);
    vec3 light = uAmbient;
    for (int i = 0; i < uLightCount; ++i) {
      if (uLightPos[i].w == 0.0) {
        light += uLightColor[i].rgb * max(dot(n, -uLightPos[i].xyz), 0.0);
      } else {
        vec3 d = uLightPos[i].xyz - vWorld;
        float dist = length(d);
        vec3 l = d / max(dist, 0.0001);
        float fall = clamp(1.0 - dist / max(uLightColor[i].a, 0.001), 0.0, 1.0);
        if (uLightSpot[i].w > -1.5) fall *= smoothstep(uLightSpot[i].w, mix(uLightSpot[i].w, 1.0, 0.2), dot(-l, uLightSpot[i].xyz));
        light += uLightColor[i].rgb * max(dot(n, l), 0.0) * fall * fall;
      }
    }
    lit = base.rgb * light;
  }
  float f = clamp((length(vWorld - uCamPos) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  lit = mix(lit, uFogColor, f);
  if (base.a <= 0.003) discard;
  outColor = vec4(lit, base.a);
})";

bool Visible(const Matrix4x4& viewProj, const Bounds& b) {
  // Outside when all eight corners lie beyond one clip plane.
  int outside[6] = {0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) {
    Vector3 p(b.center.x + ((i & 1) ? b.extents.x : -b.extents.x), b.center.y + ((i & 2) ? b.extents.y : -b.extents.y),
              b.center.z + ((i & 4) ? b.extents.z : -b.extents.z));
    Vector4 c = viewProj * Vector4(p, 1.0f);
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

bool Transparent(const Material* m) { return m && (m->renderQueue >= 3000 || m->color.a < 0.999f); }

void PushVertex(std::vector<float>& v, Vector3 p, Vector2 uv, const Color& c) {
  v.insert(v.end(), {p.x, p.y, p.z, 0, 1, 0, uv.x, uv.y, c.r, c.g, c.b, c.a});
}

void SetupLayout() {
  const GLsizei stride = kFloatsPerVertex * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(8 * sizeof(float)));
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TextureCache::~TextureCache() {
  for (auto& [_, e] : m_entries) glDeleteTextures(1, &e.id);
}

GLuint TextureCache::Get(const std::shared_ptr<Texture2D>& shared) {
  if (!shared) return 0;
  const Texture2D& texture = *shared;
  Entry& e = m_entries[&texture];
  e.used = true;
  if (e.source.lock() != shared) {
    e.source = shared;
    e.version = 0;  // versions start at 1: upload again
  }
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
  if (mip) glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : mip ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
  GLint wrap = texture.wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  e.version = texture.version();
  e.width = texture.width();
  e.height = texture.height();
  return e.id;
}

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
  m_program = BuildProgram(kVertex, kFragment, m_error);
  if (!m_program) return;
  auto loc = [&](const char* name) { return glGetUniformLocation(m_program, name); };
  m_locViewProj = loc("uViewProj");
  m_locModel = loc("uModel");
  m_locNormal = loc("uNormal");
  m_locColor = loc("uColor");
  m_locHasTex = loc("uHasTex");
  m_locUvST = loc("uUvST");
  m_locUnlit = loc("uUnlit");
  m_locAmbient = loc("uAmbient");
  m_locLightCount = loc("uLightCount");
  m_locLightPos = loc("uLightPos");
  m_locLightColor = loc("uLightColor");
  m_locLightSpot = loc("uLightSpot");
  m_locTex = loc("uTex");
  m_locCamPos = loc("uCamPos");
  m_locFog = loc("uFog");
  m_locFogColor = loc("uFogColor");
  glGenVertexArrays(1, &m_dynVao);
  glGenBuffers(1, &m_dynVbo);
  glBindVertexArray(m_dynVao);
  glBindBuffer(GL_ARRAY_BUFFER, m_dynVbo);
  SetupLayout();
  glBindVertexArray(0);
  const std::uint8_t white[4] = {255, 255, 255, 255};
  m_white = CreateTexture(1, 1, white, false);
  std::vector<std::uint8_t> dot = DrawSpriteArt("circle", 64, 64);
  m_particleTexture = CreateTexture(64, 64, dot.data(), true);
}

ScenePass::~ScenePass() {
  for (auto& [_, m] : m_meshes) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    glDeleteVertexArrays(1, &m.vao);
  }
  if (m_dynVbo) glDeleteBuffers(1, &m_dynVbo);
  if (m_dynVao) glDeleteVertexArrays(1, &m_dynVao);
  if (m_white) glDeleteTextures(1, &m_white);
  if (m_particleTexture) glDeleteTextures(1, &m_particleTexture);
  if (m_program) glDeleteProgram(m_program);
}

ScenePass::GpuMesh* ScenePass::Upload(const std::shared_ptr<Mesh>& mesh) {
  GpuMesh& g = m_meshes[mesh.get()];
  g.used = true;
  if (g.source.lock() != mesh) g.version = ~0u;  // a new mesh at a freed one's address
  if (g.vao && g.version == mesh->version()) return &g;
  g.source = mesh;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    SetupLayout();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBindVertexArray(0);
  }
  const auto& pos = mesh->vertices();
  const auto& nor = mesh->normals();
  const auto& uv = mesh->uv();
  const auto& col = mesh->colors();
  std::vector<float> data;
  data.reserve(pos.size() * kFloatsPerVertex);
  for (std::size_t i = 0; i < pos.size(); ++i) {
    Vector3 n = i < nor.size() ? nor[i] : Vector3(0, 1, 0);
    Vector2 t = i < uv.size() ? uv[i] : Vector2(0, 0);
    Color c = i < col.size() ? col[i] : Color::white;
    data.insert(data.end(), {pos[i].x, pos[i].y, pos[i].z, n.x, n.y, n.z, t.x, t.y, c.r, c.g, c.b, c.a});
  }
  std::vector<GLuint> indices(mesh->triangles().begin(), mesh->triangles().end());
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  GLenum usage = mesh->isDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), usage);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(), usage);
  glBindVertexArray(0);
  g.indexCount = static_cast<int>(indices.size());
  g.version = mesh->version();
  return &g;
}

void ScenePass::SweepMeshes() {
  for (auto it = m_meshes.begin(); it != m_meshes.end();) {
    if (!it->second.used || it->second.source.expired()) {
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      glDeleteVertexArrays(1, &it->second.vao);
      it = m_meshes.erase(it);
    } else {
      it->second.used = false;
      ++it;
    }
  }
}

void ScenePass::SetLights(Runtime& runtime) {
  float pos[kMaxLights * 4] = {}, color[kMaxLights * 4] = {}, spot[kMaxLights * 4] = {};
  int count = 0;
  for (Light* light : runtime.scene().FindObjectsOfType<Light>()) {
    if (!light->isActiveAndEnabled() || count == kMaxLights) continue;
    Transform* t = light->transform();
    Vector3 p = light->type == LightType::Directional ? t->forward() : t->position();
    float* lp = pos + count * 4;
    float* lc = color + count * 4;
    lp[0] = p.x;
    lp[1] = p.y;
    lp[2] = p.z;
    lp[3] = light->type == LightType::Directional ? 0.0f : 1.0f;
    lc[0] = light->color.r * light->intensity;
    lc[1] = light->color.g * light->intensity;
    lc[2] = light->color.b * light->intensity;
    lc[3] = light->range;
    float* ls = spot + count * 4;
    Vector3 dir = t->forward();
    ls[0] = dir.x;
    ls[1] = dir.y;
    ls[2] = dir.z;
    ls[3] = light->type == LightType::Spot ? std::cos(light->spotAngle * 0.5f * 3.14159265f / 180.0f) : -2.0f;
    ++count;
  }
  if (count == 0) {
    // A scene without lights still reads as 3D under a default sun.
    Vector3 sun = Vector3(0.4f, -0.8f, 0.45f).normalized();
    pos[0] = sun.x;
    pos[1] = sun.y;
    pos[2] = sun.z;
    color[0] = color[1] = color[2] = 0.85f;
    count = 1;
  }
  glUniform1i(m_locLightCount, count);
  glUniform4fv(m_locLightPos, kMaxLights, pos);
  glUniform4fv(m_locLightColor, kMaxLights, color);
  glUniform4fv(m_locLightSpot, kMaxLights, spot);
  glUniform3f(m_locAmbient, 0.42f, 0.44f, 0.5f);
}

void ScenePass::DrawMesh(const DrawItem& item, SceneStats& stats) {
  const Material* m = item.material;
  Color c = m ? m->color : Color::white;
  glUniform4f(m_locColor, c.r, c.g, c.b, c.a);
  GLuint tex = 0;
  if (m && m->mainTexture) tex = m_textures.Get(m->mainTexture);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, tex ? tex : m_white);
  glUniform1i(m_locHasTex, tex ? 1 : 0);
  Vector2 scale = m ? m->mainTextureScale : Vector2(1, 1), offset = m ? m->mainTextureOffset : Vector2(0, 0);
  glUniform4f(m_locUvST, scale.x, scale.y, offset.x, offset.y);
  glUniformMatrix4fv(m_locModel, 1, GL_FALSE, &item.model.m00);
  Matrix4x4 normal = item.model.inverse().transpose();
  glUniformMatrix4fv(m_locNormal, 1, GL_FALSE, &normal.m00);
  glBindVertexArray(item.mesh->vao);
  glDrawElements(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
  stats.drawCalls++;
  stats.triangles += item.mesh->indexCount / 3;
}

void ScenePass::DrawDynamic(const std::vector<float>& vertices, SceneStats& stats) {
  if (vertices.empty()) return;
  glBindVertexArray(m_dynVao);
  glBindBuffer(GL_ARRAY_BUFFER, m_dynVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / kFloatsPerVertex));
  stats.drawCalls++;
  stats.triangles += static_cast<int>(vertices.size() / kFloatsPerVertex / 3);
}

SceneStats ScenePass::Draw(Runtime& runtime, int width, int height) {
  SceneStats stats;
  Camera* camera = Camera::main();
  std::vector<Camera*> all = Camera::allCameras();
  if (!camera && !all.empty()) camera = all.front();
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  Color sky = camera ? camera->backgroundColor : Color(0.1f, 0.12f, 0.16f, 1);
  glClearColor(sky.r, sky.g, sky.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!camera) return stats;
  DrawView(runtime, *camera, width, height, stats);

  // Cameras in front of the main one draw over their part of the screen, lowest depth first.
  std::vector<Camera*> overlays;
  for (Camera* other : all)
    if (other != camera && other->depth > camera->depth) overlays.push_back(other);
  std::stable_sort(overlays.begin(), overlays.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  for (Camera* overlay : overlays) {
    const Rect r = overlay->rect;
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
  glViewport(0, 0, width, height);
  if (++m_frame % 300 == 0) SweepMeshes();
  return stats;
}

void ScenePass::DrawView(Runtime& runtime, Camera& camera, int width, int height, SceneStats& stats) {
  const Rect r = camera.rect;
  glViewport(static_cast<GLint>(r.x * width), static_cast<GLint>(r.y * height), static_cast<GLsizei>(r.width * width),
             static_cast<GLsizei>(r.height * height));
  View view{&camera, camera.projectionMatrix() * camera.worldToCameraMatrix(), camera.transform()->position(),
            camera.transform()->right(), camera.transform()->up()};
  BeginView(runtime, view, camera.backgroundColor);

  m_opaque.clear();
  m_transparent.clear();
  m_lines.clear();
  Collect(runtime, view, m_opaque, m_transparent, m_lines);
  DrawMeshes(m_opaque, m_transparent, stats);
  // Lines and particles: unlit, double-sided, built facing the camera.
  glDisable(GL_CULL_FACE);
  glUniform1i(m_locUnlit, 1);
  glUniform4f(m_locUvST, 1, 1, 0, 0);
  const Matrix4x4 identity = Matrix4x4::identity;
  glUniformMatrix4fv(m_locModel, 1, GL_FALSE, &identity.m00);
  glUniformMatrix4fv(m_locNormal, 1, GL_FALSE, &identity.m00);
  DrawLines(m_lines, view, stats);
  DrawParticles(runtime, view, stats);

  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
}

void ScenePass::BeginView(Runtime& runtime, const View& view, const Color& sky) {
  glUseProgram(m_program);
  glUniformMatrix4fv(m_locViewProj, 1, GL_FALSE, &view.viewProj.m00);
  glUniform1i(m_locTex, 0);
  glUniform3f(m_locCamPos, view.position.x, view.position.y, view.position.z);
  // Distance haze into the sky colour over the last part of the view.
  glUniform2f(m_locFog, view.camera->farClipPlane * 0.6f, view.camera->farClipPlane);
  glUniform3f(m_locFogColor, sky.r, sky.g, sky.b);
  glUniform1i(m_locUnlit, 0);
  SetLights(runtime);
}

void ScenePass::Collect(Runtime& runtime, const View& view, std::vector<DrawItem>& opaque,
                        std::vector<DrawItem>& transparent, std::vector<LineRenderer*>& lines) {
  const Camera& camera = *view.camera;
  auto shown = [&](const Renderer* renderer) {
    int layer = renderer->sceneObject()->layer();
    if (!renderer->isActiveAndEnabled() || !((camera.cullingMask >> layer) & 1)) return false;
    Bounds b = renderer->bounds();
    return camera.WithinCullDistance(b.center, layer) && Visible(view.viewProj, b);
  };
  for (Renderer* renderer : runtime.scene().FindObjectsOfType<Renderer>()) {
    if (auto* line = dynamic_cast<LineRenderer*>(renderer)) {
      if (shown(line)) lines.push_back(line);
      continue;
    }
    MeshPtr mesh;
    if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(renderer)) mesh = skinned->sharedMesh;
    else if (dynamic_cast<MeshRenderer*>(renderer)) {
      if (auto* filter = renderer->GetComponent<MeshFilter>()) mesh = filter->sharedMesh;
    }
    if (!mesh || mesh->triangles().empty() || renderer->shadowCastingMode == ShadowCastingMode::ShadowsOnly ||
        !shown(renderer))
      continue;
    GpuMesh* gpu = Upload(mesh);
    const Matrix4x4& model = renderer->transform()->localToWorldMatrix();
    float distance = (model.GetPosition() - view.position).sqrMagnitude();
    if (renderer->sharedMaterials.empty()) {
      opaque.push_back({gpu, model, nullptr, distance});
      continue;
    }
    for (const MaterialPtr& material : renderer->sharedMaterials) {
      DrawItem item{gpu, model, material.get(), distance};
      (Transparent(material.get()) ? transparent : opaque).push_back(item);
    }
  }
}

void ScenePass::DrawMeshes(std::vector<DrawItem>& opaque, std::vector<DrawItem>& transparent,
                           SceneStats& stats) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Triangles wind clockwise seen from the front.
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  // Nearest first, so the depth test spares the software rasteriser the hidden pixels.
  std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) { return a.distance < b.distance; });
  for (const DrawItem& item : opaque) DrawMesh(item, stats);

  // See-through surfaces last, farthest first, without writing depth.
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  std::sort(transparent.begin(), transparent.end(), [](const DrawItem& a, const DrawItem& b) {
    int qa = a.material->renderQueue, qb = b.material->renderQueue;
    return qa != qb ? qa < qb : a.distance > b.distance;
  });
  for (const DrawItem& item : transparent) DrawMesh(item, stats);
}

void ScenePass::DrawLines(const std::vector<LineRenderer*>& lines, const View& view, SceneStats& stats) {
  std::vector<float>& strip = m_vertices;
  for (LineRenderer* line : lines) {
    std::vector<Vector3> points = line->WorldPositions();
    if (line->loop && points.size() > 2) points.push_back(points.front());
    if (points.size() < 2) continue;
    strip.clear();
    const float n = static_cast<float>(points.size() - 1);
    const Material* m = line->sharedMaterial().get();
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      float t0 = static_cast<float>(i) / n, t1 = static_cast<float>(i + 1) / n;
      Vector3 a = points[i], b = points[i + 1];
      Vector3 side = Vector3::Cross(b - a, view.position - a).normalized();
      float w0 = (line->startWidth + (line->endWidth - line->startWidth) * t0) * 0.5f;
      float w1 = (line->startWidth + (line->endWidth - line->startWidth) * t1) * 0.5f;
      Color c0 = Color::Lerp(line->startColor, line->endColor, t0), c1 = Color::Lerp(line->startColor, line->endColor, t1);
      if (m) {
        c0 = c0 * m->color;
        c1 = c1 * m->color;
      }
      Vector3 p0 = a - side * w0, p1 = a + side * w0, p2 = b + side * w1, p3 = b - side * w1;
      PushVertex(strip, p0, {0, 0}, c0);
      PushVertex(strip, p1, {0, 1}, c0);
      PushVertex(strip, p2, {1, 1}, c1);
      PushVertex(strip, p0, {0, 0}, c0);
      PushVertex(strip, p2, {1, 1}, c1);
      PushVertex(strip, p3, {1, 0}, c1);
    }
    glUniform4f(m_locColor, 1, 1, 1, 1);
    glUniform1i(m_locHasTex, 0);
    glBindTexture(GL_TEXTURE_2D, m_white);
    DrawDynamic(strip, stats);
  }
}

void ScenePass::DrawParticles(Runtime& runtime, const View& view, SceneStats& stats) {
  std::vector<float>& quads = m_vertices;
  for (ParticleSystem* system : runtime.scene().FindObjectsOfType<ParticleSystem>()) {
    if (!system->isActiveAndEnabled() || system->particles().empty()) continue;
    int layer = system->sceneObject()->layer();
    if (!((view.camera->cullingMask >> layer) & 1)) continue;
    quads.clear();
    for (const Particle& p : system->particles()) {
      if (!view.camera->WithinCullDistance(p.position, layer)) continue;
      float h = p.startSize * 0.5f;
      float rad = p.rotation * 3.14159265f / 180.0f;
      Vector3 right = view.right * std::cos(rad) + view.up * std::sin(rad);
      Vector3 up = view.up * std::cos(rad) - view.right * std::sin(rad);
      Color c(p.startColor.r / 255.0f, p.startColor.g / 255.0f, p.startColor.b / 255.0f, p.startColor.a / 255.0f);
      Vector3 q0 = p.position - right * h - up * h, q1 = p.position - right * h + up * h;
      Vector3 q2 = p.position + right * h + up * h, q3 = p.position + right * h - up * h;
      PushVertex(quads, q0, {0, 0}, c);
      PushVertex(quads, q1, {0, 1}, c);
      PushVertex(quads, q2, {1, 1}, c);
      PushVertex(quads, q0, {0, 0}, c);
      PushVertex(quads, q2, {1, 1}, c);
      PushVertex(quads, q3, {1, 0}, c);
    }
    const Material* m = system->material.get();
    Color tint = m ? m->color : Color::white;
    glUniform4f(m_locColor, tint.r, tint.g, tint.b, tint.a);
    GLuint tex = m && m->mainTexture ? m_textures.Get(m->mainTexture) : m_particleTexture;
    glUniform1i(m_locHasTex, 1);
    glBindTexture(GL_TEXTURE_2D, tex);
    DrawDynamic(quads, stats);
  }
}

}  // namespace engine::gl
