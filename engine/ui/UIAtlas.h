#pragma once
// UIAtlas: one texture holding many sprites, each found by name. Sprites carry their pixel rect
// in the texture and the borders used by sliced drawing. Atlases are shared data, held by
// shared_ptr from the sprites that draw from them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Texture2D;

struct UISpriteData {
  std::string name;
  int x = 0;       ///< left edge in the texture, pixels
  int y = 0;       ///< top edge in the texture, pixels
  int width = 0;   ///< pixels
  int height = 0;  ///< pixels
  int borderLeft = 0;
  int borderRight = 0;
  int borderTop = 0;
  int borderBottom = 0;
};

class UIAtlas {
 public:
  explicit UIAtlas(std::string name = {}) : m_name(std::move(name)) {}

  const std::string& name() const { return m_name; }
  /// The texture the renderer samples; may be null in headless runs.
  std::shared_ptr<Texture2D> texture;

  /// Adds or replaces the sprite of that name.
  void AddSprite(UISpriteData sprite);
  /// The sprite of that name, or null.
  const UISpriteData* GetSprite(std::string_view name) const;
  bool HasSprite(std::string_view name) const { return GetSprite(name) != nullptr; }
  /// Names in the order they were added.
  std::vector<std::string> GetListOfSprites() const;
  int spriteCount() const { return static_cast<int>(m_sprites.size()); }
  /// Grows with every AddSprite, so users may cache lookups.
  std::uint64_t version() const { return m_version; }

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::string m_name;
  std::vector<UISpriteData> m_sprites;
  std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> m_index;
  std::uint64_t m_version = 0;
};

}  // namespace engine
