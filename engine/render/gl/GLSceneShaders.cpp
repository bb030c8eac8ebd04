/*
 * Builds the GLSL for a scene draw from its key and keeps each linked result for later draws. The
 * key turns into one block of #defines put before both stages, so what the vertex stage writes and
 * what the fragment stage reads stay in step; the fragment source gets one generated snippet per
 * light between a fixed head and tail. Get compiles only on a miss and stores the uniform
 * locations beside the program. Attribute locations 0 to 3 tie the vertex source to
 * SetupSceneLayout, so the two have to change together.
 */
#include "engine/render/gl/GLSceneShaders.h"

#include "engine/core/Log.h"

namespace engine::gl {
namespace {

const char* kVertexBody = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uModel;
#ifdef LIT
uniform mat4 uNormal;
out vec3 vNormal;
#endif
#ifdef TEXTURED
uniform vec4 uUvST;
out vec2 vUv;
#endif
#ifdef WORLD
out vec3 vWorld;
#endif
out vec4 vColor;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
#ifdef WORLD
  vWorld = world.xyz;
#endif
#ifdef LIT
  vNormal = mat3(uNormal) * aNormal;
#endif
#ifdef TEXTURED
  vUv = aUv * uUvST.xy + uUvST.zw;
#endif
  vColor = aColor;
  gl_Position = uViewProj * world;
})";

// Ends inside an open LIT block: the light terms are appended there and the tail closes it, so
// neither half compiles alone. The arrays have eight places, so a key may name at most eight
// lights.
const char* kFragmentHead = R"(
#ifdef LIT
in vec3 vNormal;
uniform vec3 uAmbient;
uniform vec4 uLightPos[8];    // w = 0: xyz is the direction the light shines; w = 1: a point or spot light
uniform vec4 uLightColor[8];  // rgb x intensity, a = range
uniform vec4 uLightSpot[8];   // spot lights: xyz the direction it shines, w the cosine of half its cone
#endif
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTex;
#endif
#ifdef WORLD
in vec3 vWorld;
#endif
#ifdef FOG
uniform vec3 uCamPos;
uniform vec2 uFog;            // start, end (m)
uniform vec3 uFogColor;
#endif
in vec4 vColor;
uniform vec4 uColor;
out vec4 outColor;
void main() {
  vec4 base = uColor * vColor;
#ifdef TEXTURED
  base *= texture(uTex, vUv);
#endif
  vec3 lit = base.rgb;
#ifdef LIT
  vec3 n = normalize(vNormal);
  vec3 light = uAmbient;
)";

// Alpha is left out of both lighting and haze. The cutoff lies below 1/255 (about 0.0039), so with
// the other factors at 1 an 8-bit alpha of 0 is discarded and one of 1 is kept.
const char* kFragmentTail = R"(
  lit = base.rgb * light;
#endif
#ifdef FOG
  float f = clamp((length(vWorld - uCamPos) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  lit = mix(lit, uFogColor, f);
#endif
#ifdef CUTOUT
  if (base.a <= 0.003) discard;
#endif
  outColor = vec4(lit, base.a);
})";

// Directional lights need no surface position: "DD" without fog does without the varying, "DP"
// needs it.
bool NeedsWorld(const SceneShaderKey& key) {
  return key.fog || key.lights.find_first_of("PS") != std::string::npos;
}

std::string Defines(const SceneShaderKey& key) {
  // GLSL wants #version ahead of everything but blanks and comments, so this block has to come
  // first in both sources.
  std::string s = "#version 330 core\n";
  if (!key.lights.empty()) s += "#define LIT\n";
  if (key.textured) s += "#define TEXTURED\n";
  if (key.cutout) s += "#define CUTOUT\n";
  if (key.fog) s += "#define FOG\n";
  if (NeedsWorld(key)) s += "#define WORLD\n";
  return s;
}

// One light's term, the same arithmetic as a loop over all kinds would do for it.
std::string LightTerm(char kind, int i) {
  const std::string at = "[" + std::to_string(i) + "]";
  // For this kind uLightPos holds the way the light shines, so it is negated to point back towards
  // the light.
  if (kind == 'D') return "  light += uLightColor" + at + ".rgb * max(dot(n, -uLightPos" + at + ".xyz), 0.0);\n";
  std::string s = "  {\n    vec3 d = uLightPos" + at + ".xyz - vWorld;\n    float dist = length(d);\n";
  s += "    vec3 l = d / max(dist, 0.0001);\n";
  s += "    float fall = clamp(1.0 - dist / max(uLightColor" + at + ".a, 0.001), 0.0, 1.0);\n";
  if (kind == 'S') {
    const std::string spot = "uLightSpot" + at;
    // With a half-cone cosine of 0.8 the inner edge is mix(0.8, 1, 0.2) = 0.84: no light below
    // 0.8, full light from 0.84 up.
    s += "    fall *= smoothstep(" + spot + ".w, mix(" + spot + ".w, 1.0, 0.2), dot(-l, " + spot + ".xyz));\n";
  }
  // The falloff is squared: 5 m from a light of range 10, fall is 0.5 and a quarter of the light
  // arrives.
  s += "    light += uLightColor" + at + ".rgb * max(dot(n, l), 0.0) * fall * fall;\n  }\n";
  return s;
}

}  // namespace

// A vertex takes 48 bytes, with the attributes at bytes 0, 12, 24 and 32. Each pointer call
// records the array buffer bound at that moment, so the vertex array and its buffer must both be
// bound before this.
void SetupSceneLayout() {
  const GLsizei stride = kSceneFloatsPerVertex * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(8 * sizeof(float)));
}

std::string SceneShaders::VertexSource(const SceneShaderKey& key) { return Defines(key) + kVertexBody; }

std::string SceneShaders::FragmentSource(const SceneShaderKey& key) {
  std::string s = Defines(key) + kFragmentHead;
  for (std::size_t i = 0; i < key.lights.size(); ++i) s += LightTerm(key.lights[i], static_cast<int>(i));
  return s + kFragmentTail;
}

SceneShaders::~SceneShaders() {
  for (auto& [_, p] : m_programs)
    if (p->id) glDeleteProgram(p->id);
}

SceneProgram* SceneShaders::Get(const SceneShaderKey& key) {
  auto it = m_programs.find(key);
  if (it != m_programs.end()) return it->second->id ? it->second.get() : nullptr;
  auto program = std::make_unique<SceneProgram>();
  program->id = BuildProgram(VertexSource(key).c_str(), FragmentSource(key).c_str(), m_error);
  if (GLuint id = program->id) {
    auto loc = [&](const char* name) { return glGetUniformLocation(id, name); };
    program->viewProj = loc("uViewProj");
    program->model = loc("uModel");
    program->normal = loc("uNormal");
    program->color = loc("uColor");
    program->uvST = loc("uUvST");
    program->ambient = loc("uAmbient");
    program->lightPos = loc("uLightPos");
    program->lightColor = loc("uLightColor");
    program->lightSpot = loc("uLightSpot");
    program->tex = loc("uTex");
    program->camPos = loc("uCamPos");
    program->fog = loc("uFog");
    program->fogColor = loc("uFogColor");
  }
  // A program that failed stays in the map as a null one, so it is not built again every draw;
  // what it would have drawn is skipped.
  SceneProgram* out = program->id ? program.get() : nullptr;
  if (!out) Log::Error("render", "a scene program did not build: " + m_error);
  // Only the owning pointer moves, not the program, so `out` stays valid here and as the map
  // grows.
  m_programs.emplace(key, std::move(program));
  return out;
}

}  // namespace engine::gl
