/*
 * Drives a Scene and a list of RuntimeSystems through frames, with one clock state, m_time, that
 * each frame sets first and the later phases read. Frame advances the clocks, lets RunFixedSteps
 * use up the accumulated game time, then runs the update, render and clean-up phases; a quit asked
 * for through Quit takes effect at its end. g_current names the runtime in charge, and the
 * constructor, destructor, Build and Frame set and restore it, so runtimes can nest. ForEachSystem
 * carries each phase to the systems from a snapshot, which SystemsChanged must drop whenever
 * m_systems changes.
 */
#include "engine/core/Runtime.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {
namespace {
Runtime* g_current = nullptr;
}

Runtime& Runtime::Current() {
  if (!g_current) {
    // Code that needs a runtime outside one is a programming error; give it a quiet one.
    static Runtime* fallback = new Runtime();
    return *fallback;
  }
  return *g_current;
}

Runtime* Runtime::CurrentOrNull() { return g_current; }

Runtime::Runtime() : m_previous(g_current), m_scene(std::make_unique<Scene>(this)) { g_current = this; }

Runtime::~Runtime() {
  // Systems hear of the unload while the objects still exist. Clear comes before reset because
  // OnDisable and OnDestroy may call scene(), and the systems go last so that those callbacks can
  // still find them.
  ForEachSystem(&RuntimeSystem::SceneUnloading);
  m_scene->Clear();
  m_scene.reset();
  SystemsChanged();
  m_systems.clear();
  m_foundSystems.clear();
  if (g_current == this) g_current = m_previous;
}

void Runtime::Build(const std::function<void(Scene&)>& builder) {
  Runtime* previous = g_current;
  g_current = this;
  m_scene->BeginBuild();
  try {
    builder(*m_scene);
  } catch (const std::exception& e) {
    Log::Error("core", std::string("scene build failed: ") + e.what());
  }
  m_scene->EndBuild();
  g_current = previous ? previous : this;
}

void Runtime::LoadScene(const std::function<void(Scene&)>& builder) {
  ForEachSystem(&RuntimeSystem::SceneUnloading);
  m_scene->Unload();
  m_scene->EndOfFrame(m_time.time);
  Build(builder);
}

void Runtime::AddSystem(std::shared_ptr<RuntimeSystem> system) {
  if (!system) return;
  if (std::find(m_systems.begin(), m_systems.end(), system) != m_systems.end()) return;
  m_systems.push_back(std::move(system));
  SystemsChanged();
}

void Runtime::RemoveSystem(const RuntimeSystem* system) {
  std::erase_if(m_systems, [&](const auto& s) { return s.get() == system; });
  SystemsChanged();
}

void Runtime::SystemsChanged() {
  m_foundSystems.clear();
  m_systemsSnapshot.reset();
}

void Runtime::ForEachSystem(void (RuntimeSystem::*phase)(Runtime&)) {
  if (m_systems.empty()) return;
  // A snapshot, made again only when the systems change: a system may add or remove systems,
  // and those it removes live until the phase ends.
  if (!m_systemsSnapshot) m_systemsSnapshot = std::make_shared<const SystemList>(m_systems);
  // The local pointer keeps this list alive if a system's call resets m_systemsSnapshot; a system
  // added now is first called in the next phase.
  const std::shared_ptr<const SystemList> systems = m_systemsSnapshot;
  for (const auto& s : *systems) ((*s).*phase)(*this);
}

void Runtime::AdvanceRealtime(double seconds) {
  if (seconds > 0 && std::isfinite(seconds)) m_time.realtime += seconds;
}

// Each pass takes one step from the accumulator: with a step of 0.02 and 0.05 accumulated, two
// steps run and 0.01 stays for the next frame. The frame's own time and deltaTime come back
// afterwards.
void Runtime::RunFixedSteps() {
  Scene& scene = *m_scene;
  const double step = m_time.fixedDeltaTime;
  // A tiny tolerance so that 0.02 s frames give exactly one step each despite rounding.
  while (m_fixedAccumulator + 1e-9 >= step) {
    m_fixedAccumulator -= step;
    m_time.fixedTime += step;
    m_time.time = m_time.fixedTime;
    m_time.deltaTime = m_time.fixedDeltaTime;
    m_time.inFixedStep = true;
    scene.RunPendingStarts();
    scene.RunFixedUpdate();
    ForEachSystem(&RuntimeSystem::FixedPreStep);
    ForEachSystem(&RuntimeSystem::FixedStep);
    ForEachSystem(&RuntimeSystem::FixedPostStep);
    m_routines.time = m_time.time;
    m_routines.ResumeFixedWaits();
    m_time.inFixedStep = false;
  }
  m_time.time = m_time.frameTime;
  m_time.deltaTime = m_time.frameDeltaTime;
}

void Runtime::Frame(double realDt) {
  if (m_quit) return;
  Runtime* previous = g_current;
  g_current = this;
  // Written as a negated test so that NaN, which fails every ordered comparison, becomes 0 just as
  // a negative duration does.
  if (!(realDt >= 0) || !std::isfinite(realDt)) realDt = 0;

  // 0. Clocks.
  ++m_time.frameCount;
  m_time.realtime += realDt;
  m_time.unscaledDeltaTime = static_cast<float>(realDt);
  m_time.unscaledTime += realDt;
  // The cap applies before the scale: 0.5 s with a cap of 0.1 and a scale of 0.5 gives 0.05 s of
  // game time, while real time still moves by 0.5 s.
  double dt = std::min(realDt, static_cast<double>(m_time.maximumDeltaTime)) * m_time.timeScale;
  m_time.frameDeltaTime = static_cast<float>(dt);
  m_time.deltaTime = m_time.frameDeltaTime;
  m_time.frameTime += dt;
  m_time.time = m_time.frameTime;
  m_fixedAccumulator += dt;
  m_routines.frame = m_time.frameCount;
  m_routines.time = m_time.time;
  m_routines.realtime = m_time.realtime;
  ForEachSystem(&RuntimeSystem::FrameStart);

  Scene& scene = *m_scene;
  // 1. Fixed steps.
  scene.RunPendingStarts();
  RunFixedSteps();

  // 2. The frame.
  scene.RunPendingStarts();
  ForEachSystem(&RuntimeSystem::PreUpdate);
  scene.RunUpdate();
  scene.RunDueInvokes(m_time.time);
  m_routines.ResumeFrameWaits(m_time.frameCount, m_time.time, m_time.realtime);
  scene.RunLateUpdate();
  ForEachSystem(&RuntimeSystem::PostLateUpdate);

  // 3. Rendering.
  ForEachSystem(&RuntimeSystem::Render);
  m_routines.ResumeEndOfFrameWaits();

  // 4. Clean-up.
  scene.EndOfFrame(m_time.time);
  ForEachSystem(&RuntimeSystem::FrameEnd);
  if (m_quitRequested) RunQuit();
  g_current = previous ? previous : this;
}

void Runtime::Frames(int count, double frameDt) {
  for (int i = 0; i < count && !m_quit; ++i) Frame(frameDt);
}

void Runtime::RunUntilQuit(const Clock& clock, const std::function<void(double)>& sleep) {
  double last = clock.Now();
  while (!m_quit) {
    double now = clock.Now();
    Frame(now - last);
    // Durations run from frame start to frame start, so the sleep below counts in the next frame's
    // time.
    last = now;
    if (targetFrameRate > 0 && sleep) {
      double budget = 1.0 / targetFrameRate;
      double spent = clock.Now() - now;
      if (spent < budget) sleep(budget - spent);
    }
  }
}

void Runtime::Quit() { m_quitRequested = true; }

void Runtime::RunQuit() {
  if (m_quit) return;
  m_scene->ForEachActiveBehaviour([](Behaviour& b) { b.OnApplicationQuit(); });
  ForEachSystem(&RuntimeSystem::ApplicationQuit);
  m_quit = true;
}

void Runtime::SetFocus(bool hasFocus) {
  if (m_focused == hasFocus) return;
  m_focused = hasFocus;
  m_scene->ForEachActiveBehaviour([&](Behaviour& b) { b.OnApplicationFocus(hasFocus); });
}

void Runtime::SetPaused(bool paused) {
  if (m_paused == paused) return;
  m_paused = paused;
  m_scene->ForEachActiveBehaviour([&](Behaviour& b) { b.OnApplicationPause(paused); });
  // A copy, since a system may add or remove systems while it is called.
  auto systems = m_systems;
  for (auto& s : systems) s->ApplicationPause(*this, paused);
}

}  // namespace engine
