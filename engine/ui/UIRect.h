#pragma once
// UIRect: what widgets and panels share: a rectangle in the virtual screen, an alpha that
// multiplies down the hierarchy, and four anchors that tie its sides to other rects.
//
// An anchor places one side at `relative` of the way across its target (0 = the target's
// left or bottom edge, 1 = its right or top edge) plus `absolute` units. A target may be a
// widget, a panel, the UI root (the whole virtual screen) or any other transform (its
// position). A rect anchored on one side only of an axis keeps its size on that axis.
// Anchors are applied when the rect is enabled (before the next UI pass), every UI pass with
// UIAnchorUpdate::OnUpdate, and whenever UpdateAnchors or ResetAndUpdateAnchors is called.

#include <array>
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"

namespace engine {

class UIRoot;

/// When anchors are applied on their own.
enum class UIAnchorUpdate { OnEnable, OnUpdate, OnStart };

struct UIAnchorPoint {
  Ref<Transform> target;  ///< null: the side is free
  float relative = 0.0f;  ///< 0..1 across the target (may go beyond)
  int absolute = 0;       ///< virtual-screen units added after `relative`

  void Set(float inRelative, int inAbsolute) {
    relative = inRelative;
    absolute = inAbsolute;
  }
  void Set(Transform* inTarget, float inRelative, int inAbsolute) {
    target = inTarget;
    Set(inRelative, inAbsolute);
  }
  bool isSet() const { return target.get() != nullptr; }

  // What the target turned out to be (a rect, a root or a plain transform), kept until the
  // target or its object's component list changes: anchors are resolved every pass.
  struct Resolved {
    std::int64_t objectId = 0;  // 0: nothing resolved yet
    std::uint32_t version = 0;
    Component* rect = nullptr;  // a UIRect or a UIRoot, or null for a plain transform
    bool isRoot = false;
  };
  mutable Resolved resolved;
};

/// The four edges of a rect measured in some transform's local space.
struct UISides {
  float left = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
  float top = 0.0f;
};

class UIRect : public Behaviour {
 public:
  UIAnchorPoint leftAnchor;
  UIAnchorPoint rightAnchor;
  UIAnchorPoint bottomAnchor;
  UIAnchorPoint topAnchor;
  UIAnchorUpdate updateAnchors = UIAnchorUpdate::OnEnable;

  bool isAnchored() const { return isAnchoredHorizontally() || isAnchoredVertically(); }
  bool isAnchoredHorizontally() const { return leftAnchor.isSet() || rightAnchor.isSet(); }
  bool isAnchoredVertically() const { return bottomAnchor.isSet() || topAnchor.isSet(); }

  /// Stretches the rect over `target`: every side on the matching edge, no offsets. Null
  /// clears all four anchors.
  void SetAnchor(Transform* target);
  /// As SetAnchor(target) with offsets for each side.
  void SetAnchor(Transform* target, int left, int bottom, int right, int top);
  /// Forgets what was resolved for the anchor targets (call after changing a target).
  void ResetAnchors();
  /// Applies the anchors now.
  void UpdateAnchors();
  /// ResetAnchors then UpdateAnchors; also callable by name ("ResetAndUpdateAnchors").
  void ResetAndUpdateAnchors();

  // --- Appearance ---------------------------------------------------------------------------
  virtual float alpha() const = 0;
  virtual void SetAlpha(float value) = 0;
  /// alpha x the final alpha of the nearest rect above this one (panel or widget).
  float finalAlpha() const;

  // --- Geometry -----------------------------------------------------------------------------
  /// World-space corners: bottom-left, top-left, top-right, bottom-right.
  virtual std::array<Vector3, 4> worldCorners() const = 0;
  /// The rect's edges in the local space of `relativeTo` (world space when null).
  UISides GetSides(const Transform* relativeTo) const;

  // --- Hierarchy ----------------------------------------------------------------------------
  /// The nearest rect on this object's parents (a panel on the same object counts for a
  /// widget), or null.
  UIRect* parentRect() const;
  /// The UI root above this rect, or null when it is not under one.
  UIRoot* root() const;
  /// Looks up the parent rect and root again (after moving the rect in the hierarchy).
  void ParentHasChanged();

  /// "ResetAnchors", "UpdateAnchors" and "ResetAndUpdateAnchors". A subclass with named calls
  /// of its own lists these as well.
  const CallTable* Calls() const override;

 protected:
  UIRect() = default;
  UIRect(const UIRect& other);

  // Overrides in subclasses call these first.
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

  /// The space in which anchor sides are measured and handed to ApplyAnchorSides.
  virtual const Transform* AnchorSpace() const = 0;
  /// Moves and resizes the rect so that its anchored sides land on `sides` (in AnchorSpace).
  /// `horizontal`/`vertical` say which axes are anchored; a side pair on an axis with only one
  /// anchor comes already shifted by the rect's own size.
  virtual void ApplyAnchorSides(const UISides& sides, bool horizontal, bool vertical) = 0;
  /// The rect's current sides in AnchorSpace (used for the free side of a half-anchored axis).
  virtual UISides CurrentSides() const = 0;

  virtual void RegisterWithRoot(UIRoot& root) = 0;
  virtual void UnregisterFromRoot(UIRoot& root) = 0;
  /// Whether a panel on this rect's own object counts as its parent (true for widgets).
  virtual bool SameObjectPanelIsParent() const { return false; }
  /// Cached lookups are checked against the transform's parent and redone when it moved.
  void RefreshParentCache() const;

 private:
  friend class UIRoot;
  /// Applies pending anchors, or per-pass ones not yet applied in the root's current pass.
  void EnsureAnchored();
  float SideOf(const UIAnchorPoint& anchor, bool horizontal);

  // Held as base types: a Ref needs its type complete where it is declared.
  Ref<Behaviour> m_root;
  mutable Ref<Behaviour> m_parentRect;
  mutable const Transform* m_cachedParent = nullptr;
  mutable bool m_parentResolved = false;
  mutable bool m_parentRectSet = false;  // a parent rect was found (so a null Ref means it died)
  bool m_anchorsPending = false;
  bool m_anchoring = false;  // guards against anchor cycles
  std::int64_t m_anchorPass = -1;
};

}  // namespace engine
