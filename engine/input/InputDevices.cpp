/*
 * Turns device events queued from several threads into input state that stays fixed until the next
 * frame. The Queue methods only append under a mutex; ApplyFrame takes the whole batch, clears the
 * one-frame state, applies the events in order, then works out touch and mouse deltas and finally
 * the button axes. Keys, mouse buttons and controller buttons share one set of held codes, so the
 * key queries and the axis code treat them alike. Mouse and controller axes are not smoothed or
 * stored per definition but computed when read. The Input functions forward to the current
 * runtime's devices and fall back to neutral values without them.
 */
#include "engine/input/InputDevices.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"

namespace engine {

// One record serves all kinds of event, and kind decides which fields count. v carries a touch or
// mouse position or a scroll step in x and y, an acceleration in all three, or a controller axis
// value in x alone.
struct InputDevices::Event {
  enum class Kind {
    KeyDown, KeyUp, TouchBegin, TouchMove, TouchEnd, TouchCancel, MouseMove, MouseButton,
    MouseScroll, Acceleration, ControllerName, ControllerCount, ControllerAxis, ControllerButton,
    ReleaseAll,
  };
  Event(Kind k, int inA = 0, int inB = 0, bool inDown = false, Vector3 inV = {},
        std::string inName = {})
      : kind(k), a(inA), b(inB), down(inDown), v(inV), name(std::move(inName)) {}
  Kind kind;
  int a = 0;  // key, finger, button, controller index or count
  int b = 0;  // controller axis or button
  bool down = false;
  Vector3 v;
  std::string name;
};

namespace {

constexpr int kMouseButtons = 7;

// Relies on the mouse codes being consecutive from Mouse0. Callers check the button against
// kMouseButtons first, since a sum outside that range could name some other key.
KeyCode MouseKey(int button) {
  return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
}

bool IsFinite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Defined here, where Event is complete: the header only declares it, and the vectors of events
// can't be destroyed without the full type.
InputDevices::InputDevices() = default;
InputDevices::~InputDevices() = default;

InputDevices& InputDevices::Of(Runtime& runtime) {
  if (auto* devices = runtime.GetSystem<InputDevices>()) return *devices;
  // A system made here starts with the default axes; one that is already present is returned as it
  // is.
  auto devices = std::make_shared<InputDevices>();
  devices->DefineDefaultAxes();
  runtime.AddSystem(devices);
  return *devices;
}

InputDevices* InputDevices::Current() {
  Runtime* runtime = Runtime::CurrentOrNull();
  return runtime ? runtime->GetSystem<InputDevices>() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Axis definitions

void InputDevices::DefineAxis(const InputAxis& axis) {
  if (axis.name.empty()) {
    Log::Warning("input", "axis without a name ignored");
    return;
  }
  // definitions and values are parallel vectors and must grow together. Analog definitions get a
  // value slot too, though only button definitions use theirs, so that one index serves both.
  AxisState& state = m_axes[axis.name];
  state.definitions.push_back(axis);
  state.values.push_back(0.0f);
}

// Appends to whatever is defined already. "Horizontal" and "Vertical" get two definitions each,
// keys and stick, which GetAxis merges. Several axes start as copies of an earlier one, so a
// change to the first carries over: Vertical takes its snap from Horizontal.
void InputDevices::DefineDefaultAxes() {
  InputAxis horizontal;
  horizontal.name = "Horizontal";
  horizontal.negativeButton = KeyCode::LeftArrow;
  horizontal.positiveButton = KeyCode::RightArrow;
  horizontal.altNegativeButton = KeyCode::A;
  horizontal.altPositiveButton = KeyCode::D;
  horizontal.snap = true;
  DefineAxis(horizontal);
  InputAxis vertical = horizontal;
  vertical.name = "Vertical";
  vertical.negativeButton = KeyCode::DownArrow;
  vertical.positiveButton = KeyCode::UpArrow;
  vertical.altNegativeButton = KeyCode::S;
  vertical.altPositiveButton = KeyCode::W;
  DefineAxis(vertical);

  InputAxis stickX;
  stickX.name = "Horizontal";
  stickX.type = InputAxisType::JoystickAxis;
  stickX.dead = 0.19f;
  stickX.sensitivity = 1;
  stickX.axis = 0;
  DefineAxis(stickX);
  InputAxis stickY = stickX;
  stickY.name = "Vertical";
  stickY.axis = 1;
  stickY.invert = true;  // controllers report "up" as negative Y
  DefineAxis(stickY);

  InputAxis fire;
  fire.name = "Fire1";
  fire.positiveButton = KeyCode::LeftControl;
  fire.altPositiveButton = KeyCode::Mouse0;
  // At 1000 units per second the way from 0 to 1 takes 1 ms, so the axis gets there within a
  // single ordinary frame.
  fire.gravity = 1000;
  fire.sensitivity = 1000;
  DefineAxis(fire);
  InputAxis jump = fire;
  jump.name = "Jump";
  jump.positiveButton = KeyCode::Space;
  // Clears the Mouse0 copied from fire, or a click would also trigger "Jump".
  jump.altPositiveButton = KeyCode::None;
  DefineAxis(jump);

  InputAxis mouseX;
  mouseX.name = "Mouse X";
  mouseX.type = InputAxisType::MouseMovement;
  mouseX.sensitivity = 0.1f;
  mouseX.dead = 0;
  mouseX.axis = 0;
  DefineAxis(mouseX);
  InputAxis mouseY = mouseX;
  mouseY.name = "Mouse Y";
  mouseY.axis = 1;
  DefineAxis(mouseY);
}

void InputDevices::ClearAxes() {
  m_axes.clear();
  // Forgotten along with the axes, so a name that is still missing afterwards is reported once
  // more.
  m_warnedAxes.clear();
}

bool InputDevices::HasAxis(const std::string& name) const { return m_axes.count(name) != 0; }

InputDevices::AxisState* InputDevices::FindAxis(const std::string& name) {
  auto it = m_axes.find(name);
  if (it != m_axes.end()) return &it->second;
  // A missing project axis is a configuration fault: say so once per name, then read 0.
  if (m_warnedAxes.insert(name).second)
    Log::Warning("input", "Input axis " + name + " is not set up; it reads 0");
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Queue

void InputDevices::Queue(Event event) {
  std::lock_guard lock(m_queueMutex);
  m_queue.push_back(std::move(event));
}

void InputDevices::QueueKeyDown(KeyCode key) { Queue(Event{Event::Kind::KeyDown, static_cast<int>(key)}); }
void InputDevices::QueueKeyUp(KeyCode key) { Queue(Event{Event::Kind::KeyUp, static_cast<int>(key)}); }
void InputDevices::QueueTouchBegin(int fingerId, Vector2 p) {
  Queue(Event{Event::Kind::TouchBegin, fingerId, 0, false, {p.x, p.y, 0}, {}});
}
void InputDevices::QueueTouchMove(int fingerId, Vector2 p) {
  Queue(Event{Event::Kind::TouchMove, fingerId, 0, false, {p.x, p.y, 0}, {}});
}
void InputDevices::QueueTouchEnd(int fingerId) { Queue(Event{Event::Kind::TouchEnd, fingerId}); }
void InputDevices::QueueTouchCancel(int fingerId) { Queue(Event{Event::Kind::TouchCancel, fingerId}); }
void InputDevices::QueueMouseMove(Vector2 p) {
  Queue(Event{Event::Kind::MouseMove, 0, 0, false, {p.x, p.y, 0}, {}});
}
void InputDevices::QueueMouseButton(int button, bool down) {
  Queue(Event{Event::Kind::MouseButton, button, 0, down});
}
void InputDevices::QueueMouseScroll(Vector2 d) {
  Queue(Event{Event::Kind::MouseScroll, 0, 0, false, {d.x, d.y, 0}, {}});
}
void InputDevices::QueueAcceleration(Vector3 a) {
  Queue(Event{Event::Kind::Acceleration, 0, 0, false, a, {}});
}
void InputDevices::QueueControllerName(int index, std::string name) {
  Queue(Event{Event::Kind::ControllerName, index, 0, false, {}, std::move(name)});
}
void InputDevices::QueueControllerCount(int count) { Queue(Event{Event::Kind::ControllerCount, count}); }
void InputDevices::QueueControllerAxis(int index, int axis, float value) {
  Queue(Event{Event::Kind::ControllerAxis, index, axis, false, {value, 0, 0}, {}});
}
void InputDevices::QueueControllerButton(int index, int button, bool down) {
  Queue(Event{Event::Kind::ControllerButton, index, button, down});
}
void InputDevices::QueueReleaseAll() { Queue(Event{Event::Kind::ReleaseAll}); }

// ---------------------------------------------------------------------------------------------
// Frame

void InputDevices::FrameStart(Runtime& runtime) { ApplyFrame(runtime.time().unscaledDeltaTime); }

void InputDevices::ApplyFrame(float dt) {
  std::vector<Event> events;
  {
    // Swapping keeps the lock short and leaves m_queue empty; whatever is queued while this batch
    // is being applied waits for the next frame.
    std::lock_guard lock(m_queueMutex);
    events.swap(m_queue);
  }
  // Ends held back from the last frame come first.
  if (!m_deferred.empty()) {
    events.insert(events.begin(), m_deferred.begin(), m_deferred.end());
    // Emptied before the events are applied, because ApplyEvent may hold back new ends in it.
    m_deferred.clear();
  }
  // Presses, releases and the scroll sum belong to one frame; m_held and the positions carry over.
  m_down.clear();
  m_up.clear();
  m_scrollDelta = Vector2::zero;
  // Must come before the events: it turns last frame's Began into Stationary. Otherwise a
  // held-back end would still find Began and be held back again.
  StartTouchFrame();
  for (const Event& e : events) ApplyEvent(e);
  for (size_t i = 0; i < m_touches.size(); ++i) {
    Touch& t = m_touches[i];
    // Net movement within the frame: a touch that goes from x 10 to 14 and back to 12 gives 2. For
    // a newly added touch the start is the point where it went down.
    t.deltaPosition = t.position - m_touchPrevious[i];
    if (t.phase == TouchPhase::Stationary && t.deltaPosition.sqrMagnitude() > 0)
      t.phase = TouchPhase::Moved;
    // A stationary touch keeps the deltaTime of the last frame in which its phase was something
    // else.
    if (t.phase != TouchPhase::Stationary) t.deltaTime = dt;
  }
  // Measured between frame ends, so several moves in one batch count as their net distance.
  m_mouseDelta = m_mousePosition - m_mouseFramePosition;
  m_mouseFramePosition = m_mousePosition;
  // Comes last because button axes read m_held: a key pressed in this batch and still held already
  // moves its axis in this frame.
  UpdateAxes(dt);
}

void InputDevices::StartTouchFrame() {
  // Ended and cancelled touches are listed for one frame only.
  for (size_t i = m_touches.size(); i-- > 0;) {
    if (m_touches[i].phase == TouchPhase::Ended || m_touches[i].phase == TouchPhase::Canceled) {
      // The loop runs backwards so that erasing shifts only entries already checked. Both vectors
      // lose the same index, which keeps each touch paired with its previous position.
      m_touches.erase(m_touches.begin() + static_cast<std::ptrdiff_t>(i));
      m_touchPrevious.erase(m_touchPrevious.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  for (size_t i = 0; i < m_touches.size(); ++i) {
    m_touches[i].phase = TouchPhase::Stationary;
    m_touchPrevious[i] = m_touches[i].position;
  }
}

void InputDevices::PressKey(KeyCode key) {
  int code = static_cast<int>(key);
  // Repeated downs for a key that is already held fail to insert, so they don't show as a new
  // press.
  if (m_held.insert(code).second) m_down.insert(code);
}

void InputDevices::ReleaseKey(KeyCode key) {
  int code = static_cast<int>(key);
  // A release without a press leaves no trace. A press and release in one batch leave the code in
  // both m_down and m_up but not in m_held, so GetKeyDown still sees a quick tap for which GetKey
  // is false.
  if (m_held.erase(code) != 0) m_up.insert(code);
}

void InputDevices::ApplyEvent(const Event& e) {
  using Kind = Event::Kind;
  auto findTouch = [&](int id) {
    return std::find_if(m_touches.begin(), m_touches.end(),
                        [&](const Touch& t) { return t.fingerId == id; });
  };
  switch (e.kind) {
    case Kind::KeyDown: PressKey(static_cast<KeyCode>(e.a)); break;
    case Kind::KeyUp: ReleaseKey(static_cast<KeyCode>(e.a)); break;
    case Kind::TouchBegin: {
      // Non-finite positions are dropped, since a NaN would spread into the deltas computed from
      // it.
      if (!std::isfinite(e.v.x) || !std::isfinite(e.v.y)) break;
      // The list holds at most one entry per finger id; findTouch and the later events for the
      // finger depend on that.
      auto it = findTouch(e.a);
      Vector2 p{e.v.x, e.v.y};
      if (it != m_touches.end()) {  // a finger id reused before its end was seen
        it->position = p;
        it->phase = TouchPhase::Began;
        break;
      }
      Touch t;
      t.fingerId = e.a;
      t.position = p;
      t.phase = TouchPhase::Began;
      m_touches.push_back(t);
      // Start point for this frame's delta, pushed together with the touch to keep the two vectors
      // aligned.
      m_touchPrevious.push_back(p);
      break;
    }
    case Kind::TouchMove: {
      auto it = findTouch(e.a);
      if (it == m_touches.end() || !std::isfinite(e.v.x) || !std::isfinite(e.v.y)) break;
      it->position = {e.v.x, e.v.y};
      // A touch that began in this frame keeps Began even if it moves; the new position still
      // counts in its delta.
      if (it->phase == TouchPhase::Stationary) it->phase = TouchPhase::Moved;
      break;
    }
    case Kind::TouchEnd:
    case Kind::TouchCancel: {
      auto it = findTouch(e.a);
      if (it == m_touches.end()) break;
      // A tap shorter than a frame still shows its Began for one frame; it ends in the next.
      if (it->phase == TouchPhase::Began) {
        // Begin and end queued for frame 1 read as Began in frame 1 and Ended in frame 2, and
        // StartTouchFrame removes the touch in frame 3.
        m_deferred.push_back(e);
        break;
      }
      it->phase = e.kind == Kind::TouchEnd ? TouchPhase::Ended : TouchPhase::Canceled;
      break;
    }
    case Kind::MouseMove:
      if (std::isfinite(e.v.x) && std::isfinite(e.v.y)) m_mousePosition = {e.v.x, e.v.y};
      break;
    case Kind::MouseButton:
      if (e.a < 0 || e.a >= kMouseButtons) break;
      if (e.down)
        PressKey(MouseKey(e.a));
      else
        ReleaseKey(MouseKey(e.a));
      break;
    case Kind::MouseScroll:
      // Adds up over the batch: two steps of 1 in one frame read as 2.
      if (std::isfinite(e.v.x) && std::isfinite(e.v.y)) m_scrollDelta += Vector2{e.v.x, e.v.y};
      break;
    case Kind::Acceleration:
      if (IsFinite(e.v)) m_acceleration = e.v;
      break;
    case Kind::ControllerName:
      if (e.a < 0 || e.a >= 64) break;
      // Naming slot 3 first also creates slots 0 to 2 with empty names. Axis and button events
      // don't create slots, so they are ignored until a name event has done so.
      if (static_cast<int>(m_controllers.size()) <= e.a) m_controllers.resize(e.a + 1);
      m_controllers[e.a].name = e.name;
      break;
    case Kind::ControllerCount:
      // Can only shorten the list; a count at or above the current size changes nothing.
      if (e.a >= 0 && e.a < static_cast<int>(m_controllers.size())) m_controllers.resize(e.a);
      break;
    case Kind::ControllerAxis:
      if (e.a < 0 || e.a >= static_cast<int>(m_controllers.size()) || e.b < 0 ||
          e.b >= kControllerAxes || !std::isfinite(e.v.x))
        break;
      m_controllers[e.a].axes[e.b] = Mathf::Clamp(e.v.x, -1.0f, 1.0f);
      break;
    case Kind::ControllerButton: {
      if (e.a < 0 || e.a >= static_cast<int>(m_controllers.size()) || e.b < 0 ||
          e.b >= kControllerButtons)
        break;
      m_controllers[e.a].buttons[e.b] = e.down;
      // The button reads under the "any controller" code and under its own controller's code.
      bool anyHeld = false;
      // Derived from all controllers, not from this event alone: if two hold button 2 and one lets
      // go, the shared code stays held. PressKey and ReleaseKey ignore a state that hasn't
      // changed, so no extra press or release shows up.
      for (const auto& c : m_controllers) anyHeld = anyHeld || c.buttons[e.b];
      KeyCode any = JoystickButton(0, e.b);
      if (anyHeld) PressKey(any); else ReleaseKey(any);
      // Codes for a single controller count from 1, as 0 stands for any controller. Slots from
      // kControllerKeySlots on have no code of their own and show up under the shared one alone.
      if (e.a < kControllerKeySlots) {
        KeyCode own = JoystickButton(e.a + 1, e.b);
        if (e.down) PressKey(own); else ReleaseKey(own);
      }
      break;
    }
    case Kind::ReleaseAll: {
      // Loops over a copy because ReleaseKey erases from m_held. The released codes also land in
      // m_up, so readers see an ordinary release.
      std::vector<int> held(m_held.begin(), m_held.end());
      for (int code : held) ReleaseKey(static_cast<KeyCode>(code));
      // Without this, a later event for the same button on another controller would find it still
      // held here and press the shared code again.
      for (auto& c : m_controllers) std::fill(std::begin(c.buttons), std::end(c.buttons), false);
      for (auto& t : m_touches) t.phase = TouchPhase::Canceled;
      break;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Axes

float InputDevices::ButtonTarget(const InputAxis& axis) const {
  // Opposite directions held together cancel to 0, and a main and alternative button count once
  // between them, so the result is -1, 0 or 1.
  float target = 0;
  if (GetKey(axis.positiveButton) || GetKey(axis.altPositiveButton)) target += 1;
  if (GetKey(axis.negativeButton) || GetKey(axis.altNegativeButton)) target -= 1;
  return axis.invert ? -target : target;
}

float InputDevices::AnalogValue(const InputAxis& axis) const {
  float v = 0;
  if (axis.type == InputAxisType::MouseMovement) {
    // A mouse axis other than 0 and 1 reads the vertical scroll of the frame.
    v = axis.axis == 0 ? m_mouseDelta.x : axis.axis == 1 ? m_mouseDelta.y : m_scrollDelta.y;
    v *= axis.sensitivity;
  } else {
    // Any controller: the one pushed furthest.
    for (size_t i = 0; i < m_controllers.size(); ++i) {
      // joyNum counts from 1 and slots from 0: joyNum 2 reads slot 1 alone.
      if (axis.joyNum > 0 && static_cast<int>(i) != axis.joyNum - 1) continue;
      if (axis.axis < 0 || axis.axis >= kControllerAxes) break;
      float c = m_controllers[i].axes[axis.axis];
      if (std::fabs(c) > std::fabs(v)) v = c;
    }
    // The dead zone is tested on the raw value, before scaling: with dead 0.19, a push of 0.1
    // reads 0, while 0.5 at sensitivity 2 reads 1.
    if (std::fabs(v) < axis.dead) v = 0;
    v = Mathf::Clamp(v * axis.sensitivity, -1.0f, 1.0f);
  }
  return axis.invert ? -v : v;
}

// Moves the smoothed value of each button definition towards its target by a rate times dt. With
// sensitivity 3 and dt 0.1, a held button gives 0.3, 0.6, 0.9 and then 1; after it is let go,
// gravity sets the step back to 0.
void InputDevices::UpdateAxes(float dt) {
  for (auto& [name, state] : m_axes) {
    for (size_t i = 0; i < state.definitions.size(); ++i) {
      const InputAxis& axis = state.definitions[i];
      if (axis.type != InputAxisType::KeyOrMouseButton) continue;
      float target = ButtonTarget(axis);
      float& value = state.values[i];
      // A negative product means the direction was reversed. At 0.6 with target -1, snap sets 0
      // and the step below then gives -0.3 in the same frame (sensitivity 3, dt 0.1); without snap
      // the value would be 0.3.
      if (axis.snap && target != 0 && value * target < 0) value = 0;
      if (target != 0)
        value = Mathf::MoveTowards(value, target, axis.sensitivity * dt);
      else
        value = Mathf::MoveTowards(value, 0, axis.gravity * dt);
    }
  }
}

// Definitions under one name compete rather than add up: keys at 0.3 and a stick at -0.8 read
// -0.8. On a tie the definition added first wins.
float InputDevices::GetAxis(const std::string& name) {
  AxisState* state = FindAxis(name);
  if (!state) return 0;
  float best = 0;
  for (size_t i = 0; i < state->definitions.size(); ++i) {
    const InputAxis& axis = state->definitions[i];
    float v = axis.type == InputAxisType::KeyOrMouseButton ? state->values[i] : AnalogValue(axis);
    if (std::fabs(v) > std::fabs(best)) best = v;
  }
  return best;
}

float InputDevices::GetAxisRaw(const std::string& name) {
  AxisState* state = FindAxis(name);
  if (!state) return 0;
  float best = 0;
  for (const InputAxis& axis : state->definitions) {
    // Reads the held buttons directly, so the value jumps with the key and is independent of the
    // smoothed one.
    float v = axis.type == InputAxisType::KeyOrMouseButton ? ButtonTarget(axis) : AnalogValue(axis);
    if (std::fabs(v) > std::fabs(best)) best = v;
  }
  return best;
}

// Looks at neither the axis type nor the negative buttons: with the default axes, "Horizontal" is
// true for the right arrow or D and false for left alone.
bool InputDevices::GetButton(const std::string& name) {
  AxisState* state = FindAxis(name);
  if (!state) return false;
  for (const InputAxis& a : state->definitions)
    if (GetKey(a.positiveButton) || GetKey(a.altPositiveButton)) return true;
  return false;
}

// Tests each button on its own, so pressing the second one while the first is already held counts
// as a new press.
bool InputDevices::GetButtonDown(const std::string& name) {
  AxisState* state = FindAxis(name);
  if (!state) return false;
  for (const InputAxis& a : state->definitions)
    if (GetKeyDown(a.positiveButton) || GetKeyDown(a.altPositiveButton)) return true;
  return false;
}

// True as soon as one button goes up, even if the other stays held; GetButton can then be true in
// the same frame.
bool InputDevices::GetButtonUp(const std::string& name) {
  AxisState* state = FindAxis(name);
  if (!state) return false;
  for (const InputAxis& a : state->definitions)
    if (GetKeyUp(a.positiveButton) || GetKeyUp(a.altPositiveButton)) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// Queries

bool InputDevices::GetKey(KeyCode key) const {
  // Unset button slots of an axis hold None. The check keeps them from reading as pressed even if
  // an event with that code was queued.
  return key != KeyCode::None && m_held.count(static_cast<int>(key)) != 0;
}
bool InputDevices::GetKeyDown(KeyCode key) const {
  return key != KeyCode::None && m_down.count(static_cast<int>(key)) != 0;
}
bool InputDevices::GetKeyUp(KeyCode key) const {
  return key != KeyCode::None && m_up.count(static_cast<int>(key)) != 0;
}

Touch InputDevices::GetTouch(int index) const {
  if (index < 0 || index >= touchCount()) return {};
  return m_touches[static_cast<size_t>(index)];
}

bool InputDevices::GetMouseButton(int b) const { return b >= 0 && b < kMouseButtons && GetKey(MouseKey(b)); }
bool InputDevices::GetMouseButtonDown(int b) const {
  return b >= 0 && b < kMouseButtons && GetKeyDown(MouseKey(b));
}
bool InputDevices::GetMouseButtonUp(int b) const { return b >= 0 && b < kMouseButtons && GetKeyUp(MouseKey(b)); }

std::vector<std::string> InputDevices::GetJoystickNames() const {
  std::vector<std::string> names;
  names.reserve(m_controllers.size());
  for (const auto& c : m_controllers) names.push_back(c.name);
  return names;
}

float InputDevices::GetControllerAxis(int index, int axis) const {
  if (index < 0 || index >= static_cast<int>(m_controllers.size()) || axis < 0 ||
      axis >= kControllerAxes)
    return 0;
  return m_controllers[static_cast<size_t>(index)].axes[axis];
}

// ---------------------------------------------------------------------------------------------
// Input facade

bool Input::GetKey(KeyCode key) { auto* d = InputDevices::Current(); return d && d->GetKey(key); }
bool Input::GetKeyDown(KeyCode key) { auto* d = InputDevices::Current(); return d && d->GetKeyDown(key); }
bool Input::GetKeyUp(KeyCode key) { auto* d = InputDevices::Current(); return d && d->GetKeyUp(key); }
bool Input::anyKey() { auto* d = InputDevices::Current(); return d && d->anyKey(); }
bool Input::anyKeyDown() { auto* d = InputDevices::Current(); return d && d->anyKeyDown(); }
float Input::GetAxis(const std::string& name) {
  auto* d = InputDevices::Current();
  return d ? d->GetAxis(name) : 0.0f;
}
float Input::GetAxisRaw(const std::string& name) {
  auto* d = InputDevices::Current();
  return d ? d->GetAxisRaw(name) : 0.0f;
}
bool Input::GetButton(const std::string& n) { auto* d = InputDevices::Current(); return d && d->GetButton(n); }
bool Input::GetButtonDown(const std::string& n) {
  auto* d = InputDevices::Current();
  return d && d->GetButtonDown(n);
}
bool Input::GetButtonUp(const std::string& n) { auto* d = InputDevices::Current(); return d && d->GetButtonUp(n); }
int Input::touchCount() { auto* d = InputDevices::Current(); return d ? d->touchCount() : 0; }
Touch Input::GetTouch(int index) { auto* d = InputDevices::Current(); return d ? d->GetTouch(index) : Touch{}; }
std::vector<Touch> Input::touches() {
  auto* d = InputDevices::Current();
  // Callers get a copy, which the next frame doesn't change.
  return d ? d->touches() : std::vector<Touch>{};
}
Vector3 Input::acceleration() {
  auto* d = InputDevices::Current();
  // The same value m_acceleration starts with, so the fallback reads as a device at rest and not
  // as free fall.
  return d ? d->acceleration() : Vector3{0, 0, -1};
}
Vector3 Input::mousePosition() { auto* d = InputDevices::Current(); return d ? d->mousePosition() : Vector3{}; }
Vector2 Input::mouseScrollDelta() {
  auto* d = InputDevices::Current();
  return d ? d->mouseScrollDelta() : Vector2{};
}
bool Input::GetMouseButton(int b) { auto* d = InputDevices::Current(); return d && d->GetMouseButton(b); }
bool Input::GetMouseButtonDown(int b) {
  auto* d = InputDevices::Current();
  return d && d->GetMouseButtonDown(b);
}
bool Input::GetMouseButtonUp(int b) { auto* d = InputDevices::Current(); return d && d->GetMouseButtonUp(b); }
std::vector<std::string> Input::GetJoystickNames() {
  auto* d = InputDevices::Current();
  return d ? d->GetJoystickNames() : std::vector<std::string>{};
}

}  // namespace engine
