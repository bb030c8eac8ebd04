#include "engine/ui/UISprite.h"

namespace engine {

const UISpriteData* UISprite::GetAtlasSprite() const {
  return m_atlas ? m_atlas->GetSprite(m_spriteName) : nullptr;
}

void UISprite::MakePixelPerfect() {
  if (const UISpriteData* s = GetAtlasSprite()) SetDimensions(s->width, s->height);
}

void UISprite::FillDrawItem(UIDrawItem& item) const {
  item.kind = UIDrawKind::Sprite;
  item.atlas = m_atlas.get();
  item.sprite = GetAtlasSprite();
  item.spriteName = &m_spriteName;
  item.sliced = type == Type::Sliced;
}

}  // namespace engine
