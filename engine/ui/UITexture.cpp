/*
 * Fills a draw item with a non-owning texture pointer and UV rectangle.
 */
#include "engine/ui/UITexture.h"

namespace engine {

void UITexture::FillDrawItem(UIDrawItem& item) const {
  item.kind = UIDrawKind::Texture;
  item.texture = m_texture.get();
  item.uvRect = uvRect;
}

}  // namespace engine
