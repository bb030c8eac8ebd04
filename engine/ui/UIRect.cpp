/*
 * Resolves a rect's anchors into sides, multiplies alpha up the chain of parent rects, and caches
 * the parent and root lookups. OnEnable or Start marks anchors as pending, and the root's pass
 * then calls EnsureAnchored, which decides whether UpdateAnchors has work. UpdateAnchors asks
 * SideOf for the anchored sides, fills in a free side from the current size and hands the result
 * to the subclass. SideOf may in turn bring the target rect up to date, so m_anchoring stops
 * recursion.
 */
#include "engine/ui/UIRect.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIRoot.h"

namespace engine {

namespace {

// A rotation between the two spaces can put any corner at an extreme, so all four are compared and
// the result is the axis-aligned box around them.
UISides SidesFromCorners(const std::array<Vector3, 4>& corners, const Transform* relativeTo) {
  std::array<Vector3, 4> local = corners;
  if (relativeTo) {
    const Matrix4x4 toLocal = relativeTo->worldToLocalMatrix();
    for (auto& c : local) c = toLocal.MultiplyPoint3x4(c);
  }
  UISides s;
  s.left = s.right = local[0].x;
  s.bottom = s.top = local[0].y;
  for (const auto& c : local) {
    s.left = Mathf::Min(s.left, c.x);
    s.right = Mathf::Max(s.right, c.x);
    s.bottom = Mathf::Min(s.bottom, c.y);
    s.top = Mathf::Max(s.top, c.y);
  }
  return s;
}

}  // namespace

// Root, parent cache and pending state are not copied; OnEnable looks them up for the copy's own
// place in the hierarchy.
UIRect::UIRect(const UIRect& other)
    : Behaviour(other),
      leftAnchor(other.leftAnchor),
      rightAnchor(other.rightAnchor),
      bottomAnchor(other.bottomAnchor),
      topAnchor(other.topAnchor),
      updateAnchors(other.updateAnchors) {}

void UIRect::SetAnchor(Transform* target) {
  leftAnchor.Set(target, 0.0f, 0);
  rightAnchor.Set(target, 1.0f, 0);
  bottomAnchor.Set(target, 0.0f, 0);
  topAnchor.Set(target, 1.0f, 0);
}

void UIRect::SetAnchor(Transform* target, int left, int bottom, int right, int top) {
  leftAnchor.Set(target, 0.0f, left);
  rightAnchor.Set(target, 1.0f, right);
  bottomAnchor.Set(target, 0.0f, bottom);
  topAnchor.Set(target, 1.0f, top);
}

void UIRect::ResetAnchors() {
  // Targets are resolved on every update, so only the hierarchy caches need renewing.
  ParentHasChanged();
}

void UIRect::ResetAndUpdateAnchors() {
  ResetAnchors();
  UpdateAnchors();
}

void UIRect::EnsureAnchored() {
  if (m_anchoring) return;
  // The pass number lets an OnUpdate rect be resolved once per pass, whether the root's loop or
  // another rect's anchor asks first.
  const std::int64_t pass = root() ? root()->pass() : -1;
  if (m_anchorsPending || (updateAnchors == UIAnchorUpdate::OnUpdate && m_anchorPass != pass)) UpdateAnchors();
}

// The anchor must be set, since the target is dereferenced at once; UpdateAnchors tests isSet
// before calling.
float UIRect::SideOf(const UIAnchorPoint& anchor, bool horizontal) {
  Transform* target = anchor.target.get();
  const Transform* space = AnchorSpace();
  SceneObject* object = target->sceneObject();
  UIAnchorPoint::Resolved& r = anchor.resolved;
  // A component destroyed but not yet removed still counts as gone, as GetComponent has it.
  if (r.objectId != object->GetInstanceID() || r.version != object->componentsVersion() ||
      (r.rect && r.rect->IsDestroyed())) {
    r = {};
    r.objectId = object->GetInstanceID();
    r.version = object->componentsVersion();
    // A rect anchored to its own object must not measure itself, so it falls through to a root
    // there or to the plain position.
    if (UIRect* rect = object->GetComponent<UIRect>(); rect && rect != this) {
      r.rect = rect;
    } else if (UIRoot* uiRoot = object->GetComponent<UIRoot>()) {
      r.rect = uiRoot;
      r.isRoot = true;
    }
  }
  UISides ts;
  if (r.rect && !r.isRoot) {
    auto* rect = static_cast<UIRect*>(r.rect);
    // The target is anchored first, so a chain of rects settles in one pass whatever their order
    // in the root's lists.
    rect->EnsureAnchored();
    ts = rect->GetSides(space);
  } else if (r.rect) {
    ts = static_cast<UIRoot*>(r.rect)->GetSides(space);
  } else {
    Vector3 p = target->position();
    if (space) p = space->InverseTransformPoint(p);
    ts.left = ts.right = p.x;
    ts.bottom = ts.top = p.y;
  }
  const float lo = horizontal ? ts.left : ts.bottom;
  const float hi = horizontal ? ts.right : ts.top;
  // With target edges 100 and 300, relative 0.5 and absolute 10 give 210. Unclamped, relative 1.5
  // reaches past the edge to 410.
  return Mathf::LerpUnclamped(lo, hi, anchor.relative) + static_cast<float>(anchor.absolute);
}

void UIRect::UpdateAnchors() {
  // In an anchor cycle the inner request returns here, and the rect that asked measures this one
  // as it currently stands.
  if (m_anchoring) return;
  m_anchorsPending = false;
  m_anchorPass = root() ? root()->pass() : -1;
  const bool horizontal = isAnchoredHorizontally();
  const bool vertical = isAnchoredVertically();
  if (!horizontal && !vertical) return;
  m_anchoring = true;
  const UISides current = CurrentSides();
  UISides s = current;
  if (leftAnchor.isSet()) s.left = SideOf(leftAnchor, true);
  if (rightAnchor.isSet()) s.right = SideOf(rightAnchor, true);
  // A free side follows its anchored partner at the old size: a rect 80 wide whose left side lands
  // on 50 gets its right side at 130.
  if (!rightAnchor.isSet()) s.right = s.left + (current.right - current.left);
  if (!leftAnchor.isSet()) s.left = s.right - (current.right - current.left);
  if (bottomAnchor.isSet()) s.bottom = SideOf(bottomAnchor, false);
  if (topAnchor.isSet()) s.top = SideOf(topAnchor, false);
  if (!topAnchor.isSet()) s.top = s.bottom + (current.top - current.bottom);
  if (!bottomAnchor.isSet()) s.bottom = s.top - (current.top - current.bottom);
  ApplyAnchorSides(s, horizontal, vertical);
  m_anchoring = false;
}

float UIRect::finalAlpha() const {
  const UIRect* parent = parentRect();
  return parent ? alpha() * parent->finalAlpha() : alpha();
}

UISides UIRect::GetSides(const Transform* relativeTo) const { return SidesFromCorners(worldCorners(), relativeTo); }

void UIRect::ParentHasChanged() {
  m_parentResolved = false;
  RefreshParentCache();
}

void UIRect::RefreshParentCache() const {
  const Transform* parent = transform()->parent();
  // A cached miss is kept, while a parent rect that was found and has since died forces a new
  // search. Only the direct parent transform is compared, so a change further up the hierarchy
  // needs ParentHasChanged.
  if (m_parentResolved && parent == m_cachedParent && (m_parentRect || !m_parentRectSet)) return;
  m_cachedParent = parent;
  m_parentResolved = true;
  UIRect* found = nullptr;
  // A panel on the same object comes before anything above it, so a widget beside a panel takes
  // that panel's alpha.
  if (SameObjectPanelIsParent()) found = sceneObject()->GetComponent<UIPanel>();
  for (const Transform* t = parent; !found && t; t = t->parent()) found = t->sceneObject()->GetComponent<UIRect>();
  m_parentRect = static_cast<Behaviour*>(found);
  m_parentRectSet = found != nullptr;
}

UIRect* UIRect::parentRect() const {
  RefreshParentCache();
  return static_cast<UIRect*>(m_parentRect.get());
}

UIRoot* UIRect::root() const { return static_cast<UIRoot*>(m_root.get()); }

void UIRect::OnEnable() {
  ParentHasChanged();
  m_root = static_cast<Behaviour*>(sceneObject()->GetComponentInParent<UIRoot>());
  // OnStart rects are left out here and marked in Start instead. Marking only sets a flag; the
  // sides are computed when EnsureAnchored runs.
  if (updateAnchors != UIAnchorUpdate::OnStart) m_anchorsPending = isAnchored();
  if (UIRoot* r = root()) RegisterWithRoot(*r);
}

void UIRect::OnDisable() {
  if (UIRoot* r = root()) UnregisterFromRoot(*r);
  m_root = nullptr;
}

void UIRect::Start() {
  if (updateAnchors == UIAnchorUpdate::OnStart) m_anchorsPending = isAnchored();
}

const CallTable* UIRect::Calls() const {
  static const CallTable table = CallTable::Of<UIRect>({
      {"ResetAnchors", &UIRect::ResetAnchors},
      {"UpdateAnchors", &UIRect::UpdateAnchors},
      {"ResetAndUpdateAnchors", &UIRect::ResetAndUpdateAnchors},
  });
  return &table;
}

}  // namespace engine
