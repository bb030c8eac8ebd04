/*
 * Decodes a binary object stream into a Graph in one forward pass. After the header, Parse calls
 * ValueRecord until the end record; class and array records call it again for their contents, so
 * nesting in the stream becomes recursion here. References are queued while reading and filled in
 * afterwards, since an object may be referred to before it appears. Counters for records, values,
 * string bytes and depth are checked against ReadLimits along the way, and the first failure stops
 * the whole read with its message and byte position.
 */
#include "engine/formats/NrbfReader.h"

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/formats/TextEncoding.h"

namespace engine::nrbf {

namespace {

using namespace record;

// Where a record stands decides which types are legal: null runs belong to array elements, the end
// record to the top level, and references, single nulls and typed primitives to members and
// elements.
enum class Slot { TopLevel, Member, Element };

// The numbering has a gap at 4, so a plain range test is not enough.
bool ValidPrimitive(uint8_t p) { return p >= 1 && p <= 16 && p != 4; }

// Gives the least number of bytes a value can take. It is used to reject array lengths the rest of
// the stream cannot hold, so for variable-length types it must never be too high.
size_t PrimitiveSize(PrimitiveType p) {
  switch (p) {
    case PrimitiveType::Boolean:
    case PrimitiveType::Byte:
    case PrimitiveType::SByte:
    case PrimitiveType::Char:     // 1 to 3 bytes
    case PrimitiveType::Decimal:  // a length-prefixed text, at least 1 byte
      return 1;
    case PrimitiveType::Int16:
    case PrimitiveType::UInt16: return 2;
    case PrimitiveType::Int32:
    case PrimitiveType::UInt32:
    case PrimitiveType::Single: return 4;
    default: return 8;
  }
}

class Reader {
 public:
  Reader(std::span<const uint8_t> in, const ReadLimits& limits) : m_in(in), m_limits(limits) {}

  // Works once per Reader, because the graph is moved out. The objects keep their addresses in the
  // move, so pointers between them stay valid. Bytes after the end record are not an error;
  // bytesRead tells the caller where reading stopped.
  Result<Document> Run() {
    using R = Result<Document>;
    if (!Parse()) return R::Fail(m_error);
    Document doc;
    doc.graph = std::move(m_graph);
    doc.bytesRead = m_pos;
    return R::Ok(std::move(doc));
  }

 private:
  bool Fail(const std::string& msg) {
    // Only the first message is kept, so a failure further up cannot hide the original cause. The
    // false result lets callers write return Fail(...) or chain it with ||.
    if (m_error.empty()) m_error = "NRBF: " + msg + " (at byte " + std::to_string(m_pos) + ")";
    return false;
  }

  size_t Left() const { return m_in.size() - m_pos; }

  // Comparing with the bytes left, instead of adding n to m_pos, avoids overflow for large n.
  bool Need(size_t n) { return n <= Left() || Fail("stream is truncated"); }

  bool U8(uint8_t& v) {
    if (!Need(1)) return false;
    v = m_in[m_pos++];
    return true;
  }

  template <class T>
  bool LE(T& v) {
    if (!Need(sizeof(T))) return false;
    uint64_t bits = 0;
    // The first byte is the lowest: 01 02 read as uint16_t gives 0x0201. Going through raw bits
    // lets the same code serve floats and signed types.
    for (size_t i = 0; i < sizeof(T); ++i) bits |= uint64_t(m_in[m_pos + i]) << (8 * i);
    std::memcpy(&v, &bits, sizeof(T));
    m_pos += sizeof(T);
    return true;
  }

  bool I32(int32_t& v) { return LE(v); }

  bool Count(int32_t& v, const char* what) {
    if (!I32(v)) return false;
    if (v < 0) return Fail(std::string("negative ") + what);
    return true;
  }

  // The length comes first, seven bits per byte with the low group first and the top bit meaning
  // that more follow: AC 02 is 44 + 2 * 128 = 300. With isValue false the text is a name, which is
  // neither charged to the string limit nor sanitized.
  bool String(std::string& out, bool isValue) {
    uint32_t len = 0;
    for (int shift = 0;; shift += 7) {
      uint8_t b;
      if (!U8(b)) return false;
      // The fifth byte may add only three bits, which keeps the length within 2^31 - 1. The test
      // also rejects a set continuation bit, so the loop ends here at the latest.
      if (shift == 28 && b > 0x07) return Fail("string length is out of range");
      len |= uint32_t(b & 0x7F) << shift;
      if (!(b & 0x80)) break;
    }
    // The bytes must be known to exist before they are charged and copied, so a false length
    // cannot cause a large allocation.
    if (!Need(len)) return false;
    if (isValue && !Spend(len)) return false;
    out.assign(reinterpret_cast<const char*>(m_in.data() + m_pos), len);
    m_pos += len;
    // The runtime decodes stored text leniently: bad sequences become U+FFFD.
    if (isValue && !IsValidUtf8(out)) out = SanitizeUtf8(out);
    return true;
  }

  bool Spend(size_t stringBytes) {
    m_stringBytes += stringBytes;
    return m_stringBytes <= m_limits.maxStringBytes || Fail("string data exceeds the limit");
  }

  // Called before members or items are allocated, so the limit applies to memory about to be used
  // and not to memory already taken.
  bool Budget(size_t values) {
    m_values += values;
    return m_values <= m_limits.maxValues || Fail("too many values");
  }

  bool CountRecord() { return ++m_records <= m_limits.maxRecords || Fail("too many records"); }

  bool Char(char16_t& out) {
    uint8_t b0;
    if (!U8(b0)) return false;
    if (b0 < 0x80) {
      out = b0;
      return true;
    }
    // A lead byte of C2 to DF takes one more byte and E0 to EF two: E2 82 AC gives U+20AC.
    // Four-byte sequences are refused, because they need two UTF-16 units and a Char holds one.
    int need = b0 >= 0xC2 && b0 <= 0xDF ? 1 : (b0 >= 0xE0 && b0 <= 0xEF ? 2 : 0);
    if (need == 0) return Fail("invalid Char");
    if (!Need(need)) return false;
    std::string seq(1, static_cast<char>(b0));
    seq.append(reinterpret_cast<const char*>(m_in.data() + m_pos), need);
    m_pos += need;
    if (!IsValidUtf8(seq)) return Fail("invalid Char");
    out = Utf8ToUtf16(seq)[0];
    return true;
  }

  // Each case reads into a local of the exact type, and that type selects the variant alternative
  // that PrimitiveOf and the typed getters later depend on.
  bool Primitive(PrimitiveType type, Value& out) {
    switch (type) {
      case PrimitiveType::Boolean: {
        uint8_t b;
        if (!U8(b)) return false;
        out = b != 0;
        return true;
      }
      case PrimitiveType::Byte: { uint8_t v{}; if (!U8(v)) return false; out = v; return true; }
      case PrimitiveType::SByte: { int8_t v{}; if (!LE(v)) return false; out = v; return true; }
      case PrimitiveType::Char: { char16_t v{}; if (!Char(v)) return false; out = v; return true; }
      case PrimitiveType::Int16: { int16_t v{}; if (!LE(v)) return false; out = v; return true; }
      case PrimitiveType::UInt16: { uint16_t v{}; if (!LE(v)) return false; out = v; return true; }
      case PrimitiveType::Int32: { int32_t v{}; if (!LE(v)) return false; out = v; return true; }
      case PrimitiveType::UInt32: { uint32_t v{}; if (!LE(v)) return false; out = v; return true; }
      case PrimitiveType::Int64: { int64_t v{}; if (!LE(v)) return false; out = v; return true; }
      case PrimitiveType::UInt64: { uint64_t v{}; if (!LE(v)) return false; out = v; return true; }
      case PrimitiveType::Single: { float v{}; if (!LE(v)) return false; out = v; return true; }
      case PrimitiveType::Double: { double v{}; if (!LE(v)) return false; out = v; return true; }
      case PrimitiveType::DateTime: { int64_t v{}; if (!LE(v)) return false; out = DateTimeTicks{v}; return true; }
      case PrimitiveType::TimeSpan: { int64_t v{}; if (!LE(v)) return false; out = TimeSpanTicks{v}; return true; }
      case PrimitiveType::Decimal: {
        DecimalText d;
        if (!String(d.text, true)) return false;
        out = std::move(d);
        return true;
      }
    }
    return Fail("unknown primitive type");
  }

  bool PrimitiveTypeByte(PrimitiveType& out) {
    uint8_t p;
    if (!U8(p)) return false;
    // Checking before the cast means that later switches on the type meet only declared
    // enumerators.
    if (!ValidPrimitive(p)) return Fail("invalid primitive type " + std::to_string(p));
    out = static_cast<PrimitiveType>(p);
    return true;
  }

  bool LibraryName(int32_t id, std::string& out) {
    auto it = m_libraries.find(id);
    if (it == m_libraries.end()) return Fail("unknown library id " + std::to_string(id));
    out = it->second;
    return true;
  }

  bool Library() {
    int32_t id;
    std::string name;
    if (!I32(id) || !String(name, false)) return false;
    // emplace leaves an existing entry alone and reports false, so a repeated id cannot silently
    // rename the library of later classes.
    if (!m_libraries.emplace(id, std::move(name)).second) return Fail("library id " + std::to_string(id) + " defined twice");
    return true;
  }

  // The kind must already be set, since it decides what follows in the stream: a primitive type
  // byte, a name, a name with a library id, or nothing. The library has to be defined by an
  // earlier record.
  bool TypeInfo(MemberType& t) {
    switch (t.kind) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray: return PrimitiveTypeByte(t.primitive);
      case BinaryType::SystemClass: return String(t.typeName, false);
      case BinaryType::Class: {
        int32_t lib;
        return String(t.typeName, false) && I32(lib) && LibraryName(lib, t.library);
      }
      default: return true;
    }
  }

  bool BinaryTypeByte(BinaryType& out) {
    uint8_t b;
    if (!U8(b)) return false;
    if (b > 7) return Fail("invalid member type " + std::to_string(b));
    out = static_cast<BinaryType>(b);
    return true;
  }

  bool Register(int32_t id, Object* obj) {
    if (id == 0) return Fail("object id 0");
    // Objects and strings share one id space, because a reference carries only a number and does
    // not say which of the two it means.
    if (m_objects.count(id) || m_strings.count(id)) return Fail("object id " + std::to_string(id) + " used twice");
    obj->id = id;
    m_objects[id] = obj;
    return true;
  }

  // A class record (type already read). Gives the new object through `out`. The metadata of a
  // class lives in the first object read with it; later records of the class copy it from there.
  bool ClassRecord(uint8_t type, int depth, Object*& out) {
    // Nested records use the call stack, so this limit bounds the recursion as well as the data.
    if (depth > m_limits.maxDepth) return Fail("records nested too deeply");
    int32_t id;
    auto owned = std::make_unique<ClassObject>();
    ClassObject* obj = owned.get();
    // The graph takes ownership before anything is read, so the object is not leaked on an early
    // return, and obj stays usable.
    m_graph.Adopt(std::move(owned));
    if (type == kClassWithId) {
      int32_t metaId;
      if (!I32(id) || !I32(metaId)) return false;
      auto it = m_metas.find(metaId);
      if (it == m_metas.end()) return Fail("class metadata of object " + std::to_string(metaId) + " is unknown");
      const ClassObject* first = it->second;
      // This record takes nine bytes up to here, yet it creates as many members as the earlier
      // class has. The bytes read say little about memory, so the value budget is checked first.
      if (!Budget(first->members.size())) return false;
      obj->typeName = first->typeName;
      obj->library = first->library;
      obj->members.resize(first->members.size());
      for (size_t i = 0; i < first->members.size(); ++i) {
        // Only names and types are copied; the values of this object follow in the stream.
        obj->members[i].name = first->members[i].name;
        obj->members[i].type = first->members[i].type;
      }
    } else if (type == kSystemClassWithMembersAndTypes || type == kClassWithMembersAndTypes) {
      int32_t count;
      if (!I32(id) || !String(obj->typeName, false) || !Count(count, "member count")) return false;
      // Every member takes at least a name byte and a type byte.
      if (static_cast<size_t>(count) > Left() / 2) return Fail("member count exceeds the stream");
      if (!Budget(static_cast<size_t>(count))) return false;
      // Sized once and not grown afterwards, because queued references hold pointers to the
      // members' value fields.
      obj->members.resize(static_cast<size_t>(count));
      // The stream stores all names, then all type bytes, then the extra type details, so these
      // three loops cannot be merged into one.
      for (auto& m : obj->members)
        if (!String(m.name, false)) return false;
      for (auto& m : obj->members)
        if (!BinaryTypeByte(m.type.kind)) return false;
      for (auto& m : obj->members)
        if (!TypeInfo(m.type)) return false;
      if (type == kClassWithMembersAndTypes) {
        int32_t lib;
        if (!I32(lib) || !LibraryName(lib, obj->library)) return false;
      }
    } else {
      return Fail("class records without member types are not supported");
    }
    if (!Register(id, obj)) return false;
    // Done before the members are read, so that a nested object of the same class can already use
    // this metadata, as the second node of a linked list inside the first does. Objects read by
    // kClassWithId are entered too and can serve as the source for later ones.
    m_metas[id] = obj;
    // The runtime gives inline value types negative ids; keep them inline when written again.
    obj->valueType = id < 0;
    out = obj;
    for (auto& m : obj->members) {
      // Primitive members are stored as bare bytes, because their type is already known from the
      // metadata. Other members start with a record type byte.
      if (m.type.kind == BinaryType::Primitive) {
        if (!Primitive(m.type.primitive, m.value)) return false;
      } else {
        int32_t nulls = 0;
        if (!ValueRecord(m.value, depth, Slot::Member, nulls)) return false;
      }
    }
    return true;
  }

  // Takes a length that is already known not to be negative. The items are sized once, all null,
  // and must not be resized later, since queued references point into them.
  bool NewArray(int32_t id, MemberType element, int32_t length, ArrayObject*& out) {
    if (!Budget(static_cast<size_t>(length))) return false;
    auto owned = std::make_unique<ArrayObject>();
    ArrayObject* a = owned.get();
    m_graph.Adopt(std::move(owned));
    if (!Register(id, a)) return false;
    a->element = std::move(element);
    a->items.resize(static_cast<size_t>(length));
    out = a;
    return true;
  }

  bool PrimitiveItems(ArrayObject& a) {
    if (a.items.size() > Left() / PrimitiveSize(a.element.primitive)) return Fail("array exceeds the stream");
    for (auto& v : a.items)
      if (!Primitive(a.element.primitive, v)) return false;
    return true;
  }

  bool RecordItems(ArrayObject& a, int depth) {
    size_t n = a.items.size();
    for (size_t i = 0; i < n;) {
      int32_t nulls = 0;
      if (!ValueRecord(a.items[i], depth, Slot::Element, nulls)) return false;
      if (nulls > 0) {
        // The items already start as null, so a run only moves the index: with five items, a run
        // of three at index 1 continues at 4. A run reaching past the end is an error, not cut
        // short.
        if (static_cast<size_t>(nulls) > n - i) return Fail("null run passes the end of the array");
        i += static_cast<size_t>(nulls);
      } else {
        ++i;
      }
    }
    return true;
  }

  bool ArrayRecord(uint8_t type, int depth, Object*& out) {
    if (depth > m_limits.maxDepth) return Fail("records nested too deeply");
    int32_t id, length;
    ArrayObject* a = nullptr;
    if (type == kArraySinglePrimitive) {
      PrimitiveType p;
      if (!I32(id) || !Count(length, "array length") || !PrimitiveTypeByte(p)) return false;
      // Tested before NewArray so that memory is not reserved for items the stream cannot contain.
      // Dividing avoids overflow in the product: with 12 bytes left, an Int32 array may have at
      // most 3 items.
      if (static_cast<size_t>(length) > Left() / PrimitiveSize(p)) return Fail("array exceeds the stream");
      if (!NewArray(id, MemberType::Of(p), length, a)) return false;
      out = a;
      return PrimitiveItems(*a);
    }
    if (type == kArraySingleObject || type == kArraySingleString) {
      // The length of such an array cannot be checked against the bytes left, because a single
      // null run of a few bytes may fill all of it. The value budget in NewArray is the bound
      // here.
      if (!I32(id) || !Count(length, "array length")) return false;
      if (!NewArray(id, type == kArraySingleString ? MemberType::String() : MemberType::Object(), length, a)) return false;
      out = a;
      return RecordItems(*a, depth);
    }
    // BinaryArray
    uint8_t shape;
    int32_t rank;
    if (!I32(id) || !U8(shape) || !I32(rank)) return false;
    if (shape > 2) return Fail("arrays with lower bounds are not supported");
    // With rank 1 exactly one length follows, which is what the next read expects.
    if (rank != 1) return Fail("arrays of rank " + std::to_string(rank) + " are not supported");
    if (!Count(length, "array length")) return false;
    MemberType element;
    if (!BinaryTypeByte(element.kind) || !TypeInfo(element)) return false;
    if (element.kind == BinaryType::Primitive &&
        static_cast<size_t>(length) > Left() / PrimitiveSize(element.primitive))
      return Fail("array exceeds the stream");
    if (!NewArray(id, element, length, a)) return false;
    out = a;
    // Primitive elements follow as bare values, other kinds as one record each or as null runs.
    return element.kind == BinaryType::Primitive ? PrimitiveItems(*a) : RecordItems(*a, depth);
  }

  // One record in a value position. A run of nulls in an array gives its length via `nulls`.
  bool ValueRecord(Value& slot, int depth, Slot where, int32_t& nulls) {
    for (;;) {
      // Library records count as well, so a long series of them in front of a value also reaches
      // the limit.
      if (!CountRecord()) return false;
      uint8_t type;
      if (!U8(type)) return false;
      switch (type) {
        case kBinaryLibrary:
          // A library record may precede the class record that first needs it.
          if (!Library()) return false;
          continue;
        case kBinaryObjectString: {
          int32_t id;
          std::string s;
          if (!I32(id) || !String(s, true)) return false;
          if (id == 0 || m_objects.count(id) || m_strings.count(id))
            return Fail("object id " + std::to_string(id) + " used twice");
          // The map keeps its own copy for later references to this id, so the copy must be made
          // before s is moved into the slot.
          m_strings[id] = s;
          slot = std::move(s);
          return true;
        }
        case kMemberPrimitiveTyped: {
          // Leaving the switch leads to the unexpected record error below it.
          if (where == Slot::TopLevel) break;
          PrimitiveType p;
          return PrimitiveTypeByte(p) && Primitive(p, slot);
        }
        case kMemberReference: {
          if (where == Slot::TopLevel) break;
          int32_t id;
          if (!I32(id)) return false;
          // The target may come later in the stream, so only the slot's address is stored, and the
          // value stays null until Parse resolves it. References at the top level are refused
          // above, which matters because that slot is a local that lives for one loop pass.
          m_pending.push_back({&slot, id});
          return true;
        }
        case kObjectNull:
          if (where == Slot::TopLevel) break;
          slot = std::monostate{};
          if (where == Slot::Element) nulls = 1;
          return true;
        case kObjectNullMultiple256:
        case kObjectNullMultiple: {
          if (where != Slot::Element) break;
          if (type == kObjectNullMultiple256) {
            uint8_t n;
            if (!U8(n)) return false;
            nulls = n;
          } else if (!I32(nulls)) {
            return false;
          }
          // A run of zero would look like an ordinary item to RecordItems and move its index by
          // one, so zero and negative counts are both refused.
          if (nulls < 1) return Fail("empty null run");
          return true;
        }
        // The two forms without member types are passed on as well, so that ClassRecord can reject
        // them with a specific message.
        case kClassWithId:
        case kSystemClassWithMembers:
        case kClassWithMembers:
        case kSystemClassWithMembersAndTypes:
        case kClassWithMembersAndTypes: {
          Object* obj = nullptr;
          if (!ClassRecord(type, depth + 1, obj)) return false;
          slot = obj;
          return true;
        }
        case kBinaryArray:
        case kArraySinglePrimitive:
        case kArraySingleObject:
        case kArraySingleString: {
          Object* obj = nullptr;
          if (!ArrayRecord(type, depth + 1, obj)) return false;
          slot = obj;
          return true;
        }
        case kMessageEnd:
          if (where == Slot::TopLevel) {
            m_ended = true;
            return true;
          }
          break;
        default: break;
      }
      // Steps back over the type byte, the only byte read on these paths, so that the error gives
      // the position of the record itself.
      --m_pos;
      return Fail("unexpected record type " + std::to_string(type));
    }
  }

  bool Parse() {
    uint8_t type;
    int32_t rootId, headerId, major, minor;
    if (!U8(type)) return false;
    if (type != kHeader) return Fail("not a serialized object stream");
    if (!I32(rootId) || !I32(headerId) || !I32(major) || !I32(minor)) return false;
    if (major != 1 || minor != 0) return Fail("unsupported format version");
    while (!m_ended) {
      Value top;
      int32_t nulls = 0;
      // The depth starts at -1, so that a top-level object has depth 0. The value in top is
      // dropped, but objects and strings stay reachable through the id maps.
      if (!ValueRecord(top, -1, Slot::TopLevel, nulls)) return false;
    }
    // All ids are known only now, so forward and cyclic references resolve the same way as
    // backward ones.
    for (const auto& p : m_pending) {
      auto o = m_objects.find(p.id);
      if (o != m_objects.end()) {
        *p.slot = o->second;
        continue;
      }
      auto s = m_strings.find(p.id);
      if (s == m_strings.end()) return Fail("reference to unknown object id " + std::to_string(p.id));
      // Each reference makes its own copy of the string, so a long text with many short references
      // is charged once per copy.
      if (!Spend(s->second.size())) return false;
      *p.slot = s->second;
    }
    // Only objects are searched, since a graph's root is an Object pointer.
    auto root = m_objects.find(rootId);
    if (root == m_objects.end()) return Fail("root object " + std::to_string(rootId) + " is missing");
    m_graph.SetRoot(root->second);
    return true;
  }

  struct Pending {
    Value* slot;
    int32_t id;
  };

  std::span<const uint8_t> m_in;
  ReadLimits m_limits;
  // Never passes the end of m_in, because reads call Need first; Left depends on that for its
  // subtraction.
  size_t m_pos = 0;
  size_t m_records = 0;
  size_t m_values = 0;
  size_t m_stringBytes = 0;
  bool m_ended = false;
  Graph m_graph;
  std::unordered_map<int32_t, Object*> m_objects;
  std::unordered_map<int32_t, std::string> m_strings;
  // Points at the first object read with each id's metadata; the graph owns these objects.
  std::unordered_map<int32_t, const ClassObject*> m_metas;
  std::unordered_map<int32_t, std::string> m_libraries;
  std::vector<Pending> m_pending;
  std::string m_error;
};

}  // namespace

Result<Document> Deserialize(std::span<const uint8_t> bytes, const ReadLimits& limits) {
  // Format errors come back through Result, while the containers can still throw, for example when
  // memory runs out. Catching here gives callers a single way to see failure.
  try {
    return Reader(bytes, limits).Run();
  } catch (const std::exception& e) {
    return Result<Document>::Fail(std::string("NRBF: read failed: ") + e.what());
  }
}

}  // namespace engine::nrbf
