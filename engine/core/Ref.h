#pragma once
// Ref<T>: a handle to a scene object or component that reads as null once its target is
// destroyed. Every stored reference from one object to another is a Ref, never a raw pointer.

#include <cstddef>
#include <memory>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

template <class T>
class Ref {
  static_assert(std::is_base_of_v<Object, T> || std::is_same_v<T, Object>, "Ref<T> needs an Object");

 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {
    if (target) m_handle = static_cast<const Object*>(target)->handle();
  }
  Ref(const Ref& other) : m_handle(Redirect(other.m_handle)) {}
  Ref(Ref&& other) noexcept = default;
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : m_handle(Redirect(other.handle())) {
    // A derived-to-base conversion must not move the pointer for the handle's cast to hold.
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
  T* get() const { return m_handle && m_handle->target ? static_cast<T*>(m_handle->target) : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }

  /// A Ref of another type to the same target, null when the target is not a U.
  template <class U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(get()));
  }

  const std::shared_ptr<detail::Handle>& handle() const { return m_handle; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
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
