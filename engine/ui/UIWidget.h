#pragma once
// UIWidget: a rectangle of the widget kit that draws something: a size in virtual-screen units
// around its pivot, a colour and alpha, a depth that orders it within its panel, and the
// anchors of UIRect. The plain widget draws nothing itself (containers, hit areas); sprites,
// textures and labels derive from it. A widget belongs to the nearest panel above it.

#include <array>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"
#include "engine/ui/UIDrawList.h"
#include "engine/ui/UIRect.h"

namespace engine {

class UIPanel;

class UIWidget : public UIRect {
  ENGINE_COMPONENT(UIWidget)

 public:
  enum class Pivot { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
  /// Which side of the size follows the other through aspectRatio.
  enum class AspectRatioSource { Free, BasedOnWidth, BasedOnHeight };

  UIWidget() = default;
  UIWidget(const UIWidget& other);

  // --- Appearance ---------------------------------------------------------------------------
  const Color& color() const { return m_color; }
  void SetColor(const Color& c) { m_color = c; }
  float alpha() const override { return m_color.a; }
  void SetAlpha(float value) override { m_color.a = value; }
  /// Drawing order inside the panel; higher is in front.
  int depth() const { return m_depth; }
  void SetDepth(int value) { m_depth = value; }
  /// A multiplier on the drawn colour that leaves color() alone, so state shown by the kit
  /// (a button under the mouse or held) and colours set by the game do not overwrite each
  /// other. White (no change) until something sets it.
  const Color& stateTint() const { return m_stateTint; }
  void SetStateTint(const Color& tint) { m_stateTint = tint; }
  /// Part of the widget drawn, as fractions (x0, y0, x1, y1) of its rect; (0, 0, 1, 1) whole.
  const Vector4& drawRegion() const { return m_drawRegion; }
  void SetDrawRegion(const Vector4& region) { m_drawRegion = region; }

  // --- Size and pivot (virtual-screen units) ------------------------------------------------
  int width() const {
    EnsureSize();
    return m_width;
  }
  int height() const {
    EnsureSize();
    return m_height;
  }
  void SetWidth(int w) { SetDimensions(w, m_height); }
  void SetHeight(int h) { SetDimensions(m_width, h); }
  /// Negative sizes become 0; a kept aspect ratio derives one side from the other.
  void SetDimensions(int w, int h);
  AspectRatioSource keepAspectRatio = AspectRatioSource::Free;
  /// Width / height kept unless keepAspectRatio is Free.
  float aspectRatio = 1.0f;
  Vector2 localSize() const { return {static_cast<float>(m_width), static_cast<float>(m_height)}; }
  Pivot pivot() const { return m_pivot; }
  /// Changes the pivot; the widget stays where it is on the screen.
  void SetPivot(Pivot p);
  /// The pivot as fractions: (0, 0) bottom-left, (1, 1) top-right.
  Vector2 pivotOffset() const { return PivotOffset(m_pivot); }
  static Vector2 PivotOffset(Pivot p);

  /// Corners in the widget's own space: bottom-left, top-left, top-right, bottom-right.
  std::array<Vector3, 4> localCorners() const;
  std::array<Vector3, 4> worldCorners() const override;
  Vector3 localCenter() const;

  // --- Belonging ----------------------------------------------------------------------------
  /// The nearest panel on this object or above it, or null.
  UIPanel* panel() const;
  /// Sets the size to the natural size of what it shows (sprite or texture pixels, label text).
  virtual void MakePixelPerfect() {}

  /// Asks for whatever the widget derives from its settings to be redone (labels lay out again).
  virtual void MarkAsChanged() {}
  /// Per-frame work of the root's pass after anchoring (labels lay out changed text).
  virtual void OnUIPass() {}
  /// Fills the kind-specific part of a draw item (geometry and colour are set by the root).
  virtual void FillDrawItem(UIDrawItem& item) const;

 protected:
  const Transform* AnchorSpace() const override { return transform()->parent(); }
  void ApplyAnchorSides(const UISides& sides, bool horizontal, bool vertical) override;
  UISides CurrentSides() const override;
  void RegisterWithRoot(UIRoot& root) override;
  void UnregisterFromRoot(UIRoot& root) override;
  bool SameObjectPanelIsParent() const override { return true; }
  /// Called after the width or height changed.
  virtual void OnResize() {}
  /// Brings a size that follows content up to date before it is read (labels that resize).
  virtual void EnsureSize() const {}

 private:
  Color m_color = Color::white;
  int m_depth = 0;
  int m_width = 100;
  int m_height = 100;
  Pivot m_pivot = Pivot::Center;
  Vector4 m_drawRegion{0, 0, 1, 1};

  // Runtime state
  Color m_stateTint = Color::white;
  mutable Ref<Behaviour> m_panel;  // a UIPanel
  mutable const Transform* m_panelParent = nullptr;
  mutable bool m_panelResolved = false;
  mutable bool m_panelFound = false;
};

}  // namespace engine
