/*
 * Sends GETs through the client and parks each answer in a shared queue until Drain runs it. The
 * posting callback holds its own reference to that queue.
 */
#include "game/promo/IASHttp.h"

#include <chrono>

IASHttp::IASHttp() {
  std::shared_ptr<Shared> shared = m_shared;
  m_client = std::make_unique<engine::HttpClient>([shared](std::function<void()> action) {
    shared->answers.Enqueue(std::move(action));
    // Locking after the enqueue closes the gap between a waiter's test of Pending and its sleep;
    // otherwise the notification could be missed.
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->queued.notify_all();
  });
}

// The client goes first: it joins its worker, so nothing posts into the queue after this.
IASHttp::~IASHttp() { m_client.reset(); }

void IASHttp::Get(const std::string& url, std::size_t maxBodyBytes, std::function<void(const engine::HttpResponse&)> onDone) {
  engine::HttpRequest request;
  request.url = url;
  request.timeoutSeconds = 20;
  request.maxBodyBytes = maxBodyBytes;
  ++m_inFlight;
  m_client->Get(request, [this, onDone = std::move(onDone)](const engine::HttpResponse& response) {
    // Lowered first, so onDone already sees its own request as finished.
    --m_inFlight;
    onDone(response);
  });
}

void IASHttp::Drain() { m_shared->answers.Drain(); }

bool IASHttp::WaitForAnswer(double seconds) {
  std::unique_lock<std::mutex> lock(m_shared->mutex);
  return m_shared->queued.wait_for(lock, std::chrono::duration<double>(seconds),
                                   [&] { return m_shared->answers.Pending() > 0; });
}
