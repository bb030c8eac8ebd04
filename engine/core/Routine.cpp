#include "engine/core/Routine.h"

#include <exception>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
RoutineState::~RoutineState() { DestroyFrames(); }

void RoutineState::Stop() {
  if (finished) return;
  stopRequested = true;
  if (scheduler) scheduler->NoteStop();
  if (!scheduler || !scheduler->IsResuming(*this)) {
    DestroyFrames();
    finished = true;
  }
}

void RoutineState::DestroyFrames() {
  // Destroying the outermost frame destroys the nested routines it is awaiting.
  if (top) {
    auto h = top;
    top = {};
    current = {};
    h.destroy();
  }
  until = nullptr;
}

// ---------------------------------------------------------------------------------------------
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  promise_type& p = h.promise();
  if (p.parent) {
    if (p.state) p.state->current = p.parent;
    return p.parent;
  }
  if (p.state) p.state->finished = true;
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error("core", std::string("routine failed: ") + e.what());
  } catch (...) {
    Log::Error("core", "routine failed");
  }
  if (state) {
    state->stopRequested = true;
    if (state->scheduler) state->scheduler->NoteStop();
  }
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (m_handle) m_handle.destroy();
    m_handle = other.m_handle;
    other.m_handle = {};
  }
  return *this;
}

Routine::~Routine() {
  if (m_handle) m_handle.destroy();
}

// ---------------------------------------------------------------------------------------------
bool RoutineHandle::IsRunning() const {
  auto s = m_state.lock();
  return s && !s->finished && !s->stopRequested;
}

void RoutineHandle::Stop() const {
  if (auto s = m_state.lock()) s->Stop();
}

namespace {
// The scheduler whose resume runs innermost on this thread: a suspending routine finds where to
// note its wait without reading its state.
thread_local RoutineScheduler* t_resuming = nullptr;

// The scheduler that may file a wait of `state`, or null (with an error) outside a started routine.
RoutineScheduler* ParkingScheduler(const RoutineState* state) {
  RoutineScheduler* scheduler = t_resuming;
  if (!scheduler || !scheduler->ResumingNow(state)) {
    Log::Error("core", "a wait outside a started routine never resumes");
    return nullptr;
  }
  return scheduler;
}
}  // namespace

void ParkRoutine(RoutineState* state, std::coroutine_handle<> h, WaitKind kind, double amount) {
  if (RoutineScheduler* scheduler = ParkingScheduler(state)) scheduler->Park(h, kind, amount);
}

void ParkRoutine(RoutineState* state, std::coroutine_handle<> h, std::function<bool()> until) {
  if (RoutineScheduler* scheduler = ParkingScheduler(state)) scheduler->Park(*state, h, std::move(until));
}

// ---------------------------------------------------------------------------------------------
RoutineScheduler::~RoutineScheduler() {
  for (WaitList* list : {&m_frame, &m_fixed, &m_endOfFrame})
    for (Waiting& w : list->entries) {
      w.state->Stop();
      w.state->scheduler = nullptr;  // handles may outlive the scheduler
      Drop(*w.state);
    }
}

RoutineHandle RoutineScheduler::Start(Routine routine, Behaviour* owner) {
  auto h = routine.Release();
  if (!h) return {};
  auto state = std::allocate_shared<RoutineState>(SmallObjectAllocator<RoutineState>{});
  state->top = h;
  state->current = h;
  state->scheduler = this;
  state->owner = owner;
  state->self = state;
  h.promise().state = state.get();
  RoutineHandle handle(state);
  Resume(*state, h, owner);
  return handle;
}

// A suspending routine only notes its wait; Resume files it when the resume returns. Routines
// started or woken meanwhile park first, as they did suspend first.
void RoutineScheduler::Park(std::coroutine_handle<> at, WaitKind kind, double amount) {
  ParkRecord& r = *m_resuming.back();
  r.parked = true;
  r.current = at;
  r.wait = kind;
  r.waitFrame = frame;
  switch (kind) {
    case WaitKind::Seconds: r.target = time + amount; break;
    case WaitKind::Realtime: r.target = realtime + amount; break;
    case WaitKind::Frames: r.target = static_cast<double>(frame) + amount; break;
    default: break;
  }
}

void RoutineScheduler::Park(RoutineState& state, std::coroutine_handle<> at, std::function<bool()> until) {
  Park(at, WaitKind::Until, 0);
  state.until = std::move(until);
}

bool RoutineScheduler::IsResuming(const RoutineState& state) const {
  for (const ParkRecord* r : m_resuming)
    if (r->state == &state) return true;
  return false;
}

RoutineScheduler::WaitList& RoutineScheduler::ListFor(WaitKind kind) {
  switch (kind) {
    case WaitKind::FixedStep: return m_fixed;
    case WaitKind::EndOfFrame: return m_endOfFrame;
    default: return m_frame;
  }
}

void RoutineScheduler::Resume(RoutineState& state, std::coroutine_handle<> at, Behaviour* owner) {
  ParkRecord record;
  record.state = &state;
  const std::uint64_t stops = m_stops;
  m_resuming.push_back(&record);
  RoutineScheduler* outer = t_resuming;
  t_resuming = this;
  at.resume();
  t_resuming = outer;
  m_resuming.pop_back();
  // No stop anywhere meanwhile and a new wait: the state was not touched and need not be read.
  if (record.parked && m_stops == stops) {
    ListFor(record.wait).entries.push_back({&state, record.current, owner, record.waitFrame, record.target, record.wait});
    return;
  }
  if (state.finished || state.stopRequested) {
    state.DestroyFrames();
    state.finished = true;
    Drop(state);
    return;
  }
  if (record.parked)
    ListFor(record.wait).entries.push_back({&state, record.current, owner, record.waitFrame, record.target, record.wait});
  else
    Drop(state);
}

void RoutineScheduler::Drop(RoutineState& state) {
  // Moved out first: the state may go with its last owner.
  std::shared_ptr<RoutineState> hold = std::move(state.self);
}

bool RoutineScheduler::Ready(const Waiting& w, std::int64_t f, double t, double rt) const {
  switch (w.wait) {
    case WaitKind::NextFrame: return f > w.waitFrame;
    case WaitKind::Frames: return static_cast<double>(f) >= w.target;
    // The tolerance keeps a 1 s wait over ten 0.1 s frames at ten frames despite rounding.
    case WaitKind::Seconds: return f > w.waitFrame && t + 1e-9 >= w.target;
    case WaitKind::Realtime: return f > w.waitFrame && rt + 1e-9 >= w.target;
    case WaitKind::Until: return f > w.waitFrame && (!w.state->until || w.state->until());
    default: return true;
  }
}

void RoutineScheduler::ResumeList(WaitList& list) {
  // Routines that wait again while this pass runs land in `list` and wait for the next pass.
  std::vector<Waiting> work;
  work.swap(list.entries);
  list.entries.swap(m_swap);  // reuse the spare buffer's capacity
  // States are read only when some routine was stopped since this list was last looked at
  // whole (a stopped routine's frames may be gone already).
  const std::uint64_t stopsAtStart = m_stops;
  const bool stopsBefore = list.checkedStops != stopsAtStart;
  // How many routines ahead their frames are fetched: far enough to hide the misses when there
  // are more routines than fit in the cache.
  constexpr std::size_t kAhead = 8;
  const std::size_t n = work.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) {
      const char* next = static_cast<const char*>(work[i + kAhead].current.address());
      __builtin_prefetch(next);
      __builtin_prefetch(next + 64);
      // A behaviour's own members follow its base: that is where a routine's body mostly reads.
      if (const auto* owner = reinterpret_cast<const char*>(work[i + kAhead].owner))
        __builtin_prefetch(owner + sizeof(Behaviour));
    }
    Waiting& w = work[i];
    if ((stopsBefore || m_stops != stopsAtStart) && (w.state->finished || w.state->stopRequested)) {
      Drop(*w.state);
      continue;
    }
    if (Ready(w, frame, time, realtime))
      Resume(*w.state, w.current, w.owner);
    else
      list.entries.push_back(w);
  }
  if (m_stops == stopsAtStart) list.checkedStops = stopsAtStart;
  work.clear();
  m_swap.swap(work);
}

void RoutineScheduler::ResumeFrameWaits(std::int64_t f, double t, double rt) {
  frame = f;
  time = t;
  realtime = rt;
  ResumeList(m_frame);
}

void RoutineScheduler::ResumeFixedWaits() { ResumeList(m_fixed); }
void RoutineScheduler::ResumeEndOfFrameWaits() { ResumeList(m_endOfFrame); }

}  // namespace engine
