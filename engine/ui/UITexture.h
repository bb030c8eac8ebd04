#pragma once
// UITexture: a widget that draws a whole texture (or the part given by uvRect). Without a
// texture it draws nothing visible; the renderer skips it.

#include <memory>

#include "engine/math/Rect.h"
#include "engine/ui/UIWidget.h"

namespace engine {

class Texture2D;

class UITexture : public UIWidget {
  ENGINE_COMPONENT(UITexture)

 public:
  UITexture() = default;
  UITexture(const UITexture& other) = default;

  const std::shared_ptr<Texture2D>& mainTexture() const { return m_texture; }
  /// Null removes the picture.
  void SetMainTexture(std::shared_ptr<Texture2D> texture) { m_texture = std::move(texture); }
  /// Part of the texture shown, in texture fractions.
  Rect uvRect{0, 0, 1, 1};

  void FillDrawItem(UIDrawItem& item) const override;

 private:
  std::shared_ptr<Texture2D> m_texture;
};

}  // namespace engine
