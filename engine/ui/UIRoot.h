#pragma once
// UIRoot: the top of a widget tree. It maps screen pixels to the virtual screen (1280 x 720
// units around the centre, y up, scaled so that all of it fits the window: a wider window
// gains room across, a taller one room up and down), routes pointers to the top-most
// widget with an enabled collider, keeps the widgets, panels, colliders and toggles of its
// tree, applies anchors once per frame and builds the draw list for a renderer.
//
// Its own space is the virtual screen: a widget at local (0, 0) under an untransformed root
// sits in the middle of the screen. Its per-frame pass runs in LateUpdate, after the game's
// own LateUpdates (high execution order).
//
// Pointers arrive through PointerDown / PointerMove / PointerUp (and PointerCancel, Scroll)
// in pixels with the origin at the bottom-left of the window. Touches use ids >= 0, the mouse
// uses kMouseId. Events reach UIEventReceiver behaviours on the hit object:
//   down:  OnPress(true)
//   move:  OnDragStart, then OnDrag(delta) once past dragThreshold (the first with the whole
//          movement since the press)
//   up:    OnDragEnd (if dragging), OnPress(false), then OnClick when released over the same
//          object without a drag, then OnDoubleClick when it is the second click on that
//          object within doubleClickTime of real time
//   mouse: OnHover(true/false) as the pointer moves with no button down; Scroll -> OnScroll

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector2.h"
#include "engine/ui/UIDrawList.h"
#include "engine/ui/UIRect.h"

namespace engine {

class UIWidget;
class UIFont;
class UIPanel;
class BoxCollider2D;
class UIToggle;
class UIEventReceiver;

/// One pointer that is down (or the mouse) as the root tracks it.
struct UITouch {
  int id = 0;
  Vector2 pos;          ///< virtual screen
  Vector2 screenPos;    ///< pixels
  Vector2 startPos;     ///< virtual screen, where it went down
  Vector2 delta;        ///< virtual screen, last movement
  Vector2 totalDelta;   ///< virtual screen, since it went down
  Ref<SceneObject> pressed;  ///< object it went down on (null over no collider)
  Ref<SceneObject> current;  ///< object under it now
  bool dragStarted = false;
  double pressTime = 0;  ///< real time
};

class UIRoot : public Behaviour {
  ENGINE_COMPONENT(UIRoot)

 public:
  static constexpr int kDefaultWidth = 1280;
  static constexpr int kDefaultHeight = 720;
  static constexpr int kMouseId = -1;

  UIRoot();
  UIRoot(const UIRoot& other);

  // --- Scaling ------------------------------------------------------------------------------
  int manualWidth = kDefaultWidth;
  int manualHeight = kDefaultHeight;
  /// Which manual size is kept: both (default: the whole manual area stays visible, so screens
  /// laid out in it fit portrait and landscape windows alike), height only, or width only.
  /// Neither: one unit per pixel.
  bool fitWidth = true;
  bool fitHeight = true;

  /// The window size in pixels (1280 x 720 until the program says otherwise).
  void SetScreenSize(int widthPx, int heightPx);
  int screenWidth() const { return m_screenWidth; }
  int screenHeight() const { return m_screenHeight; }
  /// Virtual units per pixel.
  float pixelSizeAdjustment() const;
  /// Size of the virtual screen in units (1280 x 720 for a 16:9 window, taller in portrait).
  Vector2 virtualSize() const;

  /// Pixels (origin bottom-left) to the virtual screen (origin at the centre).
  Vector2 ScreenToVirtual(Vector2 screenPx) const;
  Vector2 VirtualToScreen(Vector2 virtualPos) const;
  /// Viewport point (0..1 across the window, z kept) to the virtual screen.
  Vector3 ViewportToVirtual(Vector3 viewport) const;
  /// A world point seen through `viewProjection` (world to clip space) to the virtual screen;
  /// false when the point is behind the camera.
  bool WorldToVirtual(const Matrix4x4& viewProjection, Vector3 world, Vector2& outVirtual) const;
  /// A virtual-screen point to world space (the root's transform applied).
  Vector3 VirtualToWorld(Vector2 virtualPos) const;
  /// A world point to the virtual screen (the root's transform undone).
  Vector2 WorldToRoot(Vector3 world) const;

  /// The virtual screen as world corners: bottom-left, top-left, top-right, bottom-right.
  std::array<Vector3, 4> worldCorners() const;
  UISides GetSides(const Transform* relativeTo) const;

  // --- Text ---------------------------------------------------------------------------------
  /// Metrics for labels that have no font of their own (null: the built-in fixed advance).
  /// Every label under the root lays out again.
  void SetDefaultFont(std::shared_ptr<const UIFont> font);
  const std::shared_ptr<const UIFont>& defaultFont() const { return m_defaultFont; }

  // --- Pointers -----------------------------------------------------------------------------
  float dragThreshold = 5.0f;     ///< virtual units a press moves before it drags
  float doubleClickTime = 0.35f;  ///< real seconds between the clicks of a double click

  void PointerDown(int id, Vector2 screenPx);
  void PointerMove(int id, Vector2 screenPx);
  void PointerUp(int id, Vector2 screenPx);
  /// Ends a pointer without a click (focus lost, touch cancelled).
  void PointerCancel(int id);
  void Scroll(float delta, Vector2 screenPx);

  /// The top-most object with an enabled collider at a virtual-screen point, or null. Objects
  /// whose widget is fully transparent, or that are scaled to nothing, are passed over.
  SceneObject* Raycast(Vector2 virtualPos) const;
  /// The pointer whose event is being delivered, or null outside event delivery.
  const UITouch* currentTouch() const { return m_hasCurrent ? &m_current : nullptr; }
  /// Pointers that are down now.
  const std::vector<UITouch>& touches() const { return m_touches; }
  /// The object under the mouse.
  SceneObject* hoveredObject() const { return m_hovered.get(); }

  // --- Pass and drawing ---------------------------------------------------------------------
  /// Applies pending anchors and lays out changed labels. Runs in LateUpdate; a renderer or
  /// test may run it again.
  void UpdatePass();
  /// Counts UI passes; anchors updated every pass compare against it.
  std::int64_t pass() const { return m_pass; }
  /// Visible widgets back to front (items with a final alpha of 0 are left out).
  void BuildDrawList(UIDrawList& out) const;

  // --- Registry (widgets call these when enabled and disabled) ------------------------------
  void AddWidget(UIWidget* w);
  void RemoveWidget(UIWidget* w);
  void AddPanel(UIPanel* p);
  void RemovePanel(UIPanel* p);
  void AddCollider(BoxCollider2D* c);
  void RemoveCollider(BoxCollider2D* c);
  void AddToggle(UIToggle* t);
  void RemoveToggle(UIToggle* t);
  const std::vector<UIWidget*>& widgets() const { return m_widgets; }
  const std::vector<UIToggle*>& toggles() const { return m_toggles; }
  /// The toggle of `group` that is on, or null.
  UIToggle* GetActiveToggle(int group) const;

  /// The root above `object` (or on it), or null.
  static UIRoot* Find(const SceneObject* object);

 protected:
  void LateUpdate() override;
  void OnDisable() override;

 private:
  UITouch* FindTouch(int id);
  template <class F>
  void Notify(SceneObject* target, const UITouch* touch, F&& call);
  void UpdateHover(Vector2 virtualPos);
  void ReleaseTouch(std::size_t index, bool allowClick);

  // Runtime state
  int m_screenWidth = kDefaultWidth;
  int m_screenHeight = kDefaultHeight;
  std::int64_t m_pass = 0;
  std::vector<UIWidget*> m_widgets;     // entries leave in OnDisable, so none dangles
  std::vector<UIPanel*> m_panels;
  std::vector<BoxCollider2D*> m_colliders;
  std::vector<UIToggle*> m_toggles;
  std::vector<UITouch> m_touches;
  UITouch m_current;
  bool m_hasCurrent = false;
  std::shared_ptr<const UIFont> m_defaultFont;
  Ref<SceneObject> m_hovered;
  Ref<SceneObject> m_lastClicked;
  double m_lastClickTime = -1e9;
};

}  // namespace engine
