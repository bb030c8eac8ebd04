#include "game/framework/platform/ScreenFacts.h"

#include "engine/render/RenderWorld.h"

engine::Rect ScreenFacts::safeArea() {
  if (s_hasSafeArea) return s_safeArea;
  return {0.0f, 0.0f, static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())};
}

void ScreenFacts::SetSafeArea(const engine::Rect& area) {
  s_safeArea = area;
  s_hasSafeArea = true;
}
