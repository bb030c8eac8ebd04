/*
 * Runs posted jobs one at a time on a single background thread. Post queues a job under m_mutex
 * and signals m_wake; Run takes the front job, releases the lock while it runs, and signals m_idle
 * when the queue is empty. WaitIdle sleeps on that signal, and Stop clears the queue and ends the
 * loop.
 */
#include "engine/services/desktop/ServiceWorker.h"

#include <exception>

#include "engine/core/Log.h"

namespace engine {

ServiceWorker::ServiceWorker(std::string name) : m_name(std::move(name)) {}

ServiceWorker::~ServiceWorker() { Stop(); }

void ServiceWorker::Stop() {
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
    m_jobs.clear();
  }
  m_wake.notify_all();
  if (!m_thread.joinable()) return;
  // A job that ends the worker's owner must not join its own thread.
  if (m_thread.get_id() == std::this_thread::get_id()) {
    m_thread.detach();
  } else {
    m_thread.join();
  }
}

void ServiceWorker::Post(Job job) {
  if (!job) return;
  {
    std::lock_guard lock(m_mutex);
    if (m_stop) return;
    m_jobs.push_back(std::move(job));
    // Started under the lock, so two concurrent first posts cannot both create a thread.
    if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
  }
  m_wake.notify_one();
}

bool ServiceWorker::WaitIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_mutex);
  // The running job has already left m_jobs, so an empty queue alone does not mean idle.
  return m_idle.wait_for(lock, timeout, [this] { return m_jobs.empty() && !m_running; });
}

bool ServiceWorker::IsWorkerThread() const {
  std::lock_guard lock(m_mutex);
  return m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id();
}

void ServiceWorker::Run() {
  std::unique_lock lock(m_mutex);
  while (true) {
    m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
    if (m_stop) break;
    Job job = std::move(m_jobs.front());
    m_jobs.pop_front();
    m_running = true;
    lock.unlock();
    try {
      job();
    } catch (const std::exception& e) {
      Log::Error("services", m_name + ": callback failed: " + e.what());
    } catch (...) {
      Log::Error("services", m_name + ": callback failed");
    }
    job = nullptr;  // captured state dies off the lock
    lock.lock();
    m_running = false;
    if (m_jobs.empty()) m_idle.notify_all();
  }
  m_running = false;
  m_idle.notify_all();
}

}  // namespace engine
