#pragma once
// Routines: timed sequences written as C++20 coroutines, owned by a behaviour.
//
//   engine::Routine GameManager::LoadLevel() {
//     co_await engine::Wait::Realtime(0.5f);
//     co_await engine::Wait::EndOfFrame();
//     co_await OtherStep();            // a nested routine runs to its end first
//   }
//   StartRoutine(LoadLevel());
//
// Starting a routine runs it synchronously up to its first wait. Where each wait resumes in
// the frame is fixed by the Runtime (see Runtime.h). A routine stops when its object is
// deactivated or destroyed, or by StopRoutine / StopAllRoutines.
//
// Keep a predicate that owns something (a lambda capturing a shared_ptr, a string...) in a named
// local before awaiting it: `auto ready = [p] {...}; co_await Wait::Until(ready);`. With gcc 12 a
// temporary of the co_await expression itself is not destroyed when the routine is stopped while it
// waits there, so what it owns would leak (RoutineTest pins the named form).

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/SmallObjectPool.h"

namespace engine {

class Behaviour;
class RoutineScheduler;

enum class WaitKind : std::uint8_t { None, NextFrame, EndOfFrame, FixedStep, Seconds, Realtime, Frames, Until };

/// Shared state of one started routine. Its waits live in the scheduler's lists, so that a
/// frame's resumes read the lists and the frames and leave the states alone.
struct RoutineState {
  std::coroutine_handle<> top;
  std::coroutine_handle<> current;  // where the first resume starts
  RoutineScheduler* scheduler = nullptr;  // null once the scheduler is gone
  Behaviour* owner = nullptr;
  std::function<bool()> until;  // the predicate of an Until wait
  // The scheduler's hold from Start until it drops the routine, so that its lists carry plain
  // pointers: moving and clearing them then writes nothing back.
  std::shared_ptr<RoutineState> self;
  bool finished = false;
  bool stopRequested = false;

  ~RoutineState();
  /// Ends the routine now, or as soon as it suspends when it is running.
  void Stop();
  void DestroyFrames();
};

class Routine {
 public:
  struct promise_type {
    // Frames come from the small-object pool, so the frames of routines started together sit
    // together and a frame's resumes stream through them.
    static void* operator new(std::size_t size) { return SmallObjectPool::Allocate(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { SmallObjectPool::Free(frame, size); }

    RoutineState* state = nullptr;
    std::coroutine_handle<> parent;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : m_handle(other.m_handle) { other.m_handle = {}; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool valid() const { return static_cast<bool>(m_handle); }

  // Awaiting a routine inside another runs it as a nested step of the same routine.
  bool await_ready() const noexcept { return !m_handle || m_handle.done(); }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
    m_handle.promise().parent = parent;
    m_handle.promise().state = parent.promise().state;
    if (m_handle.promise().state) m_handle.promise().state->current = m_handle;
    return m_handle;
  }
  void await_resume() const noexcept {}

  /// Hands the coroutine frame over (used by StartRoutine).
  std::coroutine_handle<promise_type> Release() {
    auto h = m_handle;
    m_handle = {};
    return h;
  }

 private:
  explicit Routine(std::coroutine_handle<promise_type> h) : m_handle(h) {}
  std::coroutine_handle<promise_type> m_handle;
};

/// Names a started routine, for StopRoutine and IsRunning. Empty once the routine ended.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> state) : m_state(std::move(state)) {}
  bool IsRunning() const;
  void Stop() const;
  std::shared_ptr<RoutineState> state() const { return m_state.lock(); }

 private:
  std::weak_ptr<RoutineState> m_state;
};

/// Files the wait of the routine being resumed, suspending at `h`. Used by the awaiters below.
void ParkRoutine(RoutineState* state, std::coroutine_handle<> h, WaitKind kind, double amount);
void ParkRoutine(RoutineState* state, std::coroutine_handle<> h, std::function<bool()> until);

// The awaiters stay in the coroutine frame while the routine waits, one per co_await, so they
// carry as little as they can: the kind of wait is in the type, and a frame of a simple loop
// fits in one cache line. Built by the functions of Wait.

/// A wait for a phase of the frame (Wait::NextFrame, EndOfFrame, FixedStep): nothing to carry.
template <WaitKind K>
struct WaitFor {
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    ParkRoutine(h.promise().state, h, K, 0);
  }
  void await_resume() const noexcept {}
};

/// A wait for an amount of time or frames (Wait::Seconds, Realtime, Frames).
template <WaitKind K, class Amount>
struct WaitForAmount {
  Amount amount;  // seconds (float) or frames (int)

  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    ParkRoutine(h.promise().state, h, K, static_cast<double>(amount));
  }
  void await_resume() const noexcept {}
};

/// A wait on a predicate (Wait::Until, While). Only routines that wait on one carry it.
struct WaitUntil {
  std::function<bool()> predicate;

  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    ParkRoutine(h.promise().state, h, std::move(predicate));
  }
  void await_resume() const noexcept {}
};

namespace Wait {
/// Resumes in the next frame, after Update.
inline WaitFor<WaitKind::NextFrame> NextFrame() { return {}; }
/// Resumes after this frame's rendering.
inline WaitFor<WaitKind::EndOfFrame> EndOfFrame() { return {}; }
/// Resumes after the next physics step and its contact callbacks.
inline WaitFor<WaitKind::FixedStep> FixedStep() { return {}; }
/// Resumes once `seconds` of game (scaled) time have passed, at the earliest next frame.
inline WaitForAmount<WaitKind::Seconds, float> Seconds(float seconds) { return {seconds}; }
/// Resumes once `seconds` of real time have passed, at the earliest next frame.
inline WaitForAmount<WaitKind::Realtime, float> Realtime(float seconds) { return {seconds}; }
/// Resumes after `frames` frames (at least one).
inline WaitForAmount<WaitKind::Frames, int> Frames(int frames) { return {frames < 1 ? 1 : frames}; }
/// Resumes in the first frame, from the next one on, in which `predicate` holds.
inline WaitUntil Until(std::function<bool()> predicate) { return {std::move(predicate)}; }
/// Resumes in the first frame, from the next one on, in which `predicate` no longer holds.
inline WaitUntil While(std::function<bool()> predicate) {
  return {[p = std::move(predicate)] { return !p(); }};
}
}  // namespace Wait

/// Keeps the waiting routines of one Runtime and resumes them in their phases of the frame.
class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;
  ~RoutineScheduler();

  /// Runs the routine up to its first wait; returns its handle.
  RoutineHandle Start(Routine routine, Behaviour* owner);

  /// The frame's phases. `frame` is the frame count, `time`/`realtime` the clocks in seconds.
  void ResumeFrameWaits(std::int64_t frame, double time, double realtime);
  void ResumeFixedWaits();
  void ResumeEndOfFrameWaits();

  /// Called through ParkRoutine when the routine being resumed suspends at `at`; `until` is
  /// the predicate of an Until wait.
  void Park(std::coroutine_handle<> at, WaitKind kind, double amount);
  void Park(RoutineState& state, std::coroutine_handle<> at, std::function<bool()> until);
  /// Whether the routine is running now (its resume has not returned).
  bool IsResuming(const RoutineState& state) const;
  /// Whether `state` is the routine whose resume runs innermost now.
  bool ResumingNow(const RoutineState* state) const { return !m_resuming.empty() && m_resuming.back()->state == state; }
  /// A routine of this scheduler was asked to stop: the next passes look at the states again.
  void NoteStop() { ++m_stops; }

  std::size_t WaitingCount() const {
    return m_frame.entries.size() + m_fixed.entries.size() + m_endOfFrame.entries.size();
  }

  // The clocks as last seen, for waits that measure from now.
  std::int64_t frame = 0;
  double time = 0;
  double realtime = 0;

 private:
  // One waiting routine with what it waits for, kept in the list so that deciding and resuming
  // need not read the state.
  struct Waiting {
    RoutineState* state = nullptr;  // kept alive by its `self`
    std::coroutine_handle<> current;
    Behaviour* owner = nullptr;  // fetched with the frame: a routine's body mostly touches it
    std::int64_t waitFrame = 0;  // frame in which the wait began
    double target = 0;           // time or frame count to reach
    WaitKind wait = WaitKind::None;
  };
  struct WaitList {
    std::vector<Waiting> entries;
    std::uint64_t checkedStops = 0;  // m_stops when a pass last looked at every state here
  };
  // What the routine being resumed asked for when it suspended.
  struct ParkRecord {
    const RoutineState* state = nullptr;
    bool parked = false;
    WaitKind wait = WaitKind::None;
    std::int64_t waitFrame = 0;
    double target = 0;
    std::coroutine_handle<> current;
  };

  /// Runs the routine from `at` to its next wait, then files it in that wait's list (or lets
  /// it go when it ended).
  void Resume(RoutineState& state, std::coroutine_handle<> at, Behaviour* owner);
  /// Lets go of a routine the lists no longer hold (it may be freed here).
  static void Drop(RoutineState& state);
  WaitList& ListFor(WaitKind kind);
  bool Ready(const Waiting& w, std::int64_t frame, double time, double realtime) const;
  void ResumeList(WaitList& list);

  WaitList m_frame, m_fixed, m_endOfFrame;
  std::vector<Waiting> m_swap;
  std::vector<ParkRecord*> m_resuming;  // the resumes running now, innermost last
  std::uint64_t m_stops = 0;            // stops asked so far
};

}  // namespace engine
