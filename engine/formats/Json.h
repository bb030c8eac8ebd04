#pragma once
// JSON text into plain structs (nlohmann-json underneath, used in its non-throwing form).
// Missing members leave their fields as they were; members of the wrong type do too and are
// reported, so a caller can log the reason and go on with what was read.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/formats/Result.h"

namespace engine {

/// Parses a whole JSON text; on failure the error says what and where. Include
/// <nlohmann/json.hpp> to use the value.
Result<nlohmann::json> ParseJson(std::string_view text);

class JsonReader {
 public:
  /// `path` names the object in error texts (for example "slots[2]").
  explicit JsonReader(const nlohmann::json& object, std::string path = "");

  /// False (and an error recorded) when the value given is not a JSON object.
  bool IsObject() const { return m_object != nullptr; }
  bool Has(std::string_view name) const;

  // Each Read leaves `out` unchanged when the member is missing or null, and records an error
  // when it has another type (or, for integers, a value out of range).
  JsonReader& Read(std::string_view name, bool& out);
  JsonReader& Read(std::string_view name, int32_t& out);
  JsonReader& Read(std::string_view name, int64_t& out);
  JsonReader& Read(std::string_view name, float& out);
  JsonReader& Read(std::string_view name, double& out);
  JsonReader& Read(std::string_view name, std::string& out);
  /// Sets `out` only when the member is present with the right type.
  template <class T>
  JsonReader& Read(std::string_view name, std::optional<T>& out) {
    T value{};
    size_t before = m_errors->size();
    if (Has(name)) {
      Read(name, value);
      if (m_errors->size() == before) out = std::move(value);
    }
    return *this;
  }

  /// An array member of objects: `each` gets a reader for every element (its errors land here).
  JsonReader& ReadObjects(std::string_view name, const std::function<void(JsonReader&)>& each);
  /// An array member of strings.
  JsonReader& Read(std::string_view name, std::vector<std::string>& out);

  bool Ok() const { return m_errors->empty(); }
  const std::vector<std::string>& Errors() const { return *m_errors; }
  /// The errors joined with "; ".
  std::string ErrorText() const;

 private:
  JsonReader(const nlohmann::json& object, std::string path, std::shared_ptr<std::vector<std::string>> errors);
  const nlohmann::json* Member(std::string_view name) const;
  void TypeError(std::string_view name, const char* wanted, const nlohmann::json& got);
  template <class T>
  JsonReader& ReadInteger(std::string_view name, T& out);

  const nlohmann::json* m_object = nullptr;
  std::string m_path;
  std::shared_ptr<std::vector<std::string>> m_errors;
};

}  // namespace engine
