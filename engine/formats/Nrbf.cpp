/*
 * Builds and queries the in-memory object graph. Graph's factory methods hand each new object to
 * Adopt, which stores it and returns a plain pointer that stays valid as long as the graph keeps
 * the object. Callers then append members in order with the Add methods, or look them up by name
 * with the typed getters, which do no conversion between types. A generic list is an ordinary
 * class object whose members point at a backing array; NewList creates that shape and ListItems
 * takes it apart again.
 */
#include "engine/formats/Nrbf.h"

namespace engine::nrbf {

// Each literal is typed so that the variant picks the matching alternative; a bare 0 would not say
// which integer is meant. A value outside the enum falls through to null.
Value ZeroOf(PrimitiveType p) {
  switch (p) {
    case PrimitiveType::Boolean: return false;
    case PrimitiveType::Byte: return uint8_t{0};
    case PrimitiveType::Char: return char16_t{0};
    case PrimitiveType::Decimal: return DecimalText{"0"};
    case PrimitiveType::Double: return 0.0;
    case PrimitiveType::Int16: return int16_t{0};
    case PrimitiveType::Int32: return int32_t{0};
    case PrimitiveType::Int64: return int64_t{0};
    case PrimitiveType::SByte: return int8_t{0};
    case PrimitiveType::Single: return 0.0f;
    case PrimitiveType::TimeSpan: return TimeSpanTicks{};
    case PrimitiveType::DateTime: return DateTimeTicks{};
    case PrimitiveType::UInt16: return uint16_t{0};
    case PrimitiveType::UInt32: return uint32_t{0};
    case PrimitiveType::UInt64: return uint64_t{0};
  }
  return {};
}

std::optional<PrimitiveType> PrimitiveOf(const Value& v) {
  using P = PrimitiveType;
  // These numbers are positions in the Value variant, not the enum's own values: SByte is
  // alternative 3 here but 10 in PrimitiveType. Reordering or inserting alternatives in Value
  // means renumbering these cases. Null, string and object pointer take the default.
  switch (v.index()) {
    case 1: return P::Boolean;
    case 2: return P::Byte;
    case 3: return P::SByte;
    case 4: return P::Char;
    case 5: return P::Int16;
    case 6: return P::UInt16;
    case 7: return P::Int32;
    case 8: return P::UInt32;
    case 9: return P::Int64;
    case 10: return P::UInt64;
    case 11: return P::Single;
    case 12: return P::Double;
    case 13: return P::DateTime;
    case 14: return P::TimeSpan;
    case 15: return P::Decimal;
    default: return std::nullopt;
  }
}

// The kind is fixed at construction by the two derived classes, which is what makes the
// static_cast valid without a dynamic_cast.
ClassObject* Object::AsClass() { return m_kind == Kind::Class ? static_cast<ClassObject*>(this) : nullptr; }
const ClassObject* Object::AsClass() const {
  return m_kind == Kind::Class ? static_cast<const ClassObject*>(this) : nullptr;
}
ArrayObject* Object::AsArray() { return m_kind == Kind::Array ? static_cast<ArrayObject*>(this) : nullptr; }
const ArrayObject* Object::AsArray() const {
  return m_kind == Kind::Array ? static_cast<const ArrayObject*>(this) : nullptr;
}

// Names are not checked for duplicates, and Find returns the first match. Growing the vector can
// move the members, so a Member pointer obtained earlier must not be used after an Add.
ClassObject& ClassObject::Add(std::string name, MemberType type, Value value) {
  members.push_back({std::move(name), std::move(type), std::move(value)});
  return *this;
}

ClassObject& ClassObject::AddString(std::string name, std::optional<std::string> v) {
  Value value;
  // A missing string is stored as the null alternative, while the member's declared type stays
  // String.
  if (v) value = std::move(*v);
  return Add(std::move(name), MemberType::String(), std::move(value));
}

ClassObject& ClassObject::AddObject(std::string name, MemberType type, Object* v) {
  Value value;
  // A null pointer is stored as the null alternative rather than as an Object* holding nullptr, so
  // IsNull recognizes it.
  if (v) value = v;
  return Add(std::move(name), std::move(type), std::move(value));
}

const Member* ClassObject::Find(std::string_view name) const {
  for (const auto& m : members)
    if (m.name == name) return &m;
  return nullptr;
}

Member* ClassObject::Find(std::string_view name) {
  for (auto& m : members)
    if (m.name == name) return &m;
  return nullptr;
}

namespace {
template <class T>
std::optional<T> Get(const ClassObject& c, std::string_view name) {
  const Member* m = c.Find(name);
  if (!m) return std::nullopt;
  // Only the exact alternative matches: a member holding an int16_t gives nullopt when asked for
  // as int32_t.
  if (const T* v = std::get_if<T>(&m->value)) return *v;
  return std::nullopt;
}
}  // namespace

std::optional<bool> ClassObject::GetBool(std::string_view name) const { return Get<bool>(*this, name); }
std::optional<int32_t> ClassObject::GetInt32(std::string_view name) const { return Get<int32_t>(*this, name); }
std::optional<int64_t> ClassObject::GetInt64(std::string_view name) const { return Get<int64_t>(*this, name); }
std::optional<float> ClassObject::GetSingle(std::string_view name) const { return Get<float>(*this, name); }
std::optional<double> ClassObject::GetDouble(std::string_view name) const { return Get<double>(*this, name); }
std::optional<char16_t> ClassObject::GetChar(std::string_view name) const { return Get<char16_t>(*this, name); }

std::optional<std::optional<std::string>> ClassObject::GetString(std::string_view name) const {
  const Member* m = Find(name);
  if (!m) return std::nullopt;
  // This returns an engaged outer optional around an empty inner one, which tells a null string
  // apart from a missing member.
  if (IsNull(m->value)) return std::optional<std::string>{};
  if (const auto* s = std::get_if<std::string>(&m->value)) return std::optional<std::string>{*s};
  return std::nullopt;
}

const Object* ClassObject::GetObject(std::string_view name) const {
  const Member* m = Find(name);
  if (!m) return nullptr;
  if (auto* const* o = std::get_if<Object*>(&m->value)) return *o;
  return nullptr;
}

std::optional<int32_t> ClassObject::GetEnum(std::string_view name) const {
  const Object* o = GetObject(name);
  // A plain integer member is not accepted as an enum; the value has to be a nested class object
  // with an Int32 `value__`.
  if (!o || !o->AsClass()) return std::nullopt;
  return o->AsClass()->GetInt32("value__");
}

ClassObject* Graph::NewClass(std::string typeName, std::string library) {
  auto obj = std::make_unique<ClassObject>();
  obj->typeName = std::move(typeName);
  obj->library = std::move(library);
  return static_cast<ClassObject*>(Adopt(std::move(obj)));
}

ClassObject* Graph::NewEnum(std::string typeName, std::string library, int32_t value) {
  ClassObject* e = NewClass(std::move(typeName), std::move(library));
  e->valueType = true;
  e->AddInt32("value__", value);
  return e;
}

ArrayObject* Graph::NewArray(MemberType element, std::vector<Value> items) {
  auto obj = std::make_unique<ArrayObject>();
  obj->element = std::move(element);
  obj->items = std::move(items);
  return static_cast<ArrayObject*>(Adopt(std::move(obj)));
}

namespace {

std::string PrimitiveClassName(PrimitiveType p) {
  switch (p) {
    case PrimitiveType::Boolean: return "System.Boolean";
    case PrimitiveType::Byte: return "System.Byte";
    case PrimitiveType::Char: return "System.Char";
    case PrimitiveType::Decimal: return "System.Decimal";
    case PrimitiveType::Double: return "System.Double";
    case PrimitiveType::Int16: return "System.Int16";
    case PrimitiveType::Int32: return "System.Int32";
    case PrimitiveType::Int64: return "System.Int64";
    case PrimitiveType::SByte: return "System.SByte";
    case PrimitiveType::Single: return "System.Single";
    case PrimitiveType::TimeSpan: return "System.TimeSpan";
    case PrimitiveType::DateTime: return "System.DateTime";
    case PrimitiveType::UInt16: return "System.UInt16";
    case PrimitiveType::UInt32: return "System.UInt32";
    case PrimitiveType::UInt64: return "System.UInt64";
  }
  return "System.Object";
}

// The assembly-qualified name the runtime puts between the list name's double brackets.
std::string QualifiedName(const MemberType& t) {
  switch (t.kind) {
    case BinaryType::Primitive: return PrimitiveClassName(t.primitive) + ", " + std::string(kSystemLibrary);
    case BinaryType::String: return "System.String, " + std::string(kSystemLibrary);
    case BinaryType::Class: return t.typeName + ", " + t.library;
    case BinaryType::SystemClass: return t.typeName + ", " + std::string(kSystemLibrary);
    default: return "System.Object, " + std::string(kSystemLibrary);
  }
}

// Gives the declared type of a list's `_items` member, which is the array type and not the element
// type: a class Foo becomes Foo[] in the same library.
MemberType ItemsType(const MemberType& element) {
  switch (element.kind) {
    case BinaryType::Primitive: return MemberType::PrimitiveArray(element.primitive);
    case BinaryType::String: return MemberType::StringArray();
    case BinaryType::Class: return MemberType::Class(element.typeName + "[]", element.library);
    case BinaryType::SystemClass: return MemberType::SystemClass(element.typeName + "[]");
    default: return MemberType::ObjectArray();
  }
}

}  // namespace

std::string Graph::ListTypeName(const MemberType& element) {
  return "System.Collections.Generic.List`1[[" + QualifiedName(element) + "]]";
}

MemberType Graph::ListType(const MemberType& element) { return MemberType::SystemClass(ListTypeName(element)); }

ClassObject* Graph::NewList(const MemberType& element, std::vector<Value> items, int32_t capacity,
                            int32_t version) {
  // The count must be taken before the resize below, because `_size` records live items and not
  // slots.
  auto size = static_cast<int32_t>(items.size());
  // This catches the default of -1 and also an explicit capacity too small for the items. Five
  // items go from 4 to 8 slots; a larger capacity passed by the caller is kept.
  if (capacity < size) {
    capacity = size == 0 ? 0 : 4;
    while (capacity < size) capacity *= 2;
  }
  if (version < 0) version = size;
  // Pads with nulls up to the capacity, so five items in eight slots get three empty ones.
  items.resize(static_cast<size_t>(capacity));
  ArrayObject* array = NewArray(element.kind == BinaryType::Class || element.kind == BinaryType::SystemClass ||
                                        element.kind == BinaryType::Primitive || element.kind == BinaryType::String
                                    ? element
                                    : MemberType::Object(),
                                std::move(items));
  if (element.kind == BinaryType::Primitive) {
    // Unused slots of a primitive array hold zero, not null.
    for (auto& v : array->items)
      if (IsNull(v)) v = ZeroOf(element.primitive);
  }
  // The empty library marks the list itself as a system class, even when its element type comes
  // from another library.
  ClassObject* list = NewClass(ListTypeName(element), "");
  list->AddObject("_items", ItemsType(element), array);
  list->AddInt32("_size", size);
  list->AddInt32("_version", version);
  return list;
}

Object* Graph::Adopt(std::unique_ptr<Object> object) {
  // The vector may reallocate, but the objects are held by unique_ptr and do not move, so pointers
  // handed out earlier remain valid.
  m_objects.push_back(std::move(object));
  return m_objects.back().get();
}

std::optional<std::vector<Value>> ListItems(const Object* list) {
  const ClassObject* c = list ? list->AsClass() : nullptr;
  if (!c) return std::nullopt;
  auto size = c->GetInt32("_size");
  const Member* items = c->Find("_items");
  if (!size || !items || *size < 0) return std::nullopt;
  // A null backing array is accepted only for an empty list.
  if (IsNull(items->value) && *size == 0) return std::vector<Value>{};
  const Object* o = c->GetObject("_items");
  const ArrayObject* a = o ? o->AsArray() : nullptr;
  // A size beyond the backing array would make the copy below run past its end, so such a list is
  // refused.
  if (!a || static_cast<size_t>(*size) > a->items.size()) return std::nullopt;
  // The unused slots after `_size` are dropped. Objects are copied as pointers and still belong to
  // the graph.
  return std::vector<Value>(a->items.begin(), a->items.begin() + *size);
}

}  // namespace engine::nrbf
