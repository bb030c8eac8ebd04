/*
 * Keeps a material's named properties, sending "_Color" and "_MainTex" to the public fields and
 * the rest to one map per value type. Setters and getters make the same choice, so a value set by
 * name is also seen through the field and the reverse. Reading a name that was never set gives a
 * neutral value and adds no entry.
 */
#include "engine/render/Material.h"

namespace engine {

namespace {
constexpr const char* kColor = "_Color";
constexpr const char* kMainTex = "_MainTex";
}  // namespace

Material::Material(std::string shaderName) : shader(std::move(shaderName)) {}

void Material::SetColor(const std::string& property, Color value) {
  if (property == kColor) color = value;
  else m_colors[property] = value;
}

Color Material::GetColor(const std::string& property) const {
  if (property == kColor) return color;
  auto it = m_colors.find(property);
  // Unset colours read as clear, not as the white that the main colour starts with.
  return it == m_colors.end() ? Color::clear : it->second;
}

void Material::SetFloat(const std::string& property, float value) { m_floats[property] = value; }

float Material::GetFloat(const std::string& property) const {
  auto it = m_floats.find(property);
  return it == m_floats.end() ? 0.0f : it->second;
}

bool Material::HasProperty(const std::string& property) const {
  // The two built-in names count as present even while mainTexture is null.
  return property == kColor || property == kMainTex || m_colors.count(property) ||
         m_floats.count(property) || m_textures.count(property);
}

void Material::SetTexture(const std::string& property, Texture2DPtr texture) {
  if (property == kMainTex) mainTexture = std::move(texture);
  else m_textures[property] = std::move(texture);
}

Texture2DPtr Material::GetTexture(const std::string& property) const {
  if (property == kMainTex) return mainTexture;
  auto it = m_textures.find(property);
  return it == m_textures.end() ? nullptr : it->second;
}

void Material::SetTextureOffset(const std::string& property, Vector2 offset) {
  if (property == kMainTex) mainTextureOffset = offset;
  else m_offsets[property] = offset;
}

Vector2 Material::GetTextureOffset(const std::string& property) const {
  if (property == kMainTex) return mainTextureOffset;
  auto it = m_offsets.find(property);
  return it == m_offsets.end() ? Vector2::zero : it->second;
}

std::shared_ptr<Material> Material::Instance() const {
  // The property maps are duplicated, but textures are held by shared pointer, so both materials
  // still use the same texture objects.
  auto copy = std::make_shared<Material>(*this);
  copy->name = name + " (Instance)";
  return copy;
}

}  // namespace engine
