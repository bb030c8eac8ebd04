#include "engine/core/Routine.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
RoutineState::~RoutineState() { DestroyFrames(); }

void RoutineState::Stop() {
  if (finished) return;
  stopRequested = true;
  if (!running) {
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
  if (state) state->stopRequested = true;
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

void WaitFor::Park(RoutineState* state, std::coroutine_handle<> h) {
  if (!state || !state->scheduler) {
    Log::Error("core", "a wait outside a started routine never resumes");
    return;
  }
  state->current = h;
  state->scheduler->Park(*state, kind, amount, std::move(until));
}

// ---------------------------------------------------------------------------------------------
RoutineScheduler::~RoutineScheduler() {
  for (auto* list : {&m_frame, &m_fixed, &m_endOfFrame})
    for (auto& s : *list) s->Stop();
}

RoutineHandle RoutineScheduler::Start(Routine routine, Behaviour* owner) {
  auto h = routine.Release();
  if (!h) return {};
  auto state = std::allocate_shared<RoutineState>(SmallObjectAllocator<RoutineState>{});
  state->top = h;
  state->current = h;
  state->scheduler = this;
  state->owner = owner;
  h.promise().state = state.get();
  RoutineHandle handle(state);
  Resume(state);
  return handle;
}

// A suspending routine only notes its wait; Resume files it when the resume returns. Routines
// started or woken meanwhile park first, as they did suspend first.
void RoutineScheduler::Park(RoutineState& state, WaitKind kind, double amount, std::function<bool()> until) {
  if (state.stopRequested) return;
  state.wait = kind;
  state.waitFrame = frame;
  state.parked = true;
  switch (kind) {
    case WaitKind::Seconds: state.target = time + amount; break;
    case WaitKind::Realtime: state.target = realtime + amount; break;
    case WaitKind::Frames: state.target = static_cast<double>(frame) + amount; break;
    case WaitKind::Until: state.until = std::move(until); break;
    default: break;
  }
}

std::vector<std::shared_ptr<RoutineState>>& RoutineScheduler::ListFor(WaitKind kind) {
  switch (kind) {
    case WaitKind::FixedStep: return m_fixed;
    case WaitKind::EndOfFrame: return m_endOfFrame;
    default: return m_frame;
  }
}

void RoutineScheduler::Resume(std::shared_ptr<RoutineState>& state) {
  RoutineState& s = *state;
  if (s.finished || s.stopRequested || !s.current) return;
  s.running = true;
  s.parked = false;
  s.wait = WaitKind::None;
  s.current.resume();
  s.running = false;
  if (s.finished || s.stopRequested) {
    s.DestroyFrames();
    s.finished = true;
    return;
  }
  if (s.parked) {
    s.parked = false;
    ListFor(s.wait).push_back(std::move(state));
  }
}

bool RoutineScheduler::Ready(const RoutineState& s, std::int64_t f, double t, double rt) const {
  switch (s.wait) {
    case WaitKind::NextFrame: return f > s.waitFrame;
    case WaitKind::Frames: return static_cast<double>(f) >= s.target;
    // The tolerance keeps a 1 s wait over ten 0.1 s frames at ten frames despite rounding.
    case WaitKind::Seconds: return f > s.waitFrame && t + 1e-9 >= s.target;
    case WaitKind::Realtime: return f > s.waitFrame && rt + 1e-9 >= s.target;
    case WaitKind::Until: return f > s.waitFrame && (!s.until || s.until());
    default: return true;
  }
}

void RoutineScheduler::ResumeList(std::vector<std::shared_ptr<RoutineState>>& list) {
  // Routines that wait again while this pass runs land in `list` and wait for the next pass.
  std::vector<std::shared_ptr<RoutineState>> work;
  work.swap(list);
  list.swap(m_swap);  // reuse the spare buffer's capacity
  // How many routines ahead their state, frame and owner are fetched: far enough to hide the
  // misses when there are more routines than fit in the cache.
  constexpr std::size_t kAhead = 8;
  const std::size_t n = work.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i + 2 * kAhead < n) __builtin_prefetch(work[i + 2 * kAhead].get());
    if (i + kAhead < n) {
      const RoutineState& next = *work[i + kAhead];
      __builtin_prefetch(next.current.address());
      __builtin_prefetch(next.owner);
    }
    std::shared_ptr<RoutineState>& s = work[i];
    if (s->finished || s->stopRequested) continue;
    if (Ready(*s, frame, time, realtime))
      Resume(s);
    else
      list.push_back(std::move(s));
  }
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
