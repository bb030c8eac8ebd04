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
  UISprite(const UISprite& other) = default;

  const std::shared_ptr<UIAtlas>& atlas() const { return m_atlas; }
  void SetAtlas(std::shared_ptr<UIAtlas> atlas) { m_atlas = std::move(atlas); }
  const std::string& spriteName() const { return m_spriteName; }
  void SetSpriteName(std::string name) { m_spriteName = std::move(name); }
  /// The atlas entry of the current name, or null.
  const UISpriteData* GetAtlasSprite() const;

  Type type = Type::Simple;

  /// Size of the sprite's pixels.
  void MakePixelPerfect() override;
  void FillDrawItem(UIDrawItem& item) const override;

 private:
  std::shared_ptr<UIAtlas> m_atlas;
  std::string m_spriteName;
};

}  // namespace engine
