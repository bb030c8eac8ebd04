/*
 * Holds delayed jobs in a list, stamped with due times on a clock that only Pump moves; a job that
 * has run may use Deliver to pass work to another thread. One mutex guards the clock, the list and
 * the inline flag, and jobs run outside it, so they can schedule more.
 */
#include "engine/services/desktop/ServiceScheduler.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"

namespace engine {
namespace {

// A job that keeps rescheduling itself without delay must not hang the frame.
constexpr int kMaxRoundsPerPump = 1000;

// An exception from a job is logged and ends here, so the other due jobs still run.
void RunGuarded(const std::function<void()>& job) {
  try {
    job();
  } catch (const std::exception& e) {
    Log::Error("services", std::string("stand-in callback failed: ") + e.what());
  } catch (...) {
    Log::Error("services", "stand-in callback failed");
  }
}

}  // namespace

ServiceScheduler::ServiceScheduler(MainThreadDispatcher& dispatcher, std::string name)
    : m_dispatcher(dispatcher), m_worker(std::move(name)) {}

ServiceScheduler::~ServiceScheduler() { m_worker.Stop(); }

void ServiceScheduler::Schedule(double delaySeconds, Job job) {
  if (!job) return;
  std::lock_guard lock(m_mutex);
  double delay = delaySeconds > 0.0 ? delaySeconds : 0.0;
  m_entries.push_back({m_now + delay, m_nextSeq++, std::move(job)});
}

void ServiceScheduler::Deliver(DeliverOn where, Job job) {
  if (!job) return;
  bool inlineWorker;
  {
    std::lock_guard lock(m_mutex);
    inlineWorker = m_workerInline;
  }
  switch (where) {
    case DeliverOn::Worker:
      if (inlineWorker) {
        RunGuarded(job);
      } else {
        m_worker.Post(std::move(job));
      }
      return;
    case DeliverOn::MainThread:
      m_dispatcher.Enqueue(std::move(job));
      return;
    case DeliverOn::Pump:
      RunGuarded(job);
      return;
  }
}

void ServiceScheduler::Pump(double realSeconds) {
  {
    std::lock_guard lock(m_mutex);
    if (realSeconds > 0.0) m_now += realSeconds;
  }
  // Each round picks up jobs that the last one scheduled without delay; a job scheduled with 0.1
  // waits for a later Pump.
  for (int round = 0; round < kMaxRoundsPerPump; ++round) {
    std::vector<Entry> due;
    {
      std::lock_guard lock(m_mutex);
      // Entries not yet due move to the front, leaving the due ones as the tail to cut off. At
      // clock 1.0 an entry due at 1.0 is taken.
      auto split = std::stable_partition(m_entries.begin(), m_entries.end(),
                                         [this](const Entry& e) { return e.due > m_now; });
      due.assign(std::make_move_iterator(split), std::make_move_iterator(m_entries.end()));
      m_entries.erase(split, m_entries.end());
    }
    if (due.empty()) return;
    // The sequence number is unique, so ties in due time keep scheduling order without a stable
    // sort.
    std::sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) {
      return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (Entry& entry : due) RunGuarded(entry.job);
  }
  Log::Warning("services", "stand-in jobs kept rescheduling themselves; the rest wait a frame");
}

double ServiceScheduler::Now() const {
  std::lock_guard lock(m_mutex);
  return m_now;
}

std::size_t ServiceScheduler::Pending() const {
  std::lock_guard lock(m_mutex);
  return m_entries.size();
}

bool ServiceScheduler::WaitIdle(std::chrono::milliseconds timeout) { return m_worker.WaitIdle(timeout); }

void ServiceScheduler::SetWorkerInline(bool on) {
  std::lock_guard lock(m_mutex);
  m_workerInline = on;
}

}  // namespace engine
