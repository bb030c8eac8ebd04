#pragma once
// Named calls: the operations of a behaviour that Invoke, InvokeRepeating, SendMessage and
// BroadcastMessage may reach by name. A behaviour lists them in one table beside its class:
//
//   const engine::CallTable* Spawner::Calls() const {
//     static const engine::CallTable table = engine::CallTable::Of<Spawner>({
//         {"Spawn", &Spawner::Spawn},
//         {"SetCount", &Spawner::SetCount},   // void SetCount(int)
//     });
//     return &table;
//   }

#include <any>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace engine {

class Behaviour;

class CallTable {
 public:
  /// Calls the operation; `arg` is the message argument (may be empty for no argument).
  using Thunk = std::function<void(Behaviour&, const std::any& arg)>;

  struct Entry {
    std::string name;
    Thunk thunk;

    template <class T>
    Entry(std::string n, void (T::*method)()) : name(std::move(n)) {
      thunk = [method](Behaviour& b, const std::any&) { (static_cast<T&>(b).*method)(); };
    }
    template <class T, class A>
    Entry(std::string n, void (T::*method)(A)) : name(std::move(n)) {
      thunk = [method](Behaviour& b, const std::any& arg) {
        using V = std::decay_t<A>;
        const V* v = std::any_cast<V>(&arg);
        (static_cast<T&>(b).*method)(v ? *v : V{});
      };
    }
  };

  template <class T>
  static CallTable Of(std::initializer_list<Entry> entries) {
    CallTable table;
    for (const auto& e : entries) table.m_calls.emplace(e.name, e.thunk);
    return table;
  }

  const Thunk* Find(std::string_view name) const {
    auto it = m_calls.find(std::string(name));
    return it == m_calls.end() ? nullptr : &it->second;
  }

 private:
  std::unordered_map<std::string, Thunk> m_calls;
};

enum class SendMessageOptions { RequireReceiver, DontRequireReceiver };

}  // namespace engine
