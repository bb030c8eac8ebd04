#pragma once
// The desktop stand-ins' sense of time. Nothing in a stand-in sleeps: a delayed answer waits
// in this queue until Pump has advanced the stand-in's clock past its due time (the service hub
// pumps with each frame's real time, tests pump by hand). A due answer is then delivered where
// the real SDK would deliver it: on the stand-in's worker thread, on the main thread through the
// dispatcher, or at once on the pumping thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/MainThreadDispatcher.h"
#include "engine/services/desktop/ServiceWorker.h"

namespace engine {

enum class DeliverOn {
  Worker,      ///< the stand-in's own thread, as SDKs that call back on a thread of theirs
  MainThread,  ///< queued on the main-thread dispatcher, run at its next drain
  Pump,        ///< at once, on the thread that calls Pump (the main thread)
};

class ServiceScheduler {
 public:
  using Job = std::function<void()>;

  ServiceScheduler(MainThreadDispatcher& dispatcher, std::string name);
  /// Stops the worker before the queues go, so no job meets a half-destroyed scheduler.
  ~ServiceScheduler();
  ServiceScheduler(const ServiceScheduler&) = delete;
  ServiceScheduler& operator=(const ServiceScheduler&) = delete;

  /// Thread-safe. Runs the job on the pumping thread once `delaySeconds` (>= 0) of pumped time
  /// have passed; jobs due at the same time run in scheduling order.
  void Schedule(double delaySeconds, Job job);
  /// Thread-safe. Hands the job on at once to where it is to run.
  void Deliver(DeliverOn where, Job job);
  /// Advances the clock by `realSeconds` (negative counts as 0) and runs every job now due,
  /// including jobs that those jobs schedule without delay.
  void Pump(double realSeconds);
  /// Seconds pumped so far.
  double Now() const;
  /// Jobs still waiting for their time.
  std::size_t Pending() const;
  /// Waits (bounded) until the worker has run everything handed to it.
  bool WaitIdle(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  /// Stops the worker thread; later worker deliveries are dropped.
  void StopWorker() { m_worker.Stop(); }
  /// Test switch: deliveries meant for the worker run on the pumping thread instead.
  void SetWorkerInline(bool on);
  bool IsWorkerThread() const { return m_worker.IsWorkerThread(); }

 private:
  struct Entry {
    double due;
    std::uint64_t seq;
    Job job;
  };

  MainThreadDispatcher& m_dispatcher;
  ServiceWorker m_worker;
  mutable std::mutex m_mutex;
  std::vector<Entry> m_entries;
  double m_now = 0.0;
  std::uint64_t m_nextSeq = 0;
  bool m_workerInline = false;
};

}  // namespace engine
