/*
 * Scales the virtual screen to the real one, lays out the registered rects, builds the sorted draw
 * list and routes pointer input to receivers. LateUpdate runs the layout pass, panels before
 * widgets, and BuildDrawList then reads the result. Pointer calls convert pixels to virtual units,
 * find the object hit with Raycast and deliver events through Notify. Pressed pointers live in
 * m_touches, which handlers can change by calling back in, so events carry copies of a touch and
 * pointers into that list are looked up again after a callback.
 */
#include "engine/ui/UIRoot.h"

#include <algorithm>
#include <limits>
#include <tuple>

#include "engine/math/Quaternion.h"

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Vector4.h"
#include "engine/ui/BoxCollider2D.h"
#include "engine/ui/UIEventReceiver.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIToggle.h"
#include "engine/ui/UIWidget.h"

namespace engine {

namespace {

// A value that is not in the list is ignored, so removing twice does nothing.
template <class T>
void EraseValue(std::vector<T*>& list, T* value) {
  auto it = std::find(list.begin(), list.end(), value);
  if (it != list.end()) list.erase(it);
}

template <class T>
void AddOnce(std::vector<T*>& list, T* value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

Vector2 ToVector2(const Vector3& v) { return {v.x, v.y}; }

}  // namespace

// Runs after the game's LateUpdates so that text and sizes set this frame are laid out.
UIRoot::UIRoot() { executionOrder = 10000; }

// Registered rects, colliders, toggles and live pointers stay with the original; the copy starts
// with empty lists and keeps only settings, screen size and font.
UIRoot::UIRoot(const UIRoot& other)
    : Behaviour(other),
      manualWidth(other.manualWidth),
      manualHeight(other.manualHeight),
      fitWidth(other.fitWidth),
      fitHeight(other.fitHeight),
      dragThreshold(other.dragThreshold),
      doubleClickTime(other.doubleClickTime),
      m_screenWidth(other.m_screenWidth),
      m_screenHeight(other.m_screenHeight),
      m_defaultFont(other.m_defaultFont) {}

UIRoot* UIRoot::Find(const SceneObject* object) { return object ? object->GetComponentInParent<UIRoot>() : nullptr; }

// --- Scaling --------------------------------------------------------------------------------

void UIRoot::SetScreenSize(int widthPx, int heightPx) {
  // At least one pixel each way, because pixelSizeAdjustment divides by both sizes.
  m_screenWidth = Mathf::Max(widthPx, 1);
  m_screenHeight = Mathf::Max(heightPx, 1);
}

// Virtual units per pixel. When both axes must fit, the larger ratio wins so the whole manual area
// stays visible: manual 1000x1000 on a 1000x500 screen gives ratios 1 and 2, so the virtual screen
// becomes 2000x1000.
float UIRoot::pixelSizeAdjustment() const {
  const float byWidth = static_cast<float>(manualWidth) / static_cast<float>(m_screenWidth);
  const float byHeight = static_cast<float>(manualHeight) / static_cast<float>(m_screenHeight);
  if (fitWidth && fitHeight) return Mathf::Max(byWidth, byHeight);
  if (fitWidth) return byWidth;
  if (fitHeight) return byHeight;
  return 1.0f;
}

Vector2 UIRoot::virtualSize() const {
  const float adj = pixelSizeAdjustment();
  return {static_cast<float>(m_screenWidth) * adj, static_cast<float>(m_screenHeight) * adj};
}

// Virtual coordinates have their origin at the screen centre, so pixel (0, 0) becomes the
// bottom-left corner of the virtual screen.
Vector2 UIRoot::ScreenToVirtual(Vector2 px) const {
  const float adj = pixelSizeAdjustment();
  return {(px.x - m_screenWidth * 0.5f) * adj, (px.y - m_screenHeight * 0.5f) * adj};
}

Vector2 UIRoot::VirtualToScreen(Vector2 v) const {
  const float adj = pixelSizeAdjustment();
  return {v.x / adj + m_screenWidth * 0.5f, v.y / adj + m_screenHeight * 0.5f};
}

Vector3 UIRoot::ViewportToVirtual(Vector3 viewport) const {
  const Vector2 size = virtualSize();
  return {(viewport.x - 0.5f) * size.x, (viewport.y - 0.5f) * size.y, viewport.z};
}

bool UIRoot::WorldToVirtual(const Matrix4x4& viewProjection, Vector3 world, Vector2& out) const {
  const Vector4 clip = viewProjection * Vector4(world, 1.0f);
  // A point at or behind the camera plane has no usable projection: dividing by a zero or negative
  // w would blow up or mirror it. `out` is left untouched in that case.
  if (clip.w <= 1e-6f) return false;
  // The divide gives -1..1 across the view, and half of that plus 0.5 gives the 0..1 that
  // ViewportToVirtual expects.
  const Vector3 viewport{clip.x / clip.w * 0.5f + 0.5f, clip.y / clip.w * 0.5f + 0.5f, clip.w};
  out = ToVector2(ViewportToVirtual(viewport));
  return true;
}

Vector3 UIRoot::VirtualToWorld(Vector2 v) const { return transform()->TransformPoint(Vector3(v, 0.0f)); }

Vector2 UIRoot::WorldToRoot(Vector3 world) const { return ToVector2(transform()->InverseTransformPoint(world)); }

std::array<Vector3, 4> UIRoot::worldCorners() const {
  const Vector2 h = virtualSize() * 0.5f;
  std::array<Vector3, 4> c{Vector3{-h.x, -h.y, 0}, Vector3{-h.x, h.y, 0}, Vector3{h.x, h.y, 0}, Vector3{h.x, -h.y, 0}};
  const Matrix4x4& m = transform()->localToWorldMatrix();
  for (auto& v : c) v = m.MultiplyPoint3x4(v);
  return c;
}

UISides UIRoot::GetSides(const Transform* relativeTo) const {
  auto c = worldCorners();
  if (relativeTo) {
    const Matrix4x4 toLocal = relativeTo->worldToLocalMatrix();
    for (auto& v : c) v = toLocal.MultiplyPoint3x4(v);
  }
  // Starts from the first corner, then widens to the box around all four, since `relativeTo` may
  // be rotated against the root.
  UISides s{c[0].x, c[0].x, c[0].y, c[0].y};
  for (const auto& v : c) {
    s.left = Mathf::Min(s.left, v.x);
    s.right = Mathf::Max(s.right, v.x);
    s.bottom = Mathf::Min(s.bottom, v.y);
    s.top = Mathf::Max(s.top, v.y);
  }
  return s;
}

void UIRoot::SetDefaultFont(std::shared_ptr<const UIFont> font) {
  m_defaultFont = std::move(font);
  // All registered widgets are marked, without asking which of them draw with this font.
  for (UIWidget* w : m_widgets) w->MarkAsChanged();
}

// --- Registry -------------------------------------------------------------------------------

void UIRoot::AddWidget(UIWidget* w) { AddOnce(m_widgets, w); }
void UIRoot::RemoveWidget(UIWidget* w) { EraseValue(m_widgets, w); }
void UIRoot::AddPanel(UIPanel* p) { AddOnce(m_panels, p); }
void UIRoot::RemovePanel(UIPanel* p) { EraseValue(m_panels, p); }
void UIRoot::AddCollider(BoxCollider2D* c) { AddOnce(m_colliders, c); }
void UIRoot::RemoveCollider(BoxCollider2D* c) { EraseValue(m_colliders, c); }
void UIRoot::AddToggle(UIToggle* t) { AddOnce(m_toggles, t); }
void UIRoot::RemoveToggle(UIToggle* t) { EraseValue(m_toggles, t); }

UIToggle* UIRoot::GetActiveToggle(int group) const {
  // Group 0 stands for no group, so it has no active toggle even when toggles in it are on.
  if (group == 0) return nullptr;
  for (UIToggle* t : m_toggles)
    if (t->group == group && t->value()) return t;
  return nullptr;
}

// --- Pass -----------------------------------------------------------------------------------

void UIRoot::LateUpdate() { UpdatePass(); }

void UIRoot::UpdatePass() {
  // Advanced before any rect is visited, because EnsureAnchored compares its last pass with this
  // number to tell whether per-pass anchors are due.
  ++m_pass;
  // Panels first: widgets are usually anchored to them.
  const std::vector<UIPanel*> panels = m_panels;
  for (UIPanel* p : panels) p->EnsureAnchored();
  // Walks a copy because OnUIPass may enable or disable widgets, which edits m_widgets. A widget
  // registered meanwhile gets its first visit in the next pass.
  const std::vector<UIWidget*> widgets = m_widgets;
  for (UIWidget* w : widgets) {
    w->EnsureAnchored();
    w->OnUIPass();
  }
}

// Works in two stages: collect and sort visible widgets by key, then fill one item per key in
// back-to-front order. It reads the layout as it stands, so UpdatePass has to come first for
// anchors set this frame to show.
void UIRoot::BuildDrawList(UIDrawList& out) const {
  // Order small keys first, then fill the items in place: draw items are too big to sort.
  struct Entry {
    int panelDepth;
    std::int64_t panelId;  // panels of equal depth keep their widgets together
    int depth;
    std::int64_t id;
    UIWidget* widget;
    UIPanel* panel;
    float alpha;
  };
  std::vector<Entry> entries;
  entries.reserve(m_widgets.size());
  for (UIWidget* w : m_widgets) {
    const float a = w->finalAlpha();
    // Fully transparent widgets are dropped before sorting, including those hidden by a parent's
    // zero alpha.
    if (a <= 0.0f) continue;
    UIPanel* panel = w->panel();
    entries.push_back({panel ? panel->depth() : 0, panel ? panel->GetInstanceID() : 0, w->depth(), w->GetInstanceID(), w,
                       panel, a});
  }
  // Panel depth outranks widget depth: a widget of depth 99 in a panel of depth 1 is drawn before
  // one of depth 0 in a panel of depth 2. The instance id settles equal depths, so the order does
  // not change from call to call.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.panelDepth != b.panelDepth) return a.panelDepth < b.panelDepth;
    if (a.panelId != b.panelId) return a.panelId < b.panelId;
    if (a.depth != b.depth) return a.depth < b.depth;
    return a.id < b.id;
  });

  const Transform* rootT = transform();
  // With an untouched root, world space and virtual space are the same, which saves a matrix
  // inverse and a multiplication for each widget.
  const bool rootIsIdentity = rootT->parent() == nullptr && rootT->localPosition() == Vector3::zero &&
                              rootT->localRotation() == Quaternion::identity && rootT->localScale() == Vector3::one;
  const Matrix4x4 rootFromWorld = rootIsIdentity ? Matrix4x4::identity : rootT->worldToLocalMatrix();
  out.resize(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    UIDrawItem& item = out[i];
    // `out` may still hold items from an earlier call, so old values such as `clipped` are reset.
    item = UIDrawItem{};
    item.widget = e.widget;
    item.panel = e.panel;
    item.panelDepth = e.panelDepth;
    item.depth = e.depth;
    const Matrix4x4& toWorld = e.widget->transform()->localToWorldMatrix();
    item.localToVirtual = rootIsIdentity ? toWorld : rootFromWorld * toWorld;
    const auto corners = e.widget->localCorners();
    for (int k = 0; k < 4; ++k) item.corners[k] = ToVector2(item.localToVirtual.MultiplyPoint3x4(corners[k]));
    item.drawRegion = e.widget->drawRegion();
    const Color& tint = e.widget->stateTint();
    const Color& own = e.widget->color();
    // Alpha comes from the finalAlpha worked out above, which already includes the parents; the
    // alpha parts of the colour and the state tint are not multiplied in here.
    item.color = Color(own.r * tint.r, own.g * tint.g, own.b * tint.b, e.alpha);
    if (e.panel && e.panel->hasClipping()) {
      item.clipped = true;
      // Measured in the root's space to match item.corners. For a rotated panel this is the box
      // around its region.
      const UISides s = e.panel->GetSides(rootT);
      item.clipRect = Rect::MinMaxRect(s.left, s.bottom, s.right, s.top);
      item.clipSoftness = e.panel->clipSoftness;
    }
    // Called last, so the widget finds the shared fields already filled in.
    e.widget->FillDrawItem(item);
  }
}

// --- Pointers -------------------------------------------------------------------------------

SceneObject* UIRoot::Raycast(Vector2 virtualPos) const {
  // Tests each registered collider against the point and keeps the one with the highest key, which
  // gives the front-most object without sorting.
  const Vector3 world = transform()->TransformPoint(Vector3(virtualPos, 0.0f));
  SceneObject* best = nullptr;
  std::tuple<int, std::int64_t, int, std::int64_t> bestKey{};
  for (BoxCollider2D* c : m_colliders) {
    if (!c->isActiveAndEnabled()) continue;
    SceneObject* obj = c->sceneObject();
    // A collapsed object would map every point onto its origin, inside the box.
    const Vector3 scale = obj->transform()->lossyScale();
    if (Mathf::Abs(scale.x) < 1e-6f || Mathf::Abs(scale.y) < 1e-6f) continue;
    const UIWidget* widget = obj->GetComponent<UIWidget>();
    // What cannot be seen cannot be touched (faded-out containers keep their colliders).
    if (widget && widget->finalAlpha() < 0.001f) continue;
    const Vector3 local = obj->transform()->InverseTransformPoint(world);
    if (!c->ContainsLocal({local.x, local.y})) continue;
    // A clipping panel hides (and so shields) what lies outside its region.
    UIPanel* panel = obj->GetComponentInParent<UIPanel>();
    if (panel && panel->hasClipping()) {
      const UISides s = panel->GetSides(transform());
      if (virtualPos.x < s.left || virtualPos.x > s.right || virtualPos.y < s.bottom || virtualPos.y > s.top) continue;
    }
    // A collider without a widget takes the greatest depth among its child widgets. With no
    // widgets at all it keeps the lowest int and loses to other colliders in the same panel.
    int depth = std::numeric_limits<int>::min();
    if (widget) {
      depth = widget->depth();
    } else {
      for (const UIWidget* child : obj->GetComponentsInChildren<UIWidget>()) depth = Mathf::Max(depth, child->depth());
    }
    // The same order of keys as in BuildDrawList, so the object drawn on top is the one that
    // receives the pointer. Colliders outside a panel count as panel depth 0.
    const auto key =
        std::make_tuple(panel ? panel->depth() : 0, panel ? panel->GetInstanceID() : 0, depth, c->GetInstanceID());
    if (!best || key > bestKey) {
      best = obj;
      bestKey = key;
    }
  }
  return best;
}

// The result points into m_touches, so adding or removing a touch makes it invalid.
UITouch* UIRoot::FindTouch(int id) {
  for (auto& t : m_touches)
    if (t.id == id) return &t;
  return nullptr;
}

template <class F>
void UIRoot::Notify(SceneObject* target, const UITouch* touch, F&& call) {
  if (!target || !target->activeInHierarchy()) return;
  std::vector<Component*> receivers;
  // Handlers may add or remove components, so the list is copied before the first call and its
  // entries are checked again as their turn comes.
  for (const auto& c : target->components()) receivers.push_back(c.get());
  const bool hadCurrent = m_hasCurrent;
  // A handler can trigger another notification, for example by cancelling a pointer. Saving and
  // restoring the current touch gives the outer handlers theirs back afterwards.
  const UITouch previous = m_current;
  if (touch) {
    m_current = *touch;
    m_hasCurrent = true;
  }
  for (Component* c : receivers) {
    if (c->IsDestroyed()) continue;
    auto* b = dynamic_cast<Behaviour*>(c);
    // Checked per component, so one disabled by an earlier handler of this event is skipped.
    if (!b || !b->isActiveAndEnabled()) continue;
    if (auto* r = dynamic_cast<UIEventReceiver*>(c)) call(*r);
  }
  m_current = previous;
  m_hasCurrent = hadCurrent;
}

void UIRoot::PointerDown(int id, Vector2 screenPx) {
  if (FindTouch(id)) PointerCancel(id);  // a lost up event: end the old press first
  UITouch t;
  t.id = id;
  t.screenPos = screenPx;
  t.pos = t.startPos = ScreenToVirtual(screenPx);
  t.pressTime = runtime().time().realtime;
  SceneObject* hit = Raycast(t.pos);
  t.pressed = hit;
  t.current = hit;
  m_touches.push_back(t);
  // The touch is already stored here, so UpdateHover sees the mouse as held and leaves an existing
  // hover alone.
  if (id == kMouseId) UpdateHover(t.pos);
  // Passes the local copy, since the handler may change m_touches.
  Notify(hit, &t, [](UIEventReceiver& r) { r.OnPress(true); });
}

void UIRoot::PointerMove(int id, Vector2 screenPx) {
  UITouch* t = FindTouch(id);
  const Vector2 pos = ScreenToVirtual(screenPx);
  // A pointer that is not down has nothing to drag; for the mouse it still moves the hover.
  if (!t) {
    if (id == kMouseId) UpdateHover(pos);
    return;
  }
  // Has to be taken before pos is overwritten, or it would come out as zero.
  t->delta = pos - t->pos;
  t->pos = pos;
  t->screenPos = screenPx;
  t->totalDelta = pos - t->startPos;
  t->current = Raycast(pos);
  SceneObject* pressed = t->pressed.get();
  if (!pressed) return;
  Vector2 dragDelta = t->delta;
  if (!t->dragStarted) {
    // Small movements are held back so that a slightly shaky press still counts as a click.
    if (t->totalDelta.magnitude() <= dragThreshold) return;
    t->dragStarted = true;
    // The first drag carries the whole distance since the press, so the held-back part is not
    // lost: with a threshold of 10 and two moves of 6 in a line, nothing is sent at 6 and then
    // OnDrag receives 12.
    dragDelta = t->totalDelta;
    const UITouch copy = *t;
    Notify(pressed, &copy, [](UIEventReceiver& r) { r.OnDragStart(); });
  }
  // Drag-start handlers may add or end pointers: look the pointer up again.
  t = FindTouch(id);
  if (!t) return;
  // Copied after the second lookup, so OnDrag sees the touch as the drag-start handlers left it.
  const UITouch copy = *t;
  Notify(pressed, &copy, [dragDelta](UIEventReceiver& r) { r.OnDrag(dragDelta); });
}

void UIRoot::PointerUp(int id, Vector2 screenPx) {
  UITouch* t = FindTouch(id);
  if (!t) return;
  const Vector2 pos = ScreenToVirtual(screenPx);
  t->delta = pos - t->pos;
  t->pos = pos;
  t->screenPos = screenPx;
  t->totalDelta = pos - t->startPos;
  t->current = Raycast(pos);
  // ReleaseTouch takes an index, worked out from the pointer's place in the vector.
  ReleaseTouch(static_cast<std::size_t>(t - m_touches.data()), true);
  // Comes after the release, because a held mouse keeps its hover and the new target would be
  // missed.
  if (id == kMouseId) UpdateHover(pos);
}

void UIRoot::PointerCancel(int id) {
  UITouch* t = FindTouch(id);
  if (!t) return;
  // No click can follow a cancel, but the pressed object still gets its drag end and release, so
  // it is not left in a pressed state.
  ReleaseTouch(static_cast<std::size_t>(t - m_touches.data()), false);
}

void UIRoot::ReleaseTouch(std::size_t index, bool allowClick) {
  const UITouch t = m_touches[index];
  // The touch leaves the list before any handler runs, so a handler that presses the same id again
  // starts afresh and does not end this touch twice.
  m_touches.erase(m_touches.begin() + static_cast<std::ptrdiff_t>(index));
  SceneObject* pressed = t.pressed.get();
  if (!pressed) return;
  // Receivers get drag end, then release, then click, then double click, each only if it applies.
  if (t.dragStarted) Notify(pressed, &t, [](UIEventReceiver& r) { r.OnDragEnd(); });
  Notify(pressed, &t, [](UIEventReceiver& r) { r.OnPress(false); });
  // A click needs a release over the object that was pressed, with no drag in between.
  if (!allowClick || t.dragStarted || t.current.get() != pressed) return;
  Notify(pressed, &t, [](UIEventReceiver& r) { r.OnClick(); });
  const double now = runtime().time().realtime;
  // With doubleClickTime at 0.3, clicks on one object at 1.0, 1.2 and 1.4 s give single, double,
  // single. OnClick is sent for all three, so a double click arrives on top of the second click.
  if (m_lastClicked.get() == pressed && now - m_lastClickTime <= doubleClickTime) {
    m_lastClicked = nullptr;  // a third click starts a new pair
    Notify(pressed, &t, [](UIEventReceiver& r) { r.OnDoubleClick(); });
  } else {
    m_lastClicked = pressed;
    m_lastClickTime = now;
  }
}

// Uses a temporary touch that never enters m_touches, so scrolling neither presses anything nor
// disturbs a held pointer.
void UIRoot::Scroll(float delta, Vector2 screenPx) {
  const Vector2 pos = ScreenToVirtual(screenPx);
  UITouch t;
  t.id = kMouseId;
  t.pos = t.startPos = pos;
  t.screenPos = screenPx;
  SceneObject* hit = Raycast(pos);
  t.current = hit;
  Notify(hit, &t, [delta](UIEventReceiver& r) { r.OnScroll(delta); });
}

void UIRoot::UpdateHover(Vector2 pos) {
  // While the mouse is held, hover stays with what it went down on.
  if (FindTouch(kMouseId) && m_hovered) return;
  SceneObject* now = Raycast(pos);
  SceneObject* before = m_hovered.get();
  if (now == before) return;
  // Stored before the notifications, so a handler that causes another hover update compares
  // against the new target. The old object hears of the change first; a null on either side is
  // ignored by Notify.
  m_hovered = now;
  UITouch t;
  t.id = kMouseId;
  t.pos = t.startPos = pos;
  t.screenPos = VirtualToScreen(pos);
  t.current = now;
  Notify(before, &t, [](UIEventReceiver& r) { r.OnHover(false); });
  Notify(now, &t, [](UIEventReceiver& r) { r.OnHover(true); });
}

void UIRoot::OnDisable() {
  // Held pointers and the hover are dropped without notifying their objects. A later up event for
  // such a pointer finds no touch and does nothing.
  m_touches.clear();
  m_hovered = nullptr;
  m_lastClicked = nullptr;
}

}  // namespace engine
