/*
 * Parses JSON text into a DOM and copies its members into caller-owned fields, collecting problems
 * as text instead of throwing. ParseJson yields the value; a JsonReader then wraps one object of
 * it, and its reads go through Member, which treats missing and null alike. A reader keeps a
 * pointer to the JSON object, so that object must outlive it. Readers made for array elements
 * share their parent's error list, so one ErrorText call on the outer reader covers the nested
 * ones too.
 */
#include "engine/formats/Json.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace engine {

namespace {

using Json = nlohmann::json;

// The library's DOM builder in its quiet form, keeping the parse error's text.
class QuietDomParser : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  // The false turns exceptions off in the base builder, so a syntax error comes back as a return
  // value.
  explicit QuietDomParser(Json& root) : json_sax_dom_parser(root, false) {}

  // sax_parse is a template on the handler's type, so it calls this function although the base one
  // is not virtual. The text has to be saved here, since the base in its quiet form only marks the
  // parse as failed.
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& lastToken, const Exception& ex) {
    message = ex.what();
    return json_sax_dom_parser::parse_error(position, lastToken, ex);
  }

  std::string message;
};

}  // namespace

Result<Json> ParseJson(std::string_view text) {
  Json root;
  QuietDomParser parser(root);
  bool ok = Json::sax_parse(text.begin(), text.end(), &parser);
  if (!ok || parser.is_errored()) return Result<Json>::Fail(parser.message.empty() ? "invalid JSON" : parser.message);
  return Result<Json>::Ok(std::move(root));
}

JsonReader::JsonReader(const Json& object, std::string path)
    : JsonReader(object, std::move(path), std::make_shared<std::vector<std::string>>()) {}

JsonReader::JsonReader(const Json& object, std::string path, std::shared_ptr<std::vector<std::string>> errors)
    : m_path(std::move(path)), m_errors(std::move(errors)) {
  // For anything but an object m_object stays null. Member then finds nothing, so later reads
  // change no field and add no further errors.
  if (object.is_object())
    m_object = &object;
  else
    m_errors->push_back((m_path.empty() ? std::string("value") : m_path) + ": expected an object, got " +
                        object.type_name());
}

bool JsonReader::Has(std::string_view name) const { return Member(name) != nullptr; }

const Json* JsonReader::Member(std::string_view name) const {
  if (!m_object) return nullptr;
  auto it = m_object->find(name);
  if (it == m_object->end() || it->is_null()) return nullptr;
  return &*it;
}

void JsonReader::TypeError(std::string_view name, const char* wanted, const Json& got) {
  std::string where = m_path.empty() ? std::string(name) : m_path + "." + std::string(name);
  m_errors->push_back(where + ": expected " + wanted + ", got " + got.type_name());
}

JsonReader& JsonReader::Read(std::string_view name, bool& out) {
  if (const Json* v = Member(name)) {
    if (v->is_boolean())
      out = v->get<bool>();
    else
      TypeError(name, "a boolean", *v);
  }
  return *this;
}

template <class T>
JsonReader& JsonReader::ReadInteger(std::string_view name, T& out) {
  const Json* v = Member(name);
  if (!v) return *this;
  // The library's is_number_integer is true for unsigned values as well, so this test must come
  // first. Otherwise a value above the int64_t maximum would be fetched as a negative number.
  if (v->is_number_unsigned()) {
    uint64_t u = v->get<uint64_t>();
    if (u <= static_cast<uint64_t>(std::numeric_limits<T>::max())) {
      out = static_cast<T>(u);
      return *this;
    }
  } else if (v->is_number_integer()) {
    int64_t i = v->get<int64_t>();
    if (i >= std::numeric_limits<T>::min() && i <= std::numeric_limits<T>::max()) {
      out = static_cast<T>(i);
      return *this;
    }
  } else if (v->is_number_float()) {
    // A whole number written with a fraction or exponent (5.0, 1e3) still counts.
    double d = v->get<double>();
    // The upper bound is the negated minimum, a power of two that a double holds exactly; the
    // int64_t maximum would round up to 2^63 and let an overflowing cast through. For int32_t,
    // 2147483647.0 passes and 2147483648.0 does not.
    if (std::floor(d) == d && d >= static_cast<double>(std::numeric_limits<T>::min()) &&
        d < -static_cast<double>(std::numeric_limits<T>::min())) {
      out = static_cast<T>(d);
      return *this;
    }
  } else {
    TypeError(name, "an integer", *v);
    return *this;
  }
  // Numbers that fit no branch end here, such as 5.5, or 3000000000 read into an int32_t.
  std::string where = m_path.empty() ? std::string(name) : m_path + "." + std::string(name);
  m_errors->push_back(where + ": " + v->dump() + " is not an integer in range");
  return *this;
}

JsonReader& JsonReader::Read(std::string_view name, int32_t& out) { return ReadInteger(name, out); }
JsonReader& JsonReader::Read(std::string_view name, int64_t& out) { return ReadInteger(name, out); }

JsonReader& JsonReader::Read(std::string_view name, double& out) {
  if (const Json* v = Member(name)) {
    if (v->is_number())
      out = v->get<double>();
    else
      TypeError(name, "a number", *v);
  }
  return *this;
}

JsonReader& JsonReader::Read(std::string_view name, float& out) {
  double d = out;
  size_t before = m_errors->size();
  Read(name, d);
  // An unchanged error count means the double was read or the member was absent; in the latter
  // case d still holds the old value of out.
  if (m_errors->size() == before) out = static_cast<float>(d);
  return *this;
}

JsonReader& JsonReader::Read(std::string_view name, std::string& out) {
  if (const Json* v = Member(name)) {
    if (v->is_string())
      out = v->get<std::string>();
    else
      TypeError(name, "a string", *v);
  }
  return *this;
}

JsonReader& JsonReader::ReadObjects(std::string_view name, const std::function<void(JsonReader&)>& each) {
  const Json* v = Member(name);
  if (!v) return *this;
  if (!v->is_array()) {
    TypeError(name, "an array", *v);
    return *this;
  }
  std::string base = m_path.empty() ? std::string(name) : m_path + "." + std::string(name);
  for (size_t i = 0; i < v->size(); ++i) {
    JsonReader element((*v)[i], base + "[" + std::to_string(i) + "]", m_errors);
    // The element's constructor has already recorded the error for a non-object, so it is just
    // skipped.
    if (element.IsObject()) each(element);
  }
  return *this;
}

JsonReader& JsonReader::Read(std::string_view name, std::vector<std::string>& out) {
  const Json* v = Member(name);
  if (!v) return *this;
  if (!v->is_array()) {
    TypeError(name, "an array", *v);
    return *this;
  }
  std::vector<std::string> items;
  for (size_t i = 0; i < v->size(); ++i) {
    // A bad element is reported and left out, so later ones move up: ["a", 1, "b"] gives "a" and
    // "b", plus an error for index 1.
    if ((*v)[i].is_string())
      items.push_back((*v)[i].get<std::string>());
    else
      TypeError(std::string(name) + "[" + std::to_string(i) + "]", "a string", (*v)[i]);
  }
  out = std::move(items);
  return *this;
}

std::string JsonReader::ErrorText() const {
  std::string text;
  for (const auto& e : *m_errors) {
    if (!text.empty()) text += "; ";
    text += e;
  }
  return text;
}

}  // namespace engine
