#pragma once
// Object graphs in the .NET binary object format (MS-NRBF): the model that NrbfWriter writes and
// NrbfReader gives back. A Graph owns its objects; values point at objects by plain pointers, so
// shared and cyclic references need no reference counting.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine::nrbf {

enum class PrimitiveType : uint8_t {
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
};

/// The record type bytes that start each record of a stream.
namespace record {
enum Type : uint8_t {
  kHeader = 0,
  kClassWithId = 1,
  kSystemClassWithMembers = 2,
  kClassWithMembers = 3,
  kSystemClassWithMembersAndTypes = 4,
  kClassWithMembersAndTypes = 5,
  kBinaryObjectString = 6,
  kBinaryArray = 7,
  kMemberPrimitiveTyped = 8,
  kMemberReference = 9,
  kObjectNull = 10,
  kMessageEnd = 11,
  kBinaryLibrary = 12,
  kObjectNullMultiple256 = 13,
  kObjectNullMultiple = 14,
  kArraySinglePrimitive = 15,
  kArraySingleObject = 16,
  kArraySingleString = 17,
};
}  // namespace record

/// How a member's type is described in a class record.
enum class BinaryType : uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

/// The runtime's core library: system classes (the generic list among them) live there.
inline constexpr std::string_view kSystemLibrary =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
/// The game code's library; type identities are the class name plus this.
inline constexpr std::string_view kGameLibrary =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

struct MemberType {
  BinaryType kind = BinaryType::Object;
  PrimitiveType primitive = PrimitiveType::Int32;  // Primitive and PrimitiveArray
  std::string typeName;                            // SystemClass and Class
  std::string library;                             // Class only

  static MemberType Of(PrimitiveType p) { return {BinaryType::Primitive, p, {}, {}}; }
  static MemberType String() { return {BinaryType::String, PrimitiveType::Int32, {}, {}}; }
  static MemberType Object() { return {BinaryType::Object, PrimitiveType::Int32, {}, {}}; }
  static MemberType SystemClass(std::string name) {
    return {BinaryType::SystemClass, PrimitiveType::Int32, std::move(name), {}};
  }
  static MemberType Class(std::string name, std::string library) {
    return {BinaryType::Class, PrimitiveType::Int32, std::move(name), std::move(library)};
  }
  static MemberType StringArray() { return {BinaryType::StringArray, PrimitiveType::Int32, {}, {}}; }
  static MemberType ObjectArray() { return {BinaryType::ObjectArray, PrimitiveType::Int32, {}, {}}; }
  static MemberType PrimitiveArray(PrimitiveType p) { return {BinaryType::PrimitiveArray, p, {}, {}}; }

  bool operator==(const MemberType&) const = default;
};

struct DateTimeTicks {
  int64_t ticks = 0;
  bool operator==(const DateTimeTicks&) const = default;
};
struct TimeSpanTicks {
  int64_t ticks = 0;
  bool operator==(const TimeSpanTicks&) const = default;
};
struct DecimalText {
  std::string text;
  bool operator==(const DecimalText&) const = default;
};

class Object;
class ClassObject;
class ArrayObject;

/// A member or array element: null (monostate), a primitive, a string (UTF-8) or an object.
using Value = std::variant<std::monostate, bool, uint8_t, int8_t, char16_t, int16_t, uint16_t, int32_t,
                           uint32_t, int64_t, uint64_t, float, double, DateTimeTicks, TimeSpanTicks,
                           DecimalText, std::string, Object*>;

/// The primitive type a value holds, or nullopt for null, strings and objects.
std::optional<PrimitiveType> PrimitiveOf(const Value& v);
/// The zero value of a primitive type.
Value ZeroOf(PrimitiveType p);
inline bool IsNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

class Object {
 public:
  enum class Kind { Class, Array };
  virtual ~Object() = default;
  Kind GetKind() const { return m_kind; }
  ClassObject* AsClass();
  const ClassObject* AsClass() const;
  ArrayObject* AsArray();
  const ArrayObject* AsArray() const;

  /// The record's object id when read from a stream (0 for objects built in memory).
  int32_t id = 0;

 protected:
  explicit Object(Kind kind) : m_kind(kind) {}

 private:
  Kind m_kind;
};

struct Member {
  std::string name;
  MemberType type;
  Value value;
};

class ClassObject : public Object {
 public:
  ClassObject() : Object(Kind::Class) {}

  std::string typeName;
  /// Empty for a system class.
  std::string library;
  /// Value types (enums, structs) are written inline inside their owner's record.
  bool valueType = false;
  std::vector<Member> members;

  // Building, in member order; each returns *this for chaining.
  ClassObject& Add(std::string name, MemberType type, Value value);
  ClassObject& AddBool(std::string name, bool v) { return Add(std::move(name), MemberType::Of(PrimitiveType::Boolean), v); }
  ClassObject& AddInt32(std::string name, int32_t v) { return Add(std::move(name), MemberType::Of(PrimitiveType::Int32), v); }
  ClassObject& AddInt64(std::string name, int64_t v) { return Add(std::move(name), MemberType::Of(PrimitiveType::Int64), v); }
  ClassObject& AddSingle(std::string name, float v) { return Add(std::move(name), MemberType::Of(PrimitiveType::Single), v); }
  ClassObject& AddDouble(std::string name, double v) { return Add(std::move(name), MemberType::Of(PrimitiveType::Double), v); }
  ClassObject& AddChar(std::string name, char16_t v) { return Add(std::move(name), MemberType::Of(PrimitiveType::Char), v); }
  /// nullopt writes a null string.
  ClassObject& AddString(std::string name, std::optional<std::string> v);
  /// A member typed as `type` (a class, a system class such as a list, an array); null allowed.
  ClassObject& AddObject(std::string name, MemberType type, Object* v);

  // Reading: nullopt when the member is missing or holds another type.
  const Member* Find(std::string_view name) const;
  Member* Find(std::string_view name);
  std::optional<bool> GetBool(std::string_view name) const;
  std::optional<int32_t> GetInt32(std::string_view name) const;
  std::optional<int64_t> GetInt64(std::string_view name) const;
  std::optional<float> GetSingle(std::string_view name) const;
  std::optional<double> GetDouble(std::string_view name) const;
  std::optional<char16_t> GetChar(std::string_view name) const;
  /// Outer nullopt: missing or not a string; inner nullopt: a null string.
  std::optional<std::optional<std::string>> GetString(std::string_view name) const;
  /// Null for a missing member, a null value or a non-object.
  const Object* GetObject(std::string_view name) const;
  /// An enum member: the nested record's `value__`.
  std::optional<int32_t> GetEnum(std::string_view name) const;
};

class ArrayObject : public Object {
 public:
  ArrayObject() : Object(Kind::Array) {}

  /// Element type: Of(p) for primitive arrays, String(), Object(), Class(...) or SystemClass(...).
  MemberType element;
  std::vector<Value> items;
};

/// Owns a set of objects and names the root.
class Graph {
 public:
  Graph() = default;
  Graph(Graph&&) = default;
  Graph& operator=(Graph&&) = default;

  ClassObject* NewClass(std::string typeName, std::string library);
  /// A value-type record of an enum: one Int32 member `value__`.
  ClassObject* NewEnum(std::string typeName, std::string library, int32_t value);
  ArrayObject* NewArray(MemberType element, std::vector<Value> items = {});

  /// A generic list (System.Collections.Generic.List`1) of `element`: Class(...), String() or
  /// Of(primitive). Capacity -1 follows the runtime's growth by adding (0 when empty, else the
  /// power of two from 4 that holds the items); version -1 counts one change per item.
  ClassObject* NewList(const MemberType& element, std::vector<Value> items, int32_t capacity = -1,
                       int32_t version = -1);
  /// The member type to declare a list member with (a system class named after its element).
  static MemberType ListType(const MemberType& element);
  static std::string ListTypeName(const MemberType& element);

  Object* Root() const { return m_root; }
  void SetRoot(Object* root) { m_root = root; }

  /// Takes ownership of an object made elsewhere (the reader).
  Object* Adopt(std::unique_ptr<Object> object);

 private:
  std::vector<std::unique_ptr<Object>> m_objects;
  Object* m_root = nullptr;
};

/// A list's live items (the first `_size` of `_items`); nullopt when `list` is not shaped like one.
std::optional<std::vector<Value>> ListItems(const Object* list);

}  // namespace engine::nrbf
