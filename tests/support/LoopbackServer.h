#pragma once
// A tiny HTTP server on 127.0.0.1 for client tests. Each connection's request head is read and
// handed to the handler, whose raw reply is written back before the connection is closed. A
// handler returning nullopt leaves the connection open and silent until the server stops.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zindle::test {

class LoopbackServer {
 public:
  /// Gets the request's first line ("GET /path HTTP/1.1"), returns the whole raw reply.
  using Handler = std::function<std::optional<std::string>(const std::string& requestLine)>;

  explicit LoopbackServer(Handler handler) : m_handler(std::move(handler)) {
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m_listen, 16) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      return;
    m_port = ntohs(addr.sin_port);
    if (::pipe(m_stopPipe) != 0) return;
    m_thread = std::thread([this] { Serve(); });
  }

  ~LoopbackServer() {
    if (m_thread.joinable()) {
      char byte = 1;
      (void)::write(m_stopPipe[1], &byte, 1);
      m_thread.join();
    }
    for (int fd : m_silent) ::close(fd);
    for (int fd : {m_listen, m_stopPipe[0], m_stopPipe[1]})
      if (fd >= 0) ::close(fd);
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int Port() const { return m_port; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

  /// Request lines received so far.
  std::vector<std::string> Requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
  }

  /// Waits until count requests have arrived; false after a generous deadline.
  bool WaitForRequests(std::size_t count) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_arrived.wait_for(lock, std::chrono::seconds(20), [&] { return m_requests.size() >= count; });
  }

  /// A reply with the given status and body, and a Content-Length.
  static std::string Reply(int status, const std::string& body, const std::string& extraHeaders = "") {
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
  }

  /// A port on which nothing listens: bound, then closed again.
  static int ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
  }

 private:
  void Serve() {
    for (;;) {
      pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents) return;
      if (!(fds[0].revents & POLLIN)) continue;
      int conn = ::accept(m_listen, nullptr, nullptr);
      if (conn < 0) continue;
      std::optional<std::string> reply = m_handler(ReadHead(conn));
      if (!reply) {
        m_silent.push_back(conn);
        continue;
      }
      for (std::size_t sent = 0; sent < reply->size();) {
        ssize_t n = ::send(conn, reply->data() + sent, reply->size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      ::close(conn);
    }
  }

  // Reads up to the blank line ending the head; returns and records the first line.
  std::string ReadHead(int conn) {
    std::string head;
    char buf[1024];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
      ssize_t n = ::recv(conn, buf, sizeof buf, 0);
      if (n <= 0) break;
      head.append(buf, static_cast<std::size_t>(n));
    }
    std::string line = head.substr(0, head.find("\r\n"));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.push_back(line);
    m_arrived.notify_all();
    return line;
  }

  Handler m_handler;
  int m_listen = -1;
  int m_port = 0;
  int m_stopPipe[2] = {-1, -1};
  std::vector<int> m_silent;
  mutable std::mutex m_mutex;
  std::vector<std::string> m_requests;
  std::condition_variable m_arrived;
  std::thread m_thread;
};

}  // namespace zindle::test
