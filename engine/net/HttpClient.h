#pragma once
// HTTP GET over libcurl. Get() runs the request on the client's worker thread and delivers the
// response through the "post to main thread" function, so completions run on the main thread
// when it drains its queue. Only http and https URLs are fetched, redirects included; nothing
// but GET is ever sent.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/MainThreadDispatcher.h"

namespace engine {

struct HttpRequest {
  std::string url;                          ///< http:// or https:// only
  double timeoutSeconds = 30;               ///< whole transfer, s; not positive means the default
  int maxRedirects = 5;                     ///< more redirects than this fail the request; < 0 is 0
  std::size_t maxBodyBytes = 32u << 20;     ///< a longer body fails the request
};

struct HttpResponse {
  bool ok = false;             ///< the transfer succeeded and the status is 200-299
  int status = 0;              ///< last HTTP status, 0 when no response came
  std::vector<uint8_t> body;   ///< empty when the transfer failed
  std::string error;           ///< why ok is false; empty when ok

  std::string text() const { return std::string(body.begin(), body.end()); }
};

class HttpClient {
 public:
  using Post = std::function<void(std::function<void()>)>;
  using Callback = std::function<void(const HttpResponse&)>;

  /// post queues an action for the main thread; it must be callable from any thread.
  explicit HttpClient(Post postToMainThread);
  /// Completions go through the dispatcher, which must outlive the client.
  explicit HttpClient(MainThreadDispatcher& dispatcher)
      : HttpClient([&dispatcher](std::function<void()> action) { dispatcher.Enqueue(std::move(action)); }) {}
  /// Cancels the running request, drops queued ones and joins the worker. Completions already
  /// posted but not yet run are skipped once the client is gone. Main thread.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  /// Queues a GET; onDone runs on the main thread with the response. Main thread.
  void Get(const HttpRequest& request, Callback onDone);
  /// Performs a GET on the calling thread (tools and tests).
  HttpResponse GetBlocking(const HttpRequest& request);

 private:
  struct Job {
    HttpRequest request;
    Callback onDone;
  };

  void WorkerLoop();
  HttpResponse PerformOnWorker(const HttpRequest& request);

  Post m_post;
  std::shared_ptr<bool> m_alive;  // read on the main thread only, by posted completions
  std::atomic<bool> m_cancel{false};
  void* m_multi = nullptr;        // the worker's curl multi handle; woken to cancel
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<Job> m_jobs;
  bool m_stopping = false;
  std::thread m_worker;
};

}  // namespace engine
