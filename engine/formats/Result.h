#pragma once
// The value or the error text of a decoder call. Decoders in this folder never throw; they hand
// back one of these so callers can log the reason and fall back.

#include <optional>
#include <string>
#include <utility>

namespace engine {

template <class T>
class Result {
 public:
  static Result Ok(T value) {
    Result r;
    r.m_value.emplace(std::move(value));
    return r;
  }
  static Result Fail(std::string error) {
    Result r;
    r.m_error = error.empty() ? std::string("unknown error") : std::move(error);
    return r;
  }

  bool IsOk() const { return m_value.has_value(); }
  explicit operator bool() const { return IsOk(); }
  /// Only valid when IsOk().
  const T& Value() const { return *m_value; }
  T& Value() { return *m_value; }
  T TakeValue() { return std::move(*m_value); }
  /// Empty when IsOk().
  const std::string& Error() const { return m_error; }

 private:
  Result() = default;
  std::optional<T> m_value;
  std::string m_error;
};

}  // namespace engine
