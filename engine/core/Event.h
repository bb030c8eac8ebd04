#pragma once
// Event<Args...>: a list of handlers called in the order they were added. Adding the same
// handler twice keeps one (handlers are identified by owner and member function, or by a key).
// Handlers on an engine Object are skipped once it is destroyed. Handlers may add or remove
// handlers while the event runs; the changes apply from the next Invoke.

#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

template <class... Args>
class Event {
 public:
  /// Adds `method` of `owner`; a second add of the same pair is ignored.
  template <class T>
  void Add(T* owner, void (T::*method)(Args...)) {
    Key key = MakeKey(owner, method);
    DropDead();  // a new object may reuse a destroyed one's address
    if (Find(key) >= 0) return;
    std::shared_ptr<detail::Handle> alive;
    if constexpr (std::is_base_of_v<Object, T>) alive = static_cast<const Object*>(owner)->handle();
    m_handlers.push_back({key, [owner, method](Args... a) { (owner->*method)(a...); }, std::move(alive)});
  }
  template <class T>
  void Remove(T* owner, void (T::*method)(Args...)) {
    Erase(MakeKey(owner, method));
  }
  /// Adds a handler under a key of the caller's choice (e.g. `this`); one per key.
  void Add(const void* key, std::function<void(Args...)> fn) {
    Key k{key, {}};
    if (Find(k) >= 0) return;
    m_handlers.push_back({k, std::move(fn), nullptr});
  }
  void Remove(const void* key) { Erase(Key{key, {}}); }
  void Clear() { m_handlers.clear(); }
  bool empty() const { return m_handlers.empty(); }
  std::size_t size() const { return m_handlers.size(); }

  void Invoke(Args... args) const {
    auto copy = m_handlers;  // handlers may change the list
    for (const auto& h : copy) {
      if (h.alive && !h.alive->target) continue;
      if (Find(h.key) < 0) continue;  // removed by an earlier handler of this call
      h.fn(args...);
    }
  }
  void operator()(Args... args) const { Invoke(args...); }

 private:
  struct Key {
    const void* owner;
    unsigned char method[2 * sizeof(void*)];
    bool operator==(const Key& o) const { return owner == o.owner && std::memcmp(method, o.method, sizeof method) == 0; }
  };
  struct Handler {
    Key key;
    std::function<void(Args...)> fn;
    std::shared_ptr<detail::Handle> alive;
  };
  template <class T, class M>
  static Key MakeKey(T* owner, M method) {
    static_assert(sizeof(M) <= sizeof(Key::method));
    Key k{static_cast<const void*>(owner), {}};
    std::memcpy(k.method, &method, sizeof(M));
    return k;
  }
  void DropDead() {
    std::erase_if(m_handlers, [](const Handler& h) { return h.alive && !h.alive->target; });
  }
  int Find(const Key& key) const {
    for (std::size_t i = 0; i < m_handlers.size(); ++i)
      if (m_handlers[i].key == key) return static_cast<int>(i);
    return -1;
  }
  void Erase(const Key& key) {
    int i = Find(key);
    if (i >= 0) m_handlers.erase(m_handlers.begin() + i);
  }

  std::vector<Handler> m_handlers;
};

}  // namespace engine
