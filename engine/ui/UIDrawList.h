#pragma once
// What a renderer needs to draw the widget kit: one item per visible widget, back to front:
// by panel depth, then panel creation order, then widget depth, then widget creation order.
// Geometry is in virtual-screen units (1280 x 720 around the centre, y up); the renderer scales
// it to the window.

#include <array>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"

namespace engine {

class UIWidget;
class UIPanel;
class UIAtlas;
class UILabel;
class UIFont;
class Texture2D;
struct UISpriteData;

enum class UIDrawKind { Widget, Sprite, Texture, Label };

struct UIDrawItem {
  UIDrawKind kind = UIDrawKind::Widget;
  const UIWidget* widget = nullptr;
  const UIPanel* panel = nullptr;          ///< the panel the widget belongs to, or null
  /// Corners in the virtual screen: bottom-left, top-left, top-right, bottom-right.
  std::array<Vector2, 4> corners{};
  /// Widget-local to virtual-screen transform (label runs are laid out in widget-local units).
  Matrix4x4 localToVirtual = Matrix4x4::identity;
  /// Part of the widget to draw, as fractions (x0, y0, x1, y1); progress bars shrink it.
  Vector4 drawRegion{0, 0, 1, 1};
  /// The widget's colour with its final alpha (panels and parents multiplied in).
  Color color = Color::white;
  int panelDepth = 0;
  int depth = 0;
  /// Set when the panel clips: only this virtual-screen rect shows, edges faded over
  /// `clipSoftness` units.
  bool clipped = false;
  Rect clipRect;
  Vector2 clipSoftness;

  // Sprites
  const UIAtlas* atlas = nullptr;
  const UISpriteData* sprite = nullptr;  ///< null when the atlas lacks the name
  const std::string* spriteName = nullptr;
  bool sliced = false;

  // Textures
  const Texture2D* texture = nullptr;
  Rect uvRect{0, 0, 1, 1};

  // Labels: runs come from label->runs().
  const UILabel* label = nullptr;
  const UIFont* font = nullptr;  ///< the metrics the label was laid out with
};

using UIDrawList = std::vector<UIDrawItem>;

}  // namespace engine
