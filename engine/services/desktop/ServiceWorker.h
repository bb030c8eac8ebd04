#pragma once
// One background thread that runs posted jobs in posting order. Stand-ins deliver on it the
// callbacks that the real SDKs raise on threads of their own, so game code meets the same
// threading it will meet on a device. The thread starts at the first Post.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

class ServiceWorker {
 public:
  using Job = std::function<void()>;

  explicit ServiceWorker(std::string name);
  /// Finishes the job that is running, drops the ones still waiting and joins the thread.
  ~ServiceWorker();
  ServiceWorker(const ServiceWorker&) = delete;
  ServiceWorker& operator=(const ServiceWorker&) = delete;

  /// Thread-safe. The job runs on the worker thread after every job posted before it; an
  /// exception it throws is logged.
  void Post(Job job);
  /// Finishes the running job, drops the waiting ones and joins the thread; later posts are
  /// dropped. Owners call it before tearing down what the jobs touch.
  void Stop();
  /// Blocks until no job is waiting or running, or until the timeout; true when idle.
  /// Tests use it with a generous bound instead of sleeping.
  bool WaitIdle(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  /// True on the worker thread itself.
  bool IsWorkerThread() const;

 private:
  void Run();

  std::string m_name;
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_idle;
  std::deque<Job> m_jobs;
  bool m_running = false;  // a job is being run
  bool m_stop = false;
  std::thread m_thread;
};

}  // namespace engine
