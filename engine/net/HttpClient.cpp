/*
 * Fetches URLs with libcurl, either on the calling thread or on one worker thread that takes
 * queued requests in order. Both ways share Prepare, which checks the request and sets up the
 * handle, and Finish, which turns curl's result into a response. Failures are reported in the
 * response's error text rather than thrown. Worker results go back through the post function given
 * to the constructor, so callbacks run wherever that function runs them. The mutex guards the job
 * queue and the stop flag, while a separate cancel flag interrupts a running transfer.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr const char* kTag = "net";
constexpr double kDefaultTimeoutSeconds = 30;
// How long the worker waits in one poll; a cancel wakes it earlier.
constexpr int kPollMs = 1000;

// libcurl's global setup must come before its other calls and is shared by the whole process, so
// it runs once however many clients are created.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The scheme is checked before curl sees the URL so that a refused URL never opens a socket
// and the error says why.
bool HasWebScheme(const std::string& url) {
  // Lowercased because schemes ignore case: "HTTPS" passes, while "ftp" or text without "://" is
  // refused.
  std::size_t colon = url.find("://");
  if (colon == std::string::npos) return false;
  std::string scheme = url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme == "http" || scheme == "https";
}

// One transfer's state, shared by the curl callbacks.
struct Transfer {
  // Not copyable, because curl keeps the addresses of this object and its error buffer; it must
  // stay in place until the handle is cleaned up.
  CURL* easy = nullptr;
  HttpResponse response;
  std::size_t maxBody = 0;
  bool tooLarge = false;
  const std::atomic<bool>* cancel = nullptr;
  char errorText[CURL_ERROR_SIZE] = {};

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
  }
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  // Compares with the room left rather than adding, so nothing can overflow; the body never
  // exceeds maxBody, so the subtraction cannot wrap either. With a cap of 100 and 90 bytes held, a
  // chunk of 16 is refused whole.
  if (n > t->maxBody - t->response.body.size()) {
    t->tooLarge = true;
    return 0;  // stops the transfer with a write error
  }
  t->response.body.insert(t->response.body.end(), data, data + n);
  return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  // A nonzero result makes curl abort the transfer. Blocking requests have no cancel flag and
  // always continue.
  return t->cancel && t->cancel->load() ? 1 : 0;
}

// Sets up the easy handle; false (with the response's error set) when the request is refused.
bool Prepare(Transfer& t, const HttpRequest& request, const std::atomic<bool>* cancel) {
  if (!HasWebScheme(request.url)) {
    t.response.error = "refused URL \"" + request.url + "\": only http and https are fetched";
    return false;
  }
  t.easy = curl_easy_init();
  if (!t.easy) {
    t.response.error = "cannot start a transfer";
    return false;
  }
  t.maxBody = request.maxBodyBytes;
  t.cancel = cancel;
  // Zero, negative, NaN and infinite timeouts all fall back to the default.
  double timeout = request.timeoutSeconds > 0 && std::isfinite(request.timeoutSeconds)
                       ? request.timeoutSeconds
                       : kDefaultTimeoutSeconds;
  // Kept between 1 ms and one day. The lower bound matters because curl reads 0 as no timeout at
  // all, which 0.0001 s would otherwise become.
  long timeoutMs = static_cast<long>(std::max(1.0, std::min(timeout * 1000.0, 86400000.0)));

  CURL* e = t.easy;
  // Redirects get their own protocol limit since HasWebScheme sees only the first URL. NOSIGNAL
  // keeps curl's timeouts from using signals, which do not mix with threads, and OnProgress is
  // called only while NOPROGRESS is 0.
  bool set = curl_easy_setopt(e, CURLOPT_URL, request.url.c_str()) == CURLE_OK &&
             curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
             curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
             curl_easy_setopt(e, CURLOPT_HTTPGET, 1L) == CURLE_OK &&
             curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
             curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, request.maxRedirects))) ==
                 CURLE_OK &&
             curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs) == CURLE_OK &&
             curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
             curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText) == CURLE_OK &&
             curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody) == CURLE_OK &&
             curl_easy_setopt(e, CURLOPT_WRITEDATA, &t) == CURLE_OK &&
             curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &OnProgress) == CURLE_OK &&
             curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t) == CURLE_OK &&
             curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
  // A declared length over the cap fails before any of the body is read.
  if (set && request.maxBodyBytes < static_cast<std::size_t>(INT64_MAX))
    set = curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes)) == CURLE_OK;
  if (!set) {
    t.response.error = "cannot set up the transfer";
    return false;
  }
  return true;
}

// Fills status, ok and error from the finished transfer.
void Finish(Transfer& t, CURLcode code, const HttpRequest& request) {
  HttpResponse& r = t.response;
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  r.status = static_cast<int>(status);
  // CURLE_OK only means that the exchange finished: a 404 arrives here too, gets an error text and
  // keeps its body.
  if (code == CURLE_OK) {
    r.ok = r.status >= 200 && r.status <= 299;
    if (!r.ok) r.error = "HTTP status " + std::to_string(r.status);
    return;
  }
  // A broken transfer may have delivered part of the body, which must not pass for the whole.
  r.body.clear();
  // tooLarge comes first because a stop by OnBody reaches here as a general write error.
  if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    r.error = "body larger than " + std::to_string(request.maxBodyBytes) + " bytes";
  } else if (code == CURLE_TOO_MANY_REDIRECTS) {
    r.error = "more than " + std::to_string(std::max(0, request.maxRedirects)) + " redirects";
  } else if (code == CURLE_ABORTED_BY_CALLBACK) {
    r.error = "cancelled";
  } else {
    r.error = curl_easy_strerror(code);
    if (t.errorText[0] != '\0') r.error += std::string(": ") + t.errorText;
  }
}

}  // namespace

HttpClient::HttpClient(Post postToMainThread)
    : m_post(std::move(postToMainThread)), m_alive(std::make_shared<bool>(true)) {
  GlobalInit();
  m_multi = curl_multi_init();
  if (!m_multi) Log::Error(kTag, "cannot start the HTTP client; requests will fail");
  // Started last, so that the worker finds the multi handle already in place.
  m_worker = std::thread([this] { WorkerLoop(); });
}

// The order matters. Stopping is set under the lock so that the worker cannot miss it between its
// test and its wait; the cancel flag and the wakeup then end a running transfer; the multi handle
// is freed only after the join, since the worker uses it until then. Requests still queued are
// dropped without a callback.
HttpClient::~HttpClient() {
  *m_alive = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
    m_jobs.clear();
  }
  m_cancel = true;
  m_wake.notify_all();
  if (m_multi) curl_multi_wakeup(m_multi);
  if (m_worker.joinable()) m_worker.join();
  if (m_multi) curl_multi_cleanup(m_multi);
}

void HttpClient::Get(const HttpRequest& request, Callback onDone) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_jobs.push_back(Job{request, std::move(onDone)});
  }
  m_wake.notify_one();
}

// Runs on the caller's thread with a handle of its own, past the queue, and only its timeout or an
// error ends it early.
HttpResponse HttpClient::GetBlocking(const HttpRequest& request) {
  Transfer t;
  if (!Prepare(t, request, nullptr)) return std::move(t.response);
  Finish(t, curl_easy_perform(t.easy), request);
  return std::move(t.response);
}

// The multi handle outlives the single transfer, so curl can reuse open connections from one job
// to the next.
HttpResponse HttpClient::PerformOnWorker(const HttpRequest& request) {
  Transfer t;
  if (!m_multi) {
    t.response.error = "HTTP client not started";
    return std::move(t.response);
  }
  if (!Prepare(t, request, &m_cancel)) return std::move(t.response);
  CURLM* multi = m_multi;
  if (curl_multi_add_handle(multi, t.easy) != CURLM_OK) {
    t.response.error = "cannot start a transfer";
    return std::move(t.response);
  }
  // Stands if the loop ends through m_cancel, so that Finish reports the request as cancelled.
  CURLcode code = CURLE_ABORTED_BY_CALLBACK;
  bool done = false;
  while (!done && !m_cancel) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == t.easy) {
        code = msg->data.result;
        done = true;
      }
    }
    // Sleeps until there is socket activity, a wakeup from the destructor or the time limit,
    // instead of spinning.
    if (!done) curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
  }
  // Must happen before t goes out of scope, because its destructor cleans up the easy handle.
  curl_multi_remove_handle(multi, t.easy);
  Finish(t, code, request);
  return std::move(t.response);
}

void HttpClient::WorkerLoop() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      // The lock is held only while a job is taken, so Get can add more during a transfer.
      // Stopping is tested before the queue.
      m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
      if (m_stopping) return;
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
    }
    HttpResponse response = PerformOnWorker(job.request);
    if (m_cancel) return;  // the client is going away; nobody is left to tell
    if (!job.onDone) continue;
    // The posted function may run after the client is gone, so it holds a share of the alive flag
    // and touches no member. The flag is a plain bool, so this relies on the client being
    // destroyed on the thread that runs posted functions.
    m_post([alive = m_alive, onDone = std::move(job.onDone), response = std::move(response)] {
      if (*alive) onDone(response);
    });
  }
}

}  // namespace engine
