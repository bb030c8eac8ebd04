#pragma once
// UISprite: a widget that draws one sprite of an atlas, found by name. A name the atlas lacks
// is kept (the draw item then has no sprite data) so that art can arrive later.

#include <memory>
#include <string>

#include "engine/ui/UIAtlas.h"
#include "engine/ui/UIWidget.h"

namespace engine {

class UISprite : public UIWidget {
  ENGINE_COMPONENT(UISprite)

 public:
  enum class Type { Simple, Sliced };

  UISprite() = default;
  UISprite(const UISprite& other) : UIWidget(other), type(other.type), m_atlas(other.m_atlas), m_spriteName(other.m_spriteName) {}

  const std::shared_ptr<UIAtlas>& atlas() const { return m_atlas; }
  void SetAtlas(std::shared_ptr<UIAtlas> atlas) {
    m_atlas = std::move(atlas);
    m_cachedAtlas = nullptr;
  }
  const std::string& spriteName() const { return m_spriteName; }
  void SetSpriteName(std::string name) {
    m_spriteName = std::move(name);
    m_cachedAtlas = nullptr;
  }
  /// The atlas entry of the current name, or null.
  const UISpriteData* GetAtlasSprite() const;

  Type type = Type::Simple;

  /// Size of the sprite's pixels.
  void MakePixelPerfect() override;
  void FillDrawItem(UIDrawItem& item) const override;

 private:
  std::shared_ptr<UIAtlas> m_atlas;
  std::string m_spriteName;

  // Runtime state: the last lookup, valid while the atlas and its version stay the same.
  mutable const UIAtlas* m_cachedAtlas = nullptr;
  mutable std::uint64_t m_cachedVersion = 0;
  mutable const UISpriteData* m_cachedSprite = nullptr;
};

}  // namespace engine
