/*
 * Stores sprites in a vector in first-added order and finds them through a name index that holds
 * positions, which stay valid when the vector grows.
 */
#include "engine/ui/UIAtlas.h"

namespace engine {

void UIAtlas::AddSprite(UISpriteData sprite) {
  ++m_version;
  auto it = m_index.find(sprite.name);
  if (it != m_index.end()) {
    m_sprites[it->second] = std::move(sprite);
    return;
  }
  m_index.emplace(sprite.name, m_sprites.size());
  // Growth may move the stored sprites, so pointers from GetSprite must be looked up again once
  // the version changes.
  m_sprites.push_back(std::move(sprite));
}

const UISpriteData* UIAtlas::GetSprite(std::string_view name) const {
  auto it = m_index.find(name);
  return it == m_index.end() ? nullptr : &m_sprites[it->second];
}

std::vector<std::string> UIAtlas::GetListOfSprites() const {
  std::vector<std::string> names;
  names.reserve(m_sprites.size());
  for (const auto& s : m_sprites) names.push_back(s.name);
  return names;
}

}  // namespace engine
