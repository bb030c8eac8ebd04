/*
 * Runs the HTTP client against a local server whose answers are chosen by Route from the request
 * path. Blocking calls return their response directly, so those tests give the client a post
 * function that does nothing. Asynchronous calls hand their completion to a post function, which
 * queues it on the dispatcher, and it runs only when the test calls Drain on its own thread.
 * CountingPost and WaitForPosts let a test wait until completions are queued without running them.
 */
#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/MainThreadDispatcher.h"
#include "tests/support/LoopbackServer.h"

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using zindle::test::LoopbackServer;

// Holds a zero byte at the very start, so a body handled anywhere as a C string would come back
// empty.
std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  return bytes;
}

// "GET /a/b HTTP/1.1" -> "/a/b"
std::string PathOf(const std::string& requestLine) {
  // In the example the first space is at 3, so the path starts at 4 and runs for 4 characters up
  // to the space at 8.
  std::size_t start = requestLine.find(' ') + 1;
  return requestLine.substr(start, requestLine.find(' ', start) - start);
}

// Keeps no state, so a reply depends on the path alone and not on earlier requests. An empty
// optional means that no reply is sent, which is how the tests get a request that hangs.
std::optional<std::string> Route(const std::string& requestLine) {
  const std::string path = PathOf(requestLine);
  if (path == "/text") return LoopbackServer::Reply(200, "hello, world");
  if (path == "/bytes") return LoopbackServer::Reply(200, AllBytes());
  if (path == "/missing") return LoopbackServer::Reply(404, "not here");
  if (path == "/created") return LoopbackServer::Reply(201, "");
  if (path == "/big") return LoopbackServer::Reply(200, std::string(100, 'b'));
  // Chunk sizes are hexadecimal: 32 is 50 bytes, so two chunks make 100. The total is never
  // announced in a header, which leaves the client to count bytes as they arrive.
  if (path == "/big-chunked")
    return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
           "32\r\n" + std::string(50, 'c') + "\r\n32\r\n" + std::string(50, 'c') + "\r\n0\r\n\r\n";
  if (path == "/to-file") return LoopbackServer::Reply(302, "", "Location: file:///etc/passwd\r\n");
  if (path == "/to-ftp") return LoopbackServer::Reply(302, "", "Location: ftp://127.0.0.1/text\r\n");
  if (path.rfind("/redirect/", 0) == 0) {
    // Skips the ten characters of "/redirect/". The number is how many redirects remain:
    // /redirect/2 leads to /redirect/1, then /redirect/0, which answers "arrived".
    int left = std::atoi(path.c_str() + 10);
    if (left <= 0) return LoopbackServer::Reply(200, "arrived");
    return LoopbackServer::Reply(302, "", "Location: /redirect/" + std::to_string(left - 1) + "\r\n");
  }
  if (path == "/silent") return std::nullopt;
  return LoopbackServer::Reply(500, "no route");
}

// Clients are local to each test body and so are destroyed before these members. CountingPost
// captures the fixture by pointer and relies on that order.
class HttpClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The loopback server must be reached directly, whatever the environment says.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      ::unsetenv(name);
  }

  // The timeout turns a hung request into a failure after 10 seconds instead of blocking the whole
  // run.
  HttpRequest Request(const std::string& path) const {
    HttpRequest request;
    request.url = server.Url(path);
    request.timeoutSeconds = 10;
    return request;
  }

  LoopbackServer server{&Route};
  // Posts to the dispatcher and counts posts, so a test can wait for a completion to be queued.
  engine::MainThreadDispatcher dispatcher;
  // Guards posted, which is changed inside the post function and read by the waiting test.
  std::mutex postedMutex;
  std::condition_variable postedChanged;
  int posted = 0;

  HttpClient::Post CountingPost() {
    return [this](std::function<void()> action) {
      dispatcher.Enqueue(std::move(action));
      // Counted only after the action is in the queue. In the other order a waiting test could
      // wake up and drain before the completion was there.
      std::lock_guard<std::mutex> lock(postedMutex);
      ++posted;
      postedChanged.notify_all();
    };
  }
  // The condition is tested before sleeping, so posts that came earlier are not missed. The count
  // is never reset and covers all clients of the test. Returns false if the posts do not come
  // within 20 seconds.
  bool WaitForPosts(int count) {
    std::unique_lock<std::mutex> lock(postedMutex);
    return postedChanged.wait_for(lock, std::chrono::seconds(20), [&] { return posted >= count; });
  }
};

TEST_F(HttpClientTest, ResponsesCarryStatusAndBody) {
  struct Case {
    const char* path;
    bool ok;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {"/text", true, 200, "hello, world"},
      {"/bytes", true, 200, AllBytes()},
      {"/created", true, 201, ""},
      {"/missing", false, 404, "not here"},
      {"/redirect/2", true, 200, "arrived"},
  };
  HttpClient client([](std::function<void()>) {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    HttpResponse r = client.GetBlocking(Request(c.path));
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.text(), c.body);
    // An error status still delivers its body, but ok is false and the message names the status,
    // such as 404.
    if (c.ok) EXPECT_EQ(r.error, "");
    else EXPECT_NE(r.error.find(std::to_string(c.status)), std::string::npos) << r.error;
  }
  for (const std::string& line : server.Requests()) EXPECT_EQ(line.rfind("GET ", 0), 0u) << line;
}

TEST_F(HttpClientTest, RedirectsBeyondTheLimitFail) {
  struct Case {
    const char* path;
    int maxRedirects;
    bool ok;
  };
  // The limit is the number of redirects that may be followed, so three with a limit of 3 arrive
  // and the fourth fails. A limit of 0 still allows a page that does not redirect.
  const Case cases[] = {
      {"/redirect/3", 3, true},
      {"/redirect/4", 3, false},
      {"/redirect/0", 0, true},
      {"/redirect/1", 0, false},
      {"/redirect/1", -1, false},  // negative is no redirect at all, not unlimited
  };
  HttpClient client([](std::function<void()>) {});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " limit " + std::to_string(c.maxRedirects));
    HttpRequest request = Request(c.path);
    request.maxRedirects = c.maxRedirects;
    HttpResponse r = client.GetBlocking(request);
    EXPECT_EQ(r.ok, c.ok) << r.error;
    if (c.ok) {
      EXPECT_EQ(r.text(), "arrived");
    } else {
      EXPECT_TRUE(r.body.empty());
      EXPECT_NE(r.error.find("redirect"), std::string::npos) << r.error;
    }
  }
}

TEST_F(HttpClientTest, OnlyWebSchemesAreFetchedRedirectsIncluded) {
  HttpClient client([](std::function<void()>) {});
  const std::string hostPort = "127.0.0.1:" + std::to_string(server.Port());
  // The ftp and gopher addresses and the one without a scheme point at the running server, so a
  // request that slipped through would show up in its list.
  for (const std::string& url : {std::string("file:///etc/passwd"), "ftp://" + hostPort + "/text",
                                "gopher://" + hostPort + "/text", hostPort + "/text", std::string("")}) {
    SCOPED_TRACE(url);
    HttpResponse r = client.GetBlocking(HttpRequest{url});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
    EXPECT_NE(r.error.find("http"), std::string::npos) << r.error;
  }
  // Has to come before the fetches below, which do reach the server.
  EXPECT_TRUE(server.Requests().empty());

  // Scheme case does not matter.
  EXPECT_TRUE(client.GetBlocking(HttpRequest{"HTTP://" + hostPort + "/text"}).ok);

  // The first address is plain http and allowed, so the scheme has to be checked again for the
  // redirect target.
  for (const char* path : {"/to-file", "/to-ftp"}) {
    SCOPED_TRACE(path);
    HttpResponse r = client.GetBlocking(Request(path));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.body.empty());
    // Refused as a protocol, not merely a connection that failed.
    EXPECT_NE(r.error.find("Unsupported protocol"), std::string::npos) << r.error;
  }
}

// The cap is inclusive: 100 bytes fail at 99 and pass at 100. On failure the bytes already
// received are not handed out, so a caller never sees a cut-off body. Both a plain and a chunked
// reply are tried, because a chunked one gives no total in advance.
TEST_F(HttpClientTest, BodyOverTheCapFails) {
  HttpClient client([](std::function<void()>) {});
  for (const char* path : {"/big", "/big-chunked"}) {
    SCOPED_TRACE(path);
    HttpRequest request = Request(path);
    request.maxBodyBytes = 99;
    HttpResponse r = client.GetBlocking(request);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.body.empty());
    EXPECT_NE(r.error.find("larger than 99"), std::string::npos) << r.error;

    request.maxBodyBytes = 100;
    r = client.GetBlocking(request);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.body.size(), 100u);
  }
}

TEST_F(HttpClientTest, TimeoutsAndRefusedConnectionsReportNoStatus) {
  HttpClient client([](std::function<void()>) {});
  HttpRequest silent = Request("/silent");
  // Replaces the usual 10 seconds to keep the test quick, as this request can only end by timing
  // out.
  silent.timeoutSeconds = 0.2;
  HttpRequest closed{"http://127.0.0.1:" + std::to_string(LoopbackServer::ClosedPort()) + "/text"};
  for (const HttpRequest& request : {silent, closed}) {
    SCOPED_TRACE(request.url);
    HttpResponse r = client.GetBlocking(request);
    EXPECT_FALSE(r.ok);
    // Status 0 means that no HTTP response was received, which tells these failures apart from an
    // error page.
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
    EXPECT_FALSE(r.error.empty());
  }
}

TEST_F(HttpClientTest, CompletionsRunInOrderOnlyWhenTheMainThreadDrains) {
  HttpClient client(CountingPost());
  const std::thread::id mainThread = std::this_thread::get_id();
  std::vector<std::string> seen;
  auto record = [&](const std::string& name) {
    // The name is copied into the callback because the callback outlives the parameter. The other
    // captures are locals of the test, which last until after the drain.
    return [&, name](const HttpResponse& r) {
      EXPECT_EQ(std::this_thread::get_id(), mainThread);
      seen.push_back(name + ":" + std::to_string(r.status) + ":" + r.text() + (r.ok ? "" : ":failed"));
    };
  };
  client.Get(Request("/text"), record("a"));
  client.Get(Request("/missing"), record("b"));
  // Fails on its scheme without touching the network, yet must still wait its turn behind "b".
  client.Get(HttpRequest{"file:///etc/passwd"}, record("c"));
  client.Get(Request("/redirect/1"), record("d"));
  ASSERT_TRUE(WaitForPosts(4));
  // All four completions are queued, and none may have run. Reading seen without a lock is fine
  // because its callbacks run on this thread only.
  EXPECT_TRUE(seen.empty());

  dispatcher.Drain();
  // Each entry is name, status, body and a failure mark, so "c:0::failed" has status 0 and an
  // empty body.
  EXPECT_EQ(seen, (std::vector<std::string>{"a:200:hello, world", "b:404:not here:failed", "c:0::failed",
                                            "d:200:arrived"}));
}

TEST_F(HttpClientTest, DispatcherConstructorDeliversThroughTheDispatcher) {
  HttpClient client(dispatcher);
  std::optional<HttpResponse> got;
  client.Get(Request("/text"), [&](const HttpResponse& r) { got = r; });
  // Posts are not counted with this constructor, so the test polls the queue, with a deadline so
  // that a lost completion cannot hang it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (dispatcher.Pending() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_FALSE(got);
  dispatcher.Drain();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->text(), "hello, world");
}

TEST_F(HttpClientTest, DestroyingTheClientCancelsAndSkipsItsCompletions) {
  // Lives outside both blocks because the callbacks refer to it and the drain comes after the
  // clients are gone.
  bool called = false;
  {
    // A request the server never answers, with a long timeout: destruction must not wait for it.
    HttpClient client(CountingPost());
    HttpRequest request = Request("/silent");
    request.timeoutSeconds = 600;
    client.Get(request, [&](const HttpResponse&) { called = true; });
    client.Get(Request("/text"), [&](const HttpResponse&) { called = true; });
    // Makes sure the silent request is in flight and the second one is waiting behind it, so
    // destruction has to deal with both.
    ASSERT_TRUE(server.WaitForRequests(1));
  }
  {
    // A completion already posted but not yet drained.
    HttpClient client(CountingPost());
    client.Get(Request("/text"), [&](const HttpResponse&) { called = true; });
    ASSERT_TRUE(WaitForPosts(1));
    // The two are /silent from the first client and /text from this one.
    EXPECT_EQ(server.Requests().size(), 2u);  // the queued request was dropped, never sent
  }
  // The posted completion is still in the queue although its client no longer exists, so it has to
  // notice that and do nothing.
  dispatcher.Drain();
  EXPECT_FALSE(called);
}

}  // namespace
