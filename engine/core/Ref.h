#pragma once
// Ref<T>: a handle to a scene object or component that reads as null once its target is
// destroyed. Every stored reference from one object to another is a Ref, never a raw pointer.
//
// T may be incomplete wherever a Ref is only held: a header can keep a Ref to a forward-declared
// class, and the class holding it copies, moves and destroys without that class's header. Setting
// a Ref from a pointer and reading the target back need T complete (and derived from Object);
// the check sits there, not in the class body. Testing for null and comparing two Refs do not.

#include <cstddef>
#include <memory>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {
    CheckTarget();
    if (target) m_handle = static_cast<const Object*>(target)->handle();
  }
  Ref(const Ref& other) : m_handle(Redirect(other.m_handle)) {}
  Ref(Ref&& other) noexcept = default;
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : m_handle(Redirect(other.handle())) {
    // The handle holds the target as an Object: the static_cast in get() must find the same
    // object through T as it would through U.
    CheckTarget();
    static_assert(std::is_convertible_v<U*, T*>);
  }

  Ref& operator=(const Ref& other) {
    m_handle = Redirect(other.m_handle);
    return *this;
  }
  Ref& operator=(Ref&& other) noexcept = default;
  Ref& operator=(T* target) { return *this = Ref(target); }
  Ref& operator=(std::nullptr_t) {
    m_handle.reset();
    return *this;
  }

  /// The target, or null when unset or destroyed.
  T* get() const {
    CheckTarget();
    Object* target = Target();
    return target ? static_cast<T*>(target) : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return Target() != nullptr; }
  operator T*() const { return get(); }

  /// A Ref of another type to the same target, null when the target is not a U.
  template <class U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(get()));
  }

  const std::shared_ptr<detail::Handle>& handle() const { return m_handle; }

  // One object has one handle, so two live Refs share a target exactly when they share its
  // Object; destroyed and unset Refs all read as null.
  friend bool operator==(const Ref& a, const Ref& b) { return a.Target() == b.Target(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Target() == nullptr; }

 private:
  // An incomplete T fails at the sizeof: include T's header where the Ref is set or read.
  static constexpr void CheckTarget() {
    static_assert(sizeof(T) > 0, "Ref<T> is set or read where T is incomplete");
    static_assert(std::is_base_of_v<Object, T> || std::is_same_v<T, Object>, "Ref<T> needs an Object");
  }

  /// The live target as an Object, or null.
  Object* Target() const { return m_handle ? m_handle->target : nullptr; }

  static std::shared_ptr<detail::Handle> Redirect(const std::shared_ptr<detail::Handle>& h) {
    if (detail::CloneContext* ctx = detail::CurrentCloneContext()) [[unlikely]] {
      if (h && h->target)
        if (auto clone = ctx->Lookup(h->target)) return clone;
    }
    return h;
  }

  std::shared_ptr<detail::Handle> m_handle;
};

}  // namespace engine
