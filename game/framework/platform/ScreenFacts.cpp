/*
 * Passes each call straight to engine::Screen and stores nothing, so a value set through either
 * class is seen by both.
 */
#include "game/framework/platform/ScreenFacts.h"

#include "engine/render/RenderWorld.h"

float ScreenFacts::dpi() { return engine::Screen::dpi(); }
void ScreenFacts::SetDpi(float value) { engine::Screen::SetDpi(value); }
engine::Rect ScreenFacts::safeArea() { return engine::Screen::safeArea(); }
void ScreenFacts::SetSafeArea(const engine::Rect& area) { engine::Screen::SetSafeArea(area); }
void ScreenFacts::ClearSafeArea() { engine::Screen::ClearSafeArea(); }
