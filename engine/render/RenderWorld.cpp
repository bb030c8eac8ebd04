#include "engine/render/RenderWorld.h"

#include <algorithm>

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
  if (std::find(m_cameras.begin(), m_cameras.end(), camera) == m_cameras.end())
    m_cameras.emplace_back(camera);
}

void RenderWorld::Unregister(Camera* camera) {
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
  if (width < 1 || height < 1 || width > 16384 || height > 16384) {
    Log::Warning("render", "screen size " + std::to_string(width) + " x " + std::to_string(height) +
                               " refused");
    return;
  }
  auto& world = RenderWorld::Of(*runtime);
  world.screenWidth = width;
  world.screenHeight = height;
}

int QualitySettings::graphicsTier() {
  auto* world = RenderWorld::Current();
  return world ? world->graphicsTier : 2;
}

void QualitySettings::SetGraphicsTier(int tier) {
  if (Runtime* runtime = Runtime::CurrentOrNull())
    RenderWorld::Of(*runtime).graphicsTier = std::clamp(tier, 0, 2);
}

}  // namespace engine
