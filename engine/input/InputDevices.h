#pragma once
// The input devices of one Runtime: keyboard, mouse, touch screen, accelerometer and game
// controllers, plus the named engine axes read from them.
//
// A backend (SDL in the desktop program) or a test queues device events from any thread; the
// events take effect at the next frame's FrameStart, so that a key that went down reads as
// "down" for exactly that one frame. Readers (the static `Input` facade) use the main thread.

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/input/InputAxis.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

/// Axes per controller (X, Y, 3rd ... 28th).
constexpr int kControllerAxes = 28;

class InputDevices : public RuntimeSystem {
 public:
  InputDevices();
  ~InputDevices() override;

  /// The input system of `runtime`, added to it on first use.
  static InputDevices& Of(Runtime& runtime);
  /// The input system of the current runtime, or null when none runs or none was added.
  static InputDevices* Current();

  // --- Axis definitions (main thread) ---------------------------------------------------------
  void DefineAxis(const InputAxis& axis);
  /// The definitions that most projects start from: "Horizontal", "Vertical" (arrows, WASD and the
  /// first controller stick), "Fire1", "Jump", "Mouse X", "Mouse Y".
  void DefineDefaultAxes();
  void ClearAxes();
  bool HasAxis(const std::string& name) const;

  // --- Events from a backend or a test (any thread; applied at the next FrameStart) ------------
  void QueueKeyDown(KeyCode key);
  void QueueKeyUp(KeyCode key);
  void QueueTouchBegin(int fingerId, Vector2 position);
  void QueueTouchMove(int fingerId, Vector2 position);
  void QueueTouchEnd(int fingerId);
  void QueueTouchCancel(int fingerId);
  void QueueMouseMove(Vector2 position);
  void QueueMouseButton(int button, bool down);
  void QueueMouseScroll(Vector2 delta);
  /// Device acceleration in g (a phone lying flat on its back reads (0, 0, -1)).
  void QueueAcceleration(Vector3 acceleration);
  /// Connects (or renames) controller `index` (0-based). An empty name is a disconnected slot.
  void QueueControllerName(int index, std::string name);
  /// Removes controller `index` and every slot after it from the name list.
  void QueueControllerCount(int count);
  void QueueControllerAxis(int index, int axis, float value);
  void QueueControllerButton(int index, int button, bool down);
  /// Drops every held key, button and touch (focus lost).
  void QueueReleaseAll();

  // --- State of this frame (main thread) ------------------------------------------------------
  bool GetKey(KeyCode key) const;
  bool GetKeyDown(KeyCode key) const;
  bool GetKeyUp(KeyCode key) const;
  bool anyKey() const { return !m_held.empty(); }
  bool anyKeyDown() const { return !m_down.empty(); }

  /// Smoothed value of a named axis in [-1, 1]; 0 (with one warning) for an unknown name.
  float GetAxis(const std::string& name);
  /// Value of a named axis without smoothing: -1, 0 or 1 for buttons, the analog value (after
  /// the dead zone) for controller axes.
  float GetAxisRaw(const std::string& name);
  /// The positive buttons of the named axis: held, went down, went up this frame.
  bool GetButton(const std::string& name);
  bool GetButtonDown(const std::string& name);
  bool GetButtonUp(const std::string& name);

  int touchCount() const { return static_cast<int>(m_touches.size()); }
  /// Touch `index` of this frame (in the order the fingers went down); a default touch when out of range.
  Touch GetTouch(int index) const;
  const std::vector<Touch>& touches() const { return m_touches; }

  Vector3 acceleration() const { return m_acceleration; }
  Vector3 mousePosition() const { return {m_mousePosition.x, m_mousePosition.y, 0}; }
  Vector2 mouseScrollDelta() const { return m_scrollDelta; }
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;

  /// One name per controller slot, "" for a disconnected slot.
  std::vector<std::string> GetJoystickNames() const;
  /// Raw value of axis `axis` of controller `index`, 0 when there is no such controller.
  float GetControllerAxis(int index, int axis) const;

  // See: RuntimeSystem
  void FrameStart(Runtime& runtime) override;

  /// Applies the queued events and advances the axes by `dt` real seconds (FrameStart does this).
  void ApplyFrame(float dt);

 private:
  struct Event;
  struct Controller {
    std::string name;
    float axes[kControllerAxes] = {};
    bool buttons[kControllerButtons] = {};
  };
  struct AxisState {
    std::vector<InputAxis> definitions;
    std::vector<float> values;  // smoothed value per button definition
  };

  void Queue(Event event);
  void ApplyEvent(const Event& e);
  void PressKey(KeyCode key);
  void ReleaseKey(KeyCode key);
  void StartTouchFrame();
  void UpdateAxes(float dt);
  float ButtonTarget(const InputAxis& axis) const;
  float AnalogValue(const InputAxis& axis) const;
  AxisState* FindAxis(const std::string& name);

  mutable std::mutex m_queueMutex;
  std::vector<Event> m_queue;
  std::vector<Event> m_deferred;  // main thread: events held for the next frame

  std::unordered_set<int> m_held, m_down, m_up;
  std::vector<Touch> m_touches;
  std::vector<Vector2> m_touchPrevious;  // position at the start of the frame, per touch
  Vector3 m_acceleration{0, 0, -1};
  Vector2 m_mousePosition;
  Vector2 m_mouseFramePosition;  // at the end of the last frame
  Vector2 m_mouseDelta;
  Vector2 m_scrollDelta;
  std::vector<Controller> m_controllers;
  std::unordered_map<std::string, AxisState> m_axes;
  std::unordered_set<std::string> m_warnedAxes;
};

/// The input queries behaviours use, on the current runtime's devices. With no input system
/// every query reads as nothing pressed and no axis moved.
class Input {
 public:
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool anyKey();
  static bool anyKeyDown();
  static float GetAxis(const std::string& name);
  static float GetAxisRaw(const std::string& name);
  static bool GetButton(const std::string& name);
  static bool GetButtonDown(const std::string& name);
  static bool GetButtonUp(const std::string& name);
  static int touchCount();
  static Touch GetTouch(int index);
  static std::vector<Touch> touches();
  static Vector3 acceleration();
  static Vector3 mousePosition();
  static Vector2 mouseScrollDelta();
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static std::vector<std::string> GetJoystickNames();
};

}  // namespace engine
