/*
 * Turns an object graph into a record stream in one forward pass over a queue of objects. Run
 * gives the root the first id, writes the header and works through the queue; writing an object
 * appends the referenced objects it meets for the first time, so an id can appear in a reference
 * before its record exists. Value types are written in place by recursion instead. Objects,
 * strings and libraries draw ids from one counter, so changing the order of NextId calls changes
 * the output bytes. The first failure stays in m_error, which ends the loops and makes Run return
 * the error instead of the partial buffer.
 */
#include "engine/formats/NrbfWriter.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine::nrbf {

namespace {

using namespace record;

constexpr size_t kFirstCapacity = 256;
// The runtime writes strings in pieces of at most 256 bytes and primitive arrays in pieces of
// 4096; writing in the same pieces makes the buffer grow through the same capacities.
constexpr size_t kStringPiece = 256;
constexpr size_t kArrayPiece = 4096;
// Counts value types nested in value types below one queued object. Referenced objects start again
// at depth 0, so long reference chains don't use it up. It also ends the recursion when a value
// type contains itself.
constexpr int kMaxInlineDepth = 64;

// Names the slot being written, for error texts; built only when something fails.
struct Where {
  const std::string* owner = nullptr;
  const std::string* member = nullptr;
  const char* fixed = nullptr;
  std::string Text() const {
    if (fixed) return fixed;
    return (owner ? *owner : std::string()) + "." + (member ? *member : std::string());
  }
};

bool IsArrayKind(BinaryType k) {
  return k == BinaryType::ObjectArray || k == BinaryType::StringArray || k == BinaryType::PrimitiveArray;
}

// Holds the state of one stream. Ids, tables and the write position are not reset, so each
// Serialize call builds a new Writer.
class Writer {
 public:
  Result<SerializedBuffer> Run(const Object* root) {
    using R = Result<SerializedBuffer>;
    if (!root) return R::Fail("no root object to serialize");
    int32_t rootId = NextId();
    // Registered before anything is written, so that a member pointing back to a root that is no
    // value type becomes a reference to id 1 instead of queueing the root again.
    m_ids[root] = rootId;
    PutU8(kHeader);
    PutI32(rootId);
    PutI32(-1);  // no header records
    PutI32(1);
    PutI32(0);
    m_queue.push_back(root);
    // Loops by index because WriteObject may push onto m_queue and move its storage, which would
    // break iterators.
    for (size_t next = 0; next < m_queue.size() && m_error.empty(); ++next) {
      const Object* obj = m_queue[next];
      WriteObject(*obj, m_ids[obj], 0);
    }
    if (!m_error.empty()) return R::Fail(m_error);
    PutU8(kMessageEnd);
    SerializedBuffer out;
    out.buffer = std::move(m_buf);
    out.length = m_pos;
    return R::Ok(std::move(out));
  }

 private:
  // Keeps the first message, since later ones may only follow from it. Returning false lets bool
  // methods write "return Fail(...)"; void callers must return by themselves.
  bool Fail(std::string msg) {
    if (m_error.empty()) m_error = std::move(msg);
    return false;
  }

  int32_t NextId() { return m_nextId++; }

  void Put(const void* data, size_t n) {
    if (n == 0) return;
    // With 250 bytes used of 256, a write of 20 doubles the buffer to 512, while a write of 600
    // grows it to exactly 850. New bytes are zeroed, which gives the zero tail behind the stream.
    if (m_pos + n > m_buf.size()) {
      size_t cap = std::max({m_pos + n, kFirstCapacity, m_buf.size() * 2});
      m_buf.resize(cap, 0);
    }
    std::memcpy(m_buf.data() + m_pos, data, n);
    m_pos += n;
  }
  void PutU8(uint8_t v) { Put(&v, 1); }
  // Copying the value's bits with memcpy lets integers and floating-point types share one path;
  // the shifts then emit the lowest byte first.
  template <class T>
  void PutLE(T v) {
    uint8_t b[sizeof(T)];
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<uint8_t>(bits >> (8 * i));
    Put(b, sizeof(T));
  }
  void PutI32(int32_t v) { PutLE(v); }

  // Seven bits per byte, lowest group first, with the top bit set while more follow: 300 becomes
  // AC 02, and lengths below 128 take one byte.
  void PutLength(size_t n) {
    auto v = static_cast<uint32_t>(n);
    while (v >= 0x80) {
      PutU8(static_cast<uint8_t>(v | 0x80));
      v >>= 7;
    }
    PutU8(static_cast<uint8_t>(v));
  }

  void PutString(std::string_view s) {
    PutLength(s.size());
    // The split shows in the capacity. A 600-byte string whose text starts at position 12 of a
    // 256-byte buffer grows it to 512 and then 1024; a single write would have grown it to 612.
    for (size_t i = 0; i < s.size(); i += kStringPiece) Put(s.data() + i, std::min(kStringPiece, s.size() - i));
  }

  // UTF-8 bytes of one Char as the runtime's writer emits them; it refuses lone surrogates.
  bool CharBytes(char16_t c, std::string& out) {
    if (c >= 0xD800 && c <= 0xDFFF) return Fail("a Char value is a lone surrogate");
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      // Three bytes cover the rest of the 16-bit range: 0x20AC becomes E2 82 AC.
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return true;
  }

  // Appends the raw form of a primitive to `out` (used for members and, in pieces, for arrays).
  bool RawBytes(const Value& v, std::string& out) {
    auto le = [&](auto x) {
      uint64_t bits = 0;
      std::memcpy(&bits, &x, sizeof(x));
      for (size_t i = 0; i < sizeof(x); ++i) out.push_back(static_cast<char>(bits >> (8 * i)));
    };
    // The case numbers are the positions of the alternatives in Value. Reordering that variant
    // means renumbering here and in WritePrimitive, or std::get throws.
    switch (v.index()) {
      case 1: out.push_back(std::get<bool>(v) ? 1 : 0); return true;
      case 2: out.push_back(static_cast<char>(std::get<uint8_t>(v))); return true;
      case 3: out.push_back(static_cast<char>(std::get<int8_t>(v))); return true;
      case 4: return CharBytes(std::get<char16_t>(v), out);
      case 5: le(std::get<int16_t>(v)); return true;
      case 6: le(std::get<uint16_t>(v)); return true;
      case 7: le(std::get<int32_t>(v)); return true;
      case 8: le(std::get<uint32_t>(v)); return true;
      case 9: le(std::get<int64_t>(v)); return true;
      case 10: le(std::get<uint64_t>(v)); return true;
      case 11: le(std::get<float>(v)); return true;
      case 12: le(std::get<double>(v)); return true;
      case 13: le(std::get<DateTimeTicks>(v).ticks); return true;
      case 14: le(std::get<TimeSpanTicks>(v).ticks); return true;
      case 15: {
        // Decimals travel as length-prefixed text. The prefix is coded as in PutLength, but goes
        // to `out` because array items are collected there first.
        const std::string& t = std::get<DecimalText>(v).text;
        uint32_t n = static_cast<uint32_t>(t.size());
        while (n >= 0x80) {
          out.push_back(static_cast<char>(n | 0x80));
          n >>= 7;
        }
        out.push_back(static_cast<char>(n));
        out += t;
        return true;
      }
      default: return Fail("a primitive slot holds no primitive value");
    }
  }

  bool WritePrimitive(PrimitiveType type, const Value& v, const Where& where) {
    if (PrimitiveOf(v) != type) return Fail(where.Text() + ": value does not match its primitive type");
    // The listed cases skip the temporary string and give the same bytes as RawBytes, which
    // handles the remaining types.
    switch (v.index()) {
      case 1: PutU8(std::get<bool>(v) ? 1 : 0); return true;
      case 7: PutLE(std::get<int32_t>(v)); return true;
      case 9: PutLE(std::get<int64_t>(v)); return true;
      case 11: PutLE(std::get<float>(v)); return true;
      case 12: PutLE(std::get<double>(v)); return true;
      default: {
        std::string raw;
        if (!RawBytes(v, raw)) return false;
        Put(raw.data(), raw.size());
        return true;
      }
    }
  }

  // Looking up a library may itself write a record, so call this before the first byte of the
  // record that needs the id. Calling it between a record's type byte and its end would put a
  // library record in the middle.
  int32_t LibraryId(const std::string& library) {
    auto it = m_libraries.find(library);
    if (it != m_libraries.end()) return it->second;
    int32_t id = NextId();
    m_libraries.emplace(library, id);
    PutU8(kBinaryLibrary);
    PutI32(id);
    PutString(library);
    return id;
  }

  void PutTypeInfo(const MemberType& t) {
    switch (t.kind) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray: PutU8(static_cast<uint8_t>(t.primitive)); break;
      case BinaryType::SystemClass: PutString(t.typeName); break;
      case BinaryType::Class:
        PutString(t.typeName);
        // at() relies on the caller having passed t.library to LibraryId already; an unregistered
        // library throws here, and Serialize turns that into an error result.
        PutI32(m_libraries.at(t.library));
        break;
      default: break;
    }
  }

  bool CheckType(const MemberType& t, const Where& where) {
    if ((t.kind == BinaryType::Class || t.kind == BinaryType::SystemClass) && t.typeName.empty())
      return Fail(where.Text() + ": class type without a name");
    if (t.kind == BinaryType::Class && t.library.empty())
      return Fail(where.Text() + ": class type without a library");
    return true;
  }

  void WriteObject(const Object& obj, int32_t id, int depth) {
    if (const ClassObject* c = obj.AsClass())
      WriteClass(*c, id, depth);
    else
      WriteArray(*obj.AsArray(), id, depth);
  }

  // Compares names, types and order of members, not their values. A record that reuses metadata
  // carries no names or types of its own, so any difference here would make its values be read
  // under the wrong layout.
  static bool SameShape(const ClassObject& a, const ClassObject& b) {
    if (a.members.size() != b.members.size()) return false;
    for (size_t i = 0; i < a.members.size(); ++i)
      if (a.members[i].name != b.members[i].name || !(a.members[i].type == b.members[i].type)) return false;
    return true;
  }

  void WriteClass(const ClassObject& c, int32_t id, int depth) {
    if (depth > kMaxInlineDepth) {
      Fail("value types nested too deeply in " + c.typeName);
      return;
    }
    if (c.typeName.empty()) {
      Fail("a class object has no type name");
      return;
    }
    // All member types are checked before the first byte of this class record goes out.
    for (const auto& m : c.members)
      if (!CheckType(m.type, Where{&c.typeName, &m.name})) return;
    int32_t libId = c.library.empty() ? 0 : LibraryId(c.library);
    // Registers the libraries that PutTypeInfo will look up, while a library record can still be
    // written ahead of the class record.
    for (const auto& m : c.members)
      if (m.type.kind == BinaryType::Class) LibraryId(m.type.library);

    auto seen = m_metadata.find(c.typeName);
    // The map is keyed by type name alone, so the library and shape must match as well before the
    // earlier metadata may be reused.
    if (seen != m_metadata.end() && seen->second.first->library == c.library && SameShape(*seen->second.first, c)) {
      PutU8(kClassWithId);
      PutI32(id);
      PutI32(seen->second.second);
    } else {
      // Only the first layout of a name is remembered. Objects of the same name with another
      // layout write their full metadata each time. The stored id is negative if that first object
      // was an inline value type.
      if (seen == m_metadata.end()) m_metadata.emplace(c.typeName, std::make_pair(&c, id));
      PutU8(c.library.empty() ? kSystemClassWithMembersAndTypes : kClassWithMembersAndTypes);
      PutI32(id);
      PutString(c.typeName);
      PutI32(static_cast<int32_t>(c.members.size()));
      for (const auto& m : c.members) PutString(m.name);
      for (const auto& m : c.members) PutU8(static_cast<uint8_t>(m.type.kind));
      for (const auto& m : c.members) PutTypeInfo(m.type);
      if (!c.library.empty()) PutI32(libId);
    }
    for (const auto& m : c.members) {
      if (!m_error.empty()) return;
      Where where{&c.typeName, &m.name};
      // Primitive members are bare bytes without a record type, because the class metadata already
      // names their type.
      if (m.type.kind == BinaryType::Primitive)
        WritePrimitive(m.type.primitive, m.value, where);
      else
        WriteValueRecord(m.type.kind, m.value, depth, where);
    }
  }

  // A non-primitive slot: null, a string, a boxed primitive (object slots), an inline value
  // type or a reference to an object written later.
  void WriteValueRecord(BinaryType slot, const Value& v, int depth, const Where& where) {
    if (IsNull(v)) {
      PutU8(kObjectNull);
    } else if (const auto* s = std::get_if<std::string>(&v)) {
      if (slot != BinaryType::String && slot != BinaryType::Object) {
        Fail(where.Text() + ": a string in a slot of another type");
        return;
      }
      PutU8(kBinaryObjectString);
      // Each string takes a fresh id and is written in full, even if an equal one came before. The
      // id must still be drawn, as it shifts the ids that follow.
      PutI32(NextId());
      PutString(*s);
    } else if (auto p = PrimitiveOf(v)) {
      if (slot != BinaryType::Object) {
        Fail(where.Text() + ": a primitive in a slot of another type");
        return;
      }
      // An object slot doesn't tell which primitive it holds, so the type byte goes ahead of the
      // value.
      PutU8(kMemberPrimitiveTyped);
      PutU8(static_cast<uint8_t>(*p));
      WritePrimitive(*p, v, where);
    } else {
      const Object* obj = std::get<Object*>(v);
      if (!obj) {
        PutU8(kObjectNull);
        return;
      }
      if (slot == BinaryType::String) {
        Fail(where.Text() + ": an object in a string slot");
        return;
      }
      const ClassObject* c = obj->AsClass();
      if (c && c->valueType) {
        // Inline value types get a negated id from the same counter, for example -7 when 7 is
        // next. They are not entered in m_ids, so one reached from two slots is written out twice.
        WriteClass(*c, -NextId(), depth + 1);
        return;
      }
      auto it = m_ids.find(obj);
      int32_t id;
      if (it == m_ids.end()) {
        id = NextId();
        m_ids[obj] = id;
        // The id is fixed here and the record follows when the queue gets to it. Later meetings
        // find the id in m_ids, which also ends reference cycles.
        m_queue.push_back(obj);
      } else {
        id = it->second;
      }
      PutU8(kMemberReference);
      PutI32(id);
    }
  }

  // Writes a pending run of nulls in its shortest form and resets it. Runs of 2 to 255 fit a
  // one-byte count, longer ones take four bytes, and an empty run writes nothing.
  void FlushNulls(size_t& run) {
    if (run == 1) {
      PutU8(kObjectNull);
    } else if (run > 1 && run < 256) {
      PutU8(kObjectNullMultiple256);
      PutU8(static_cast<uint8_t>(run));
    } else if (run >= 256) {
      PutU8(kObjectNullMultiple);
      PutI32(static_cast<int32_t>(run));
    }
    run = 0;
  }

  void WriteArray(const ArrayObject& a, int32_t id, int depth) {
    const MemberType& el = a.element;
    auto length = static_cast<int32_t>(a.items.size());
    if (!CheckType(el, Where{nullptr, nullptr, "array element"})) return;
    if (el.kind == BinaryType::Primitive) {
      PutU8(kArraySinglePrimitive);
      PutI32(id);
      PutI32(length);
      PutU8(static_cast<uint8_t>(el.primitive));
      // The items are joined first so that pieces are cut by bytes, not by items: 5000 Int32
      // values make 20000 bytes, written as four pieces of 4096 and one of 3616.
      std::string raw;
      for (const auto& v : a.items) {
        if (PrimitiveOf(v) != el.primitive) {
          Fail("primitive array item does not match the element type");
          return;
        }
        if (!RawBytes(v, raw)) return;
      }
      for (size_t i = 0; i < raw.size(); i += kArrayPiece) Put(raw.data() + i, std::min(kArrayPiece, raw.size() - i));
      return;
    }
    if (el.kind == BinaryType::String || el.kind == BinaryType::Object) {
      PutU8(el.kind == BinaryType::String ? kArraySingleString : kArraySingleObject);
      PutI32(id);
      PutI32(length);
    } else {
      // Must come before the array's type byte, since it may write a library record and
      // PutTypeInfo needs the id.
      if (el.kind == BinaryType::Class) LibraryId(el.library);
      PutU8(kBinaryArray);
      PutI32(id);
      PutU8(IsArrayKind(el.kind) ? 1 : 0);  // jagged for arrays of arrays, else single
      PutI32(1);
      PutI32(length);
      PutU8(static_cast<uint8_t>(el.kind));
      PutTypeInfo(el);
    }
    size_t nulls = 0;
    for (const auto& v : a.items) {
      if (!m_error.empty()) return;
      if (IsNull(v)) {
        ++nulls;
        continue;
      }
      // Pending nulls go out before the next item to keep positions right: a, null, null, null, b
      // becomes a, a run of 3, b. The flush after the loop covers nulls at the end.
      FlushNulls(nulls);
      WriteValueRecord(el.kind, v, depth, Where{nullptr, nullptr, "array item"});
    }
    FlushNulls(nulls);
  }

  std::vector<uint8_t> m_buf;
  size_t m_pos = 0;
  int32_t m_nextId = 1;
  // Objects written or queued so far, apart from inline value types.
  std::unordered_map<const Object*, int32_t> m_ids;
  std::vector<const Object*> m_queue;  // objects in the order met; written front to back
  // Keys view strings of the graph, which stays unchanged while it is written.
  std::unordered_map<std::string_view, int32_t> m_libraries;
  // type name -> first object written with full metadata, and its id
  std::unordered_map<std::string_view, std::pair<const ClassObject*, int32_t>> m_metadata;
  std::string m_error;
};

}  // namespace

Result<SerializedBuffer> Serialize(const Object* root) {
  // Exceptions from the library calls, such as a failed allocation, become an error result here.
  try {
    return Writer().Run(root);
  } catch (const std::exception& e) {
    return Result<SerializedBuffer>::Fail(std::string("serialization failed: ") + e.what());
  }
}

Result<SerializedBuffer> Serialize(const Graph& graph) { return Serialize(graph.Root()); }

}  // namespace engine::nrbf
