#pragma once
// UIPanel: a layer of widgets. Its depth orders whole panels (higher in front), its alpha
// multiplies into every widget under it, and with clipping on only its clip region shows and
// receives pointer events. Anchors on a panel move and size its clip region.

#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"
#include "engine/ui/UIRect.h"

namespace engine {

class UIPanel : public UIRect {
  ENGINE_COMPONENT(UIPanel)

 public:
  enum class Clipping { None, SoftClip, ConstrainButDontClip };

  UIPanel() = default;
  UIPanel(const UIPanel& other);

  float alpha() const override { return m_alpha; }
  /// Limited to [0, 1].
  void SetAlpha(float value) override;
  int depth() const { return m_depth; }
  void SetDepth(int value) { m_depth = value; }

  Clipping clipping = Clipping::None;
  /// Clip region in the panel's own space: centre x, centre y, width, height.
  Vector4 baseClipRegion{0, 0, 300, 200};
  /// Fade width of the clip edges.
  Vector2 clipSoftness{4, 4};
  /// Scroll offset of the clip region (added to its centre).
  Vector2 clipOffset;

  bool hasClipping() const { return clipping == Clipping::SoftClip; }
  /// The clip region size when the panel clips or is anchored, else the size of the UI root's
  /// virtual screen.
  float width() const;
  float height() const;
  /// The clip region (or the whole screen) as world corners.
  std::array<Vector3, 4> worldCorners() const override;

 protected:
  const Transform* AnchorSpace() const override { return transform(); }
  void ApplyAnchorSides(const UISides& sides, bool horizontal, bool vertical) override;
  UISides CurrentSides() const override;
  void RegisterWithRoot(UIRoot& root) override;
  void UnregisterFromRoot(UIRoot& root) override;

 private:
  bool usesRegion() const;

  float m_alpha = 1.0f;
  int m_depth = 0;
};

}  // namespace engine
