#pragma once
// A queue of actions under a lock, for work that other threads hand back to the main thread
// (service answers, HTTP completions). Any thread may Enqueue; the main thread drains the queue
// in queueing order once per frame (its owner calls Drain at the start of each frame). Actions
// queued while draining run on the next drain, so a drain always ends. It sits in core, below
// every layer that posts to it, so net and services share one without knowing each other.

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadDispatcher {
 public:
  using Action = std::function<void()>;

  /// Thread-safe. The action runs on the main thread at the next Drain.
  void Enqueue(Action action);
  /// Main thread only. Runs every action queued before this call, in order; an exception thrown
  /// by an action is logged and the rest still run. A Drain called from inside an action does
  /// nothing, so the batch keeps its order.
  void Drain();
  std::size_t Pending() const;

 private:
  mutable std::mutex m_mutex;
  std::vector<Action> m_queue;
  bool m_draining = false;  // main thread only
};

}  // namespace engine
