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
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "engine/core/Log.h"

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
      thunk = [method, callName = name](Behaviour& b, const std::any& arg) {
        using V = std::decay_t<A>;
        V value{};
        if (!ConvertArg(arg, value)) {
          // A wrong-typed argument must not reach the operation as a made-up default.
          Log::Error("core", "named call " + callName + ": argument of the wrong type, call skipped");
          return;
        }
        (static_cast<T&>(b).*method)(value);
      };
    }
  };

  /// Reads a message argument as V: no argument gives V{}; numbers convert between the
  /// arithmetic types, and C strings and string views convert to std::string.
  template <class V>
  static bool ConvertArg(const std::any& arg, V& out) {
    if (!arg.has_value()) return true;
    if (const V* v = std::any_cast<V>(&arg)) {
      out = *v;
      return true;
    }
    if constexpr (std::is_arithmetic_v<V>) {
      return ConvertNumber<V, int, float, double, bool, long, long long, unsigned, unsigned long, short,
                           unsigned short, char, signed char, unsigned char>(arg, out);
    } else if constexpr (std::is_same_v<V, std::string>) {
      if (auto* p = std::any_cast<const char*>(&arg)) return (out = *p ? *p : ""), true;
      if (auto* p = std::any_cast<char*>(&arg)) return (out = *p ? *p : ""), true;
      if (auto* p = std::any_cast<std::string_view>(&arg)) return (out = std::string(*p)), true;
    }
    return false;
  }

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
  template <class V, class... From>
  static bool ConvertNumber(const std::any& arg, V& out) {
    return ((TryNumber<V, From>(arg, out)) || ...);
  }
  template <class V, class F>
  static bool TryNumber(const std::any& arg, V& out) {
    const F* f = std::any_cast<F>(&arg);
    if (!f) return false;
    out = static_cast<V>(*f);
    return true;
  }

  std::unordered_map<std::string, Thunk> m_calls;
};

enum class SendMessageOptions { RequireReceiver, DontRequireReceiver };

}  // namespace engine
