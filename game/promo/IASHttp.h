#pragma once
// The promo feed's HTTP: GETs over the engine's client whose answers wait in a queue of their
// own until the manager drains it in its frame, so they land on the main thread between frames.
// Tests and tools can block until an answer is queued instead of spinning frames.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/MainThreadDispatcher.h"
#include "engine/net/HttpClient.h"

class IASHttp {
 public:
  IASHttp();
  ~IASHttp();
  IASHttp(const IASHttp&) = delete;
  IASHttp& operator=(const IASHttp&) = delete;

  /// Queues a GET; onDone runs at a later Drain on the main thread.
  void Get(const std::string& url, std::size_t maxBodyBytes, std::function<void(const engine::HttpResponse&)> onDone);
  /// Runs the answers queued so far. Main thread.
  void Drain();
  /// Requests sent whose answers have not run yet.
  int InFlight() const { return m_inFlight; }
  /// Blocks until an answer is queued (or one already is), at most `seconds`. False on time-out.
  bool WaitForAnswer(double seconds);

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable queued;
    engine::MainThreadDispatcher answers;
  };
  std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
  std::unique_ptr<engine::HttpClient> m_client;
  int m_inFlight = 0;
};
