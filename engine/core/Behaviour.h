#pragma once
// Behaviour: a component with `enabled`, the lifecycle and per-frame callbacks, routines and
// named calls. Override only the callbacks you need; the Runtime skips the others after their
// first call. The order of all callbacks in a frame is described in Runtime.h.

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/NamedCalls.h"
#include "engine/core/Routine.h"

namespace engine {

class Collision;
class Collider;

class Behaviour : public Component {
 public:
  /// A disabled behaviour gets no Start, per-frame or enable callbacks; Awake still runs.
  bool enabled() const { return m_enabled; }
  void SetEnabled(bool value);
  /// Enabled and on an object active in the hierarchy.
  bool isActiveAndEnabled() const;

  // --- Routines -----------------------------------------------------------------------------
  /// Runs the routine up to its first wait. Refused (with a warning) on an inactive object.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

  // --- Named calls (see NamedCalls.h) -------------------------------------------------------
  /// Calls the named operation after `delay` seconds of game time, in the named-call phase
  /// after Update (this frame's when the delay is 0 and that phase is still to come).
  void Invoke(std::string_view name, float delay);
  /// As Invoke, then again every `rate` seconds.
  void InvokeRepeating(std::string_view name, float delay, float rate);
  void CancelInvoke();
  void CancelInvoke(std::string_view name);
  bool IsInvoking() const;
  bool IsInvoking(std::string_view name) const;
  /// Calls the named operation now on this object's active behaviours.
  void SendMessage(std::string_view name, std::any arg = {},
                   SendMessageOptions options = SendMessageOptions::RequireReceiver);
  void BroadcastMessage(std::string_view name, std::any arg = {},
                        SendMessageOptions options = SendMessageOptions::RequireReceiver);
  /// The operations callable by name; none by default.
  virtual const CallTable* Calls() const { return nullptr; }

  // --- Callbacks ----------------------------------------------------------------------------
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  // The defaults tell the scene they are not overridden, so it stops calling them.
  virtual void Update();
  virtual void FixedUpdate();
  virtual void LateUpdate();

  virtual void OnApplicationFocus(bool /*hasFocus*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

  // Physics events (engine/physics raises them). They reach the behaviours on the collider's
  // object and on the object of its rigid body.
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionStay(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerStay(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}
  virtual void OnJointBreak(float /*breakForce*/) {}
  virtual void OnParticleCollision(SceneObject* /*other*/) {}

 protected:
  Behaviour() = default;
  Behaviour(const Behaviour& other) : Component(other), m_enabled(other.m_enabled) {}

 private:
  friend class Scene;
  friend class Runtime;
  void StopRoutinesOnDeactivate();

  struct Flags {
    bool started = false;
    bool enableCalled = false;  // OnEnable ran and OnDisable has not
  };
  bool m_enabled = true;
  Flags m_flags;
  std::vector<std::weak_ptr<RoutineState>> m_routines;
};

}  // namespace engine
