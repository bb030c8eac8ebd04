/*
 * Queues actions under a mutex and runs them, in the order they were added, on the thread that
 * calls Drain.
 */
#include "engine/core/MainThreadDispatcher.h"

#include <exception>

#include "engine/core/Log.h"

namespace engine {

void MainThreadDispatcher::Enqueue(Action action) {
  if (!action) return;
  std::lock_guard lock(m_mutex);
  m_queue.push_back(std::move(action));
}

void MainThreadDispatcher::Drain() {
  // An action that calls Drain itself returns here.
  if (m_draining) return;
  m_draining = true;
  std::vector<Action> running;
  {
    std::lock_guard lock(m_mutex);
    // Swapped out so that actions run without the lock and may call Enqueue; what they add waits
    // for the next Drain.
    running.swap(m_queue);
  }
  for (auto& action : running) {
    try {
      action();
    } catch (const std::exception& e) {
      Log::Error("core", std::string("dispatched action failed: ") + e.what());
    } catch (...) {
      Log::Error("core", "dispatched action failed");
    }
  }
  m_draining = false;
}

std::size_t MainThreadDispatcher::Pending() const {
  std::lock_guard lock(m_mutex);
  return m_queue.size();
}

}  // namespace engine
