// A frame of many behaviours with an empty Update, and of many routines resumed each frame, at
// 1,000 to 100,000 of them: the cost of each should not grow with their number. Routines started
// in a shuffled order have their behaviours scattered in memory against the order of their waits.
// Reports ns per Update call and per routine resume.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace {

class Empty : public Behaviour {
  ENGINE_COMPONENT(Empty)
 public:
  void Update() override {}
};

class Waiter : public Behaviour {
  ENGINE_COMPONENT(Waiter)
 public:
  long resumes = 0;
  Routine Loop() {
    for (;;) {
      co_await Wait::NextFrame();
      ++resumes;
    }
  }
  void Start() override { StartRoutine(Loop()); }
};

// Runs the first frame (the Starts), then times frames of 0.001 s (no fixed step), reporting
// `counter` as the time per one of the `n` calls each frame makes.
void TimeFrames(benchmark::State& state, Runtime& runtime, int n, const char* counter) {
  runtime.Frame(0.001);
  for (auto _ : state) runtime.Frame(0.001);
  state.counters[counter] =
      benchmark::Counter(static_cast<double>(n) * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FrameOfEmptyUpdates(benchmark::State& state) {
  Log::SetStderr(false);
  const int n = static_cast<int>(state.range(0));
  Runtime runtime;
  runtime.Build([&](Scene& s) {
    for (int i = 0; i < n; ++i) s.CreateObject("b")->AddComponent<Empty>();
  });
  TimeFrames(state, runtime, n, "ns_per_update");
}
BENCHMARK(BM_FrameOfEmptyUpdates)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Starts the routines of the waiters in a shuffled order.
class Starter : public Behaviour {
  ENGINE_COMPONENT(Starter)
 public:
  std::vector<Waiter*> waiters;
  void Start() override {
    std::mt19937 rng(7);
    std::shuffle(waiters.begin(), waiters.end(), rng);
    for (Waiter* w : waiters) w->StartRoutine(w->Loop());
  }
};

// A waiter that leaves the start of its routine to the Starter.
class IdleWaiter : public Waiter {
  ENGINE_COMPONENT(IdleWaiter)
 public:
  void Start() override {}
};

// A frame of `state.range(0)` routines on one object, started in the order of their behaviours or
// in a shuffled order.
void FrameOfRoutines(benchmark::State& state, bool shuffled) {
  Log::SetStderr(false);
  const int n = static_cast<int>(state.range(0));
  Runtime runtime;
  runtime.Build([&](Scene& s) {
    auto* o = s.CreateObject("routines");
    if (!shuffled) {
      for (int i = 0; i < n; ++i) o->AddComponent<Waiter>();
      return;
    }
    std::vector<Waiter*> waiters;
    for (int i = 0; i < n; ++i) waiters.push_back(o->AddComponent<IdleWaiter>());
    o->AddComponent<Starter>()->waiters = std::move(waiters);
  });
  TimeFrames(state, runtime, n, "ns_per_resume");
}

void BM_FrameOfWaitingRoutines(benchmark::State& state) { FrameOfRoutines(state, false); }
BENCHMARK(BM_FrameOfWaitingRoutines)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_FrameOfScatteredRoutines(benchmark::State& state) { FrameOfRoutines(state, true); }
BENCHMARK(BM_FrameOfScatteredRoutines)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
