#pragma once
// Internal to the GL renderer: the programs of the 3D view, one per combination of what a draw
// needs. On a software rasteriser every instruction of the fragment shader is paid per pixel,
// and a shader that may discard loses the depth test before shading, so each draw gets a
// program with no more than it uses: the scene's lights written out one by one in their order
// (no loop, no branch on the light's kind), a texture fetch only when textured, the distance
// haze only where some of the draw lies in it, the discard of clear pixels only where a pixel
// can be clear. Each program computes exactly what the full one would for that draw.

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "engine/render/gl/GLCommon.h"

namespace engine::gl {

/// Floats per vertex in the scene's buffers: position, normal, uv, colour (the attribute
/// locations 0 to 3 of every scene program).
inline constexpr int kSceneFloatsPerVertex = 12;
/// Points the bound vertex array's attributes into the bound buffer, laid out as above.
void SetupSceneLayout();

/// What one draw needs of its program.
struct SceneShaderKey {
  /// The lights in scene order, one letter each: 'D' directional, 'P' point, 'S' spot; empty
  /// for an unlit draw.
  std::string lights;
  bool textured = false;
  /// Discards pixels whose alpha is nearly zero.
  bool cutout = false;
  /// Blends into the haze colour with distance.
  bool fog = false;

  friend bool operator<(const SceneShaderKey& a, const SceneShaderKey& b) {
    return std::tie(a.lights, a.textured, a.cutout, a.fog) < std::tie(b.lights, b.textured, b.cutout, b.fog);
  }
};

/// A linked program and where its uniforms are (-1 for those it does not use).
struct SceneProgram {
  GLuint id = 0;
  GLint viewProj = -1, model = -1, normal = -1, color = -1, uvST = -1, ambient = -1, lightPos = -1,
        lightColor = -1, lightSpot = -1, tex = -1, camPos = -1, fog = -1, fogColor = -1;
  /// The frame whose view and lights were last given to it.
  int frame = -1;
};

/// Builds programs on first use and keeps them.
class SceneShaders {
 public:
  SceneShaders() = default;
  SceneShaders(const SceneShaders&) = delete;
  SceneShaders& operator=(const SceneShaders&) = delete;
  ~SceneShaders();

  /// The program for `key`, or null (with error()) when it does not build.
  SceneProgram* Get(const SceneShaderKey& key);
  const std::string& error() const { return m_error; }
  int programs() const { return static_cast<int>(m_programs.size()); }

  static std::string VertexSource(const SceneShaderKey& key);
  static std::string FragmentSource(const SceneShaderKey& key);

 private:
  std::map<SceneShaderKey, std::unique_ptr<SceneProgram>> m_programs;
  std::string m_error;
};

}  // namespace engine::gl
