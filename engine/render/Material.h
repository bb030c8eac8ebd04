#pragma once
// How a surface is drawn: a shader name, the main colour and texture with its offset and scale,
// and named extra properties. A shared asset (held by shared_ptr); renderers hand out a copy of
// their own from material() so that one object's change does not reach the others.

#include <map>
#include <memory>
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/render/Texture2D.h"

namespace engine {

class Material {
 public:
  explicit Material(std::string shaderName = "Standard");

  std::string name;
  std::string shader;
  Color color = Color::white;                // "_Color"
  Texture2DPtr mainTexture;                  // "_MainTex"
  Vector2 mainTextureOffset = Vector2::zero; // in texture widths
  Vector2 mainTextureScale = Vector2::one;
  int renderQueue = 2000;                    // drawn in increasing order; 3000 and up is transparent

  /// Sets only the alpha of `color`.
  void SetAlpha(float alpha) { color.a = alpha; }

  // Named properties; "_Color", "_MainTex" and their offset/scale map to the fields above.
  void SetColor(const std::string& property, Color value);
  Color GetColor(const std::string& property) const;
  void SetFloat(const std::string& property, float value);
  float GetFloat(const std::string& property) const;
  bool HasProperty(const std::string& property) const;
  void SetTexture(const std::string& property, Texture2DPtr texture);
  Texture2DPtr GetTexture(const std::string& property) const;
  void SetTextureOffset(const std::string& property, Vector2 offset);
  Vector2 GetTextureOffset(const std::string& property) const;

  /// A copy named after this one plus " (Instance)".
  std::shared_ptr<Material> Instance() const;

 private:
  std::map<std::string, Color> m_colors;
  std::map<std::string, float> m_floats;
  std::map<std::string, Texture2DPtr> m_textures;
  std::map<std::string, Vector2> m_offsets;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine
