#pragma once
// Runtime: runs the scene frame by frame. One frame, Frame(realDt), in this order:
//
//   0. frame count and clocks advance; systems' FrameStart (main-thread queue, input devices)
//   1. Start of behaviours that need it; then for each whole fixedDeltaTime of accumulated game
//      time: pending Starts, FixedUpdate, systems' FixedPreStep (wheel colliders), FixedStep
//      (the physics step), FixedPostStep (contact and trigger callbacks), then routines waiting
//      for the physics step. deltaTime reads fixedDeltaTime in there.
//   2. pending Starts, systems' PreUpdate, Update, due named calls, routines waiting for a frame,
//      game seconds, real seconds or a condition, then LateUpdate and systems' PostLateUpdate
//   3. systems' Render, then routines waiting for the end of the frame
//   4. deferred destroys, systems' FrameEnd; a requested quit runs OnApplicationQuit, then the
//      systems' ApplicationQuit
//
// SetPaused calls OnApplicationPause on the behaviours, then the systems' ApplicationPause, so
// a system sees what the behaviours did on hearing it (the store writes what they stored).
//
// deltaTime = min(realDt, maximumDeltaTime) * timeScale. Real time moves by realDt even when
// the time scale is 0.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

class Runtime;

/// A subsystem that the Runtime calls at fixed points of the frame (physics, input, audio,
/// renderer, main-thread queue). Systems run in the order they were added.
class RuntimeSystem {
 public:
  virtual ~RuntimeSystem() = default;
  virtual void FrameStart(Runtime&) {}
  virtual void FixedPreStep(Runtime&) {}
  virtual void FixedStep(Runtime&) {}
  virtual void FixedPostStep(Runtime&) {}
  virtual void PreUpdate(Runtime&) {}
  virtual void PostLateUpdate(Runtime&) {}
  virtual void Render(Runtime&) {}
  virtual void FrameEnd(Runtime&) {}
  /// The scene is about to be cleared (scene change or shutdown).
  virtual void SceneUnloading(Runtime&) {}
  /// The application was paused or resumed; the behaviours have heard it already.
  virtual void ApplicationPause(Runtime&, bool /*paused*/) {}
  /// The program quits; every behaviour's OnApplicationQuit has run.
  virtual void ApplicationQuit(Runtime&) {}
};

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  /// The runtime that is running now (the last one made that still lives).
  static Runtime& Current();
  static Runtime* CurrentOrNull();

  Scene& scene() { return *m_scene; }
  RoutineScheduler& routines() { return m_routines; }
  TimeState& time() { return m_time; }
  const TimeState& time() const { return m_time; }
  ApplicationState& application() { return m_application; }

  /// Builds the scene: objects made by `builder` get Awake and OnEnable only once it returns,
  /// all of them before any Start.
  void Build(const std::function<void(Scene&)>& builder);
  /// Clears the scene now (OnDisable, OnDestroy) and builds a new one. Routines of the old
  /// scene stop. Root objects marked with Scene::DontDestroyOnLoad stay, with their routines.
  void LoadScene(const std::function<void(Scene&)>& builder);

  /// Runs one frame whose real duration was `realDt` seconds.
  void Frame(double realDt);
  /// Runs frames of `frameDt` real seconds each.
  void Frames(int count, double frameDt);
  /// Runs frames on `clock` until Quit() (or the window closes); honours targetFrameRate.
  /// `sleep` waits between frames (the desktop program passes a real sleep).
  void RunUntilQuit(const Clock& clock, const std::function<void(double seconds)>& sleep);
  /// Moves real time without a frame (tests: real time passing while the game is paused).
  void AdvanceRealtime(double seconds);

  // --- Application ----------------------------------------------------------------------------
  /// Asks to quit at the end of the frame; OnApplicationQuit then runs once on every behaviour.
  void Quit();
  bool quitRequested() const { return m_quitRequested; }
  bool hasQuit() const { return m_quit; }
  void SetFocus(bool hasFocus);
  void SetPaused(bool paused);
  bool focused() const { return m_focused; }
  bool paused() const { return m_paused; }
  /// Frames per second the program aims at; -1 for as fast as possible.
  int targetFrameRate = -1;

  // --- Systems --------------------------------------------------------------------------------
  void AddSystem(std::shared_ptr<RuntimeSystem> system);
  void RemoveSystem(const RuntimeSystem* system);
  /// The first system that is a T, or null. Answers are kept until the systems change, so hot
  /// paths may ask every call (main thread only).
  template <class T>
  T* GetSystem() const {
    const std::type_info* type = &typeid(T);
    for (const FoundSystem& f : m_foundSystems)
      if (f.type == type) return static_cast<T*>(f.system);
    T* found = nullptr;
    for (const auto& s : m_systems)
      if ((found = dynamic_cast<T*>(s.get()))) break;
    m_foundSystems.push_back({type, found});
    return found;
  }

 private:
  void RunFixedSteps();
  void ForEachSystem(void (RuntimeSystem::*phase)(Runtime&));
  void SystemsChanged();
  void RunQuit();

  Runtime* m_previous = nullptr;
  TimeState m_time;
  ApplicationState m_application;
  double m_fixedAccumulator = 0;
  RoutineScheduler m_routines;  // declared before the scene so it outlives it
  std::unique_ptr<Scene> m_scene;
  using SystemList = std::vector<std::shared_ptr<RuntimeSystem>>;
  SystemList m_systems;
  std::shared_ptr<const SystemList> m_systemsSnapshot;  // what ForEachSystem walks
  struct FoundSystem {
    const std::type_info* type;
    void* system;  // the T* GetSystem<T> answered, null included
  };
  mutable std::vector<FoundSystem> m_foundSystems;  // cleared when a system is added or removed
  bool m_quitRequested = false;
  bool m_quit = false;
  bool m_focused = true;
  bool m_paused = false;
};

}  // namespace engine
