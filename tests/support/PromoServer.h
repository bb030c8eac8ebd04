#pragma once
// A local promo server for tests and for trying the promo feed on the desktop: on a free port of
// 127.0.0.1 it serves catalogues ("/ad/<n>.json"), images ("/uploads/adverts/<name>") and answers
// impression and click pings ("/track/..." and "/click/..."), counting what it was asked. Pings
// can be held unanswered, to play a slow server.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/LoopbackServer.h"

namespace zindle::test {

class PromoServer {
 public:
  PromoServer() : m_server([this](const std::string& line) { return Route(line); }) {}

  /// "127.0.0.1:<port>", the promo host setting that reaches this server.
  std::string Host() const { return "127.0.0.1:" + std::to_string(m_server.Port()); }
  std::string Url(const std::string& path) const { return m_server.Url(path); }
  /// An image link under the path the catalogues use.
  std::string ImageUrl(const std::string& name) const { return Url("/uploads/adverts/" + name); }

  void SetCatalogue(int number, std::string json) { Set(m_catalogues[number], std::move(json)); }
  void SetImage(const std::string& name, std::string bytes) { Set(m_images[name], std::move(bytes)); }
  /// While set, pings get no answer until the server stops.
  void HoldPings(bool hold) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_holdPings = hold;
  }

  /// Paths asked for, in order.
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (const std::string& line : m_server.Requests()) paths.push_back(PathOf(line));
    return paths;
  }
  /// How many requests asked for `path` exactly, or (with a trailing '*') for paths starting so.
  int Count(const std::string& path) const {
    int n = 0;
    bool prefix = !path.empty() && path.back() == '*';
    std::string want = prefix ? path.substr(0, path.size() - 1) : path;
    for (const std::string& p : Paths())
      if (prefix ? p.rfind(want, 0) == 0 : p == want) ++n;
    return n;
  }
  int Pings() const { return Count("/track/*") + Count("/click/*"); }
  bool WaitForRequests(std::size_t count) { return m_server.WaitForRequests(count); }

  /// A catalogue entry as the promo server writes it.
  static std::string Entry(const std::string& slotid, int adid, long long updatetime, bool active,
                           const std::string& adurl, const std::string& imgurl, const std::string& animated = "") {
    std::string e = "{\"slotid\":\"" + slotid + "\",\"adid\":" + std::to_string(adid) +
                    ",\"updatetime\":" + std::to_string(updatetime) + ",\"active\":" + (active ? "true" : "false") +
                    ",\"adurl\":\"" + adurl + "\",\"imgurl\":\"" + imgurl + "\"";
    if (!animated.empty()) e += ",\"animated_imgurl\":\"" + animated + "\"";
    return e + "}";
  }
  static std::string Catalogue(const std::vector<std::string>& entries) {
    std::string s = "{\"slots\":[";
    for (std::size_t i = 0; i < entries.size(); ++i) s += (i ? "," : "") + entries[i];
    return s + "]}";
  }

 private:
  static std::string PathOf(const std::string& requestLine) {
    std::size_t start = requestLine.find(' ') + 1;
    return requestLine.substr(start, requestLine.find(' ', start) - start);
  }
  void Set(std::string& slot, std::string value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    slot = std::move(value);
  }

  std::optional<std::string> Route(const std::string& line) {
    const std::string path = PathOf(line);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (path.rfind("/track/", 0) == 0 || path.rfind("/click/", 0) == 0) {
      if (m_holdPings) return std::nullopt;
      return LoopbackServer::Reply(200, "ok");
    }
    if (path.rfind("/ad/", 0) == 0 && path.size() > 9 && path.compare(path.size() - 5, 5, ".json") == 0) {
      auto it = m_catalogues.find(std::atoi(path.c_str() + 4));
      if (it != m_catalogues.end()) return LoopbackServer::Reply(200, it->second, "Content-Type: application/json\r\n");
    }
    if (path.rfind("/uploads/adverts/", 0) == 0) {
      auto it = m_images.find(path.substr(17));
      if (it != m_images.end()) return LoopbackServer::Reply(200, it->second, "Content-Type: image/png\r\n");
    }
    return LoopbackServer::Reply(404, "not found");
  }

  mutable std::mutex m_mutex;
  std::map<int, std::string> m_catalogues;
  std::map<std::string, std::string> m_images;
  bool m_holdPings = false;
  LoopbackServer m_server;  // last: it stops before the tables it reads go
};

}  // namespace zindle::test
