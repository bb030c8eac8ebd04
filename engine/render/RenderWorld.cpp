/*
 * Keeps a runtime's cameras and particle systems, moves the particles on once a frame, and backs
 * the static screen and quality accessors. Getters read the current runtime's RenderWorld and fall
 * back to fixed defaults when there is none. The Set functions go through Of, which adds the world
 * on first use, and do nothing without a current runtime.
 */
#include "engine/render/RenderWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

RenderWorld::RenderWorld() = default;
RenderWorld::~RenderWorld() = default;

RenderWorld& RenderWorld::Of(Runtime& runtime) {
  if (auto* world = runtime.GetSystem<RenderWorld>()) return *world;
  auto world = std::make_shared<RenderWorld>();
  runtime.AddSystem(world);
  return *world;
}

RenderWorld* RenderWorld::Current() {
  Runtime* runtime = Runtime::CurrentOrNull();
  return runtime ? runtime->GetSystem<RenderWorld>() : nullptr;
}

void RenderWorld::Register(Camera* camera) {
  // Registering twice keeps one entry, at its first position.
  if (std::find(m_cameras.begin(), m_cameras.end(), camera) == m_cameras.end())
    m_cameras.emplace_back(camera);
}

void RenderWorld::Unregister(Camera* camera) {
  // Empty references are dropped in the same pass.
  std::erase_if(m_cameras, [&](const Ref<Camera>& c) { return !c || c.get() == camera; });
}

std::vector<Camera*> RenderWorld::cameras() const {
  std::vector<Camera*> out;
  for (const auto& c : m_cameras)
    if (c && c->isActiveAndEnabled()) out.push_back(c.get());
  return out;
}

void RenderWorld::Register(ParticleSystem* system) {
  if (std::find(m_particleSystems.begin(), m_particleSystems.end(), system) == m_particleSystems.end())
    m_particleSystems.emplace_back(system);
}

void RenderWorld::Unregister(ParticleSystem* system) {
  std::erase_if(m_particleSystems,
                [&](const Ref<ParticleSystem>& p) { return !p || p.get() == system; });
}

void RenderWorld::StepParticles(float dt, float unscaledDt) {
  // A copy: collision callbacks may enable or disable systems.
  auto systems = m_particleSystems;
  for (const auto& ps : systems)
    if (ps && ps->isActiveAndEnabled()) ps->Step(ps->main.useUnscaledTime ? unscaledDt : dt, gravity);
  // Messages wait until every system has stepped, so callbacks see all particles at the same
  // moment. The enabled check is repeated because an earlier callback may have disabled a system.
  for (const auto& ps : systems)
    if (ps && ps->isActiveAndEnabled()) ps->SendCollisionMessages();
}

void RenderWorld::PostLateUpdate(Runtime& runtime) {
  StepParticles(runtime.time().deltaTime, runtime.time().unscaledDeltaTime);
}

void RenderWorld::SceneUnloading(Runtime&) {
  m_cameras.clear();
  m_particleSystems.clear();
}

// ---------------------------------------------------------------------------------------------

int Screen::width() {
  auto* world = RenderWorld::Current();
  return world ? world->screenWidth : 1280;
}

int Screen::height() {
  auto* world = RenderWorld::Current();
  return world ? world->screenHeight : 720;
}

void Screen::SetResolution(int width, int height) {
  Runtime* runtime = Runtime::CurrentOrNull();
  if (!runtime) return;
  // A refused size leaves both old values in place; 0 x 720 changes neither width nor height.
  if (width < 1 || height < 1 || width > 16384 || height > 16384) {
    Log::Warning("render", "screen size " + std::to_string(width) + " x " + std::to_string(height) +
                               " refused");
    return;
  }
  auto& world = RenderWorld::Of(*runtime);
  world.screenWidth = width;
  world.screenHeight = height;
}

float Screen::dpi() {
  auto* world = RenderWorld::Current();
  return world ? world->screenDpi : 96.0f;
}

void Screen::SetDpi(float dpi) {
  Runtime* runtime = Runtime::CurrentOrNull();
  if (!runtime) return;
  // NaN compares false with `dpi <= 0`, so the finite test is needed to catch it.
  if (!std::isfinite(dpi) || dpi <= 0) {
    Log::Warning("render", "screen dpi " + std::to_string(dpi) + " refused");
    return;
  }
  RenderWorld::Of(*runtime).screenDpi = dpi;
}

Rect Screen::safeArea() {
  auto* world = RenderWorld::Current();
  // A set area is returned as it stands, even after a later resolution change, until
  // ClearSafeArea; otherwise the result follows the current width and height.
  if (world && world->hasSafeArea) return world->safeArea;
  return Rect(0, 0, static_cast<float>(width()), static_cast<float>(height()));
}

void Screen::SetSafeArea(const Rect& area) {
  Runtime* runtime = Runtime::CurrentOrNull();
  if (!runtime) return;
  auto& world = RenderWorld::Of(*runtime);
  world.safeArea = area;
  world.hasSafeArea = true;
}

void Screen::ClearSafeArea() {
  // Nothing is created here, since a world that doesn't exist has no area to clear.
  if (auto* world = RenderWorld::Current()) world->hasSafeArea = false;
}

int QualitySettings::graphicsTier() {
  auto* world = RenderWorld::Current();
  return world ? world->graphicsTier : 2;
}

void QualitySettings::SetGraphicsTier(int tier) {
  // Out-of-range tiers are clamped rather than refused: 5 becomes 2, -1 becomes 0.
  if (Runtime* runtime = Runtime::CurrentOrNull())
    RenderWorld::Of(*runtime).graphicsTier = std::clamp(tier, 0, 2);
}

}  // namespace engine
