/*
 * Resolves a sprite name against its atlas and passes the result to a draw item.
 */
#include "engine/ui/UISprite.h"

namespace engine {

const UISpriteData* UISprite::GetAtlasSprite() const {
  if (!m_atlas) return nullptr;
  // The setters null m_cachedAtlas, which forces a new lookup here after a rename.
  if (m_cachedAtlas != m_atlas.get() || m_cachedVersion != m_atlas->version()) {
    m_cachedAtlas = m_atlas.get();
    m_cachedVersion = m_atlas->version();
    m_cachedSprite = m_atlas->GetSprite(m_spriteName);
  }
  return m_cachedSprite;
}

void UISprite::MakePixelPerfect() {
  if (const UISpriteData* s = GetAtlasSprite()) SetDimensions(s->width, s->height);
}

void UISprite::FillDrawItem(UIDrawItem& item) const {
  item.kind = UIDrawKind::Sprite;
  item.atlas = m_atlas.get();
  item.sprite = GetAtlasSprite();
  // Points at the member itself, so the item must not outlive this sprite.
  item.spriteName = &m_spriteName;
  item.sliced = type == Type::Sliced;
}

}  // namespace engine
