#pragma once
// Keeping widgets in their place when the window is not 16:9. Screens are laid out for the
// 1280 x 720 virtual screen; the widget kit fits that whole area into any window, so a wider
// or taller window has room beyond it. HUD widgets pinned to the window's edges keep their
// distance to those edges; full-window widgets (fades, the shade behind a modal box) stretch
// over all of it.

namespace engine {
class SceneObject;
class Transform;
class UIWidget;
}  // namespace engine

namespace content {

/// The edges a widget keeps its distance to; the other axis stays centred.
enum class Pin { Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

/// Anchors `widget`, as it is placed now for a 1280 x 720 window, to the edges `pin` names of
/// the window under `uiRoot`. Applied in every UI pass, so a resized window moves it too.
void PinToWindow(engine::UIWidget& widget, engine::Transform& uiRoot, Pin pin);

/// The root of the widget tree that `t` (or `o`) belongs to: the window's UI root.
engine::Transform& UiRootOf(engine::Transform* t);
engine::Transform& UiRootOf(engine::SceneObject* o);

/// Stretches `widget` over the whole window under `uiRoot`, whatever its shape.
void FillWindow(engine::UIWidget& widget, engine::Transform& uiRoot);

}  // namespace content
