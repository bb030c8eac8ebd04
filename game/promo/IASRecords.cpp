/*
 * Reads the catalogue from JSON and converts the promo record to and from a serialized object
 * graph. An entry that cannot be read carries its own error, so it does not cost the rest of the
 * catalogue. Writing builds the graph from the ads up through the slots to the root; reading walks
 * the same tree down, checks class names and gathers missing or mistyped members in one flag. Both
 * directions have to agree on member names and types, so a change to one needs the same change in
 * the other.
 */
#include "game/promo/IASRecords.h"

#include <nlohmann/json.hpp>

#include "engine/formats/Json.h"
#include "engine/formats/Nrbf.h"
#include "engine/formats/NrbfReader.h"
#include "engine/formats/NrbfWriter.h"
#include "game/promo/IASAdSize.h"

using engine::Result;
using namespace engine::nrbf;

const char* IASAdSizeName(IASAdSize size) {
  switch (size) {
    case IASAdSize::Square: return "Square";
    case IASAdSize::Tall: return "Tall";
  }
  return "Unknown";
}

Result<JsonFileData> ParseCatalogue(std::string_view text) {
  // Tested before parsing, so an oversized text costs no parse.
  if (text.size() > kMaxCatalogueBytes) return Result<JsonFileData>::Fail("catalogue larger than 1 MB");
  auto parsed = engine::ParseJson(text);
  if (!parsed) return Result<JsonFileData>::Fail(parsed.Error());
  const nlohmann::json& root = parsed.Value();
  if (!root.is_object()) return Result<JsonFileData>::Fail("no object");
  auto slots = root.find("slots");
  if (slots == root.end() || !slots->is_array() || slots->empty()) return Result<JsonFileData>::Fail("no slots");
  JsonFileData data;
  std::size_t index = 0;
  for (const nlohmann::json& item : *slots) {
    // Entries past the 256th are dropped without an error, and the parse still succeeds.
    if (data.slots.size() >= kMaxCatalogueEntries) break;
    JsonSlotData slot;
    // The index gives each error its place, such as "slots[3]", counted from 0.
    engine::JsonReader reader(item, "slots[" + std::to_string(index++) + "]");
    if (!reader.IsObject()) {
      // The entry is kept with its slotid unset, so the merge logs it and moves on.
      slot.error = "not an object";
    } else {
      reader.Read("slotid", slot.slotid).Read("adid", slot.adid).Read("updatetime", slot.updatetime);
      reader.Read("active", slot.active).Read("adurl", slot.adurl).Read("imgurl", slot.imgurl);
      reader.Read("animated_imgurl", slot.animated_imgurl);
      // Members that were read stay set beside the error. The merge can therefore still name the
      // slot, but it takes no ad from the entry.
      if (!reader.Ok()) slot.error = reader.ErrorText();
    }
    data.slots.push_back(std::move(slot));
  }
  return Result<JsonFileData>::Ok(std::move(data));
}

// --- Stored form ----------------------------------------------------------------------------

namespace {

const std::string kLib(kGameLibrary);
MemberType AdDataType() { return MemberType::Class("AdData", kLib); }
MemberType AdSlotDataType() { return MemberType::Class("AdSlotData", kLib); }

// DeserializeAdRecord looks these members up by name, so renaming or retyping one here makes its
// read fail.
ClassObject* WriteAd(Graph& g, const AdData& d) {
  ClassObject* o = g.NewClass("AdData", kLib);
  o->AddInt32("adUniqueId", d.adUniqueId)
      .AddChar("slotChar", d.slotChar)
      .AddString("fileName", d.fileName)
      .AddBool("hasAnimatedImage", d.hasAnimatedImage)
      .AddBool("isTextureFileCached", d.isTextureFileCached)
      .AddBool("isTextureReady", d.isTextureReady)
      .AddBool("isInstalled", d.isInstalled)
      .AddBool("isSelf", d.isSelf)
      .AddBool("isActive", d.isActive)
      .AddBool("isDownloading", d.isDownloading)
      .AddInt64("lastUpdated", d.lastUpdated)
      .AddInt64("newUpdateTime", d.newUpdateTime)
      .AddString("imgUrl", d.imgUrl)
      .AddString("adUrl", d.adUrl)
      .AddString("packageName", d.packageName)
      .AddInt32("adTextureId", d.adTextureId);
  return o;
}

// The ads are built first because the list takes them as finished values.
ClassObject* WriteSlot(Graph& g, const AdSlotData& s) {
  std::vector<Value> ads;
  for (const AdData& d : s.advert) ads.push_back(WriteAd(g, d));
  ClassObject* o = g.NewClass("AdSlotData", kLib);
  o->AddInt32("slotInt", s.slotInt)
      .AddObject("advert", Graph::ListType(AdDataType()), g.NewList(AdDataType(), std::move(ads)))
      .AddInt32("lastSlotId", s.lastSlotId)
      .AddInt32("lastBackscreenId", s.lastBackscreenId);
  return o;
}

// A null string reads as empty: the game never stores one, an older writer might.
std::string Text(const ClassObject& o, std::string_view name, bool& ok) {
  // Two levels of optional: the outer one is empty when the member is missing or is no string,
  // which clears ok; the inner one is empty for a stored null, which is accepted.
  auto v = o.GetString(name);
  if (!v) {
    ok = false;
    return {};
  }
  return v->value_or("");
}

// Clears ok on failure but never sets it again, so one flag can cover a long run of reads. The
// default returned for a missing member lets the run go on.
template <class T>
T Get(std::optional<T> v, bool& ok) {
  if (!v) ok = false;
  return v.value_or(T{});
}

// All or nothing: one item that is null, no class object or of another class rejects the whole
// list. The returned pointers lead into the graph, so they are valid only as long as the graph is.
std::optional<std::vector<const ClassObject*>> Items(const ClassObject& o, std::string_view member,
                                                     std::string_view type) {
  auto items = ListItems(o.GetObject(member));
  if (!items) return std::nullopt;
  std::vector<const ClassObject*> out;
  for (const Value& v : *items) {
    // The outer pointer is null when the value holds something other than an object, the inner one
    // when the object reference itself is null; both are tested before AsClass.
    const Object* const* obj = std::get_if<Object*>(&v);
    const ClassObject* c = obj && *obj ? (*obj)->AsClass() : nullptr;
    if (!c || c->typeName != type) return std::nullopt;
    out.push_back(c);
  }
  return out;
}

}  // namespace

Result<std::vector<uint8_t>> SerializeAdRecord(const AdJsonFileData& data) {
  Graph g;
  std::vector<Value> slots;
  for (const AdSlotData& s : data.slotInts) slots.push_back(WriteSlot(g, s));
  ClassObject* root = g.NewClass("AdJsonFileData", kLib);
  // A record without slots still writes the list, with no items, since the reader requires the
  // member to be there.
  root->AddObject("slotInts", Graph::ListType(AdSlotDataType()), g.NewList(AdSlotDataType(), std::move(slots)));
  g.SetRoot(root);
  auto buffer = Serialize(g);
  if (!buffer) return Result<std::vector<uint8_t>>::Fail(buffer.Error());
  return Result<std::vector<uint8_t>>::Ok(std::move(buffer.Value().buffer));
}

Result<AdJsonFileData> DeserializeAdRecord(const std::vector<uint8_t>& bytes) {
  using R = Result<AdJsonFileData>;
  // Has to stay in scope to the end: root and the slot and ad pointers below lead into its graph.
  auto doc = Deserialize(bytes);
  if (!doc) return R::Fail(doc.Error());
  const Object* rootObject = doc.Value().graph.Root();
  const ClassObject* root = rootObject ? rootObject->AsClass() : nullptr;
  // Only the class name is compared, not the library name.
  if (!root || root->typeName != "AdJsonFileData") return R::Fail("the root is not an AdJsonFileData");
  auto slots = Items(*root, "slotInts", "AdSlotData");
  if (!slots) return R::Fail("slotInts is not a list of AdSlotData");
  AdJsonFileData data;
  bool ok = true;
  for (const ClassObject* s : *slots) {
    AdSlotData slot;
    slot.slotInt = Get(s->GetInt32("slotInt"), ok);
    slot.lastSlotId = Get(s->GetInt32("lastSlotId"), ok);
    slot.lastBackscreenId = Get(s->GetInt32("lastBackscreenId"), ok);
    auto ads = Items(*s, "advert", "AdData");
    // A list of the wrong shape fails at once because there is nothing to walk, while a bad single
    // member only clears ok.
    if (!ads) return R::Fail("advert is not a list of AdData");
    for (const ClassObject* a : *ads) {
      AdData d;
      d.adUniqueId = Get(a->GetInt32("adUniqueId"), ok);
      d.slotChar = Get(a->GetChar("slotChar"), ok);
      d.fileName = Text(*a, "fileName", ok);
      d.hasAnimatedImage = Get(a->GetBool("hasAnimatedImage"), ok);
      d.isTextureFileCached = Get(a->GetBool("isTextureFileCached"), ok);
      d.isTextureReady = Get(a->GetBool("isTextureReady"), ok);
      d.isInstalled = Get(a->GetBool("isInstalled"), ok);
      d.isSelf = Get(a->GetBool("isSelf"), ok);
      d.isActive = Get(a->GetBool("isActive"), ok);
      d.isDownloading = Get(a->GetBool("isDownloading"), ok);
      d.lastUpdated = Get(a->GetInt64("lastUpdated"), ok);
      d.newUpdateTime = Get(a->GetInt64("newUpdateTime"), ok);
      d.imgUrl = Text(*a, "imgUrl", ok);
      d.adUrl = Text(*a, "adUrl", ok);
      d.packageName = Text(*a, "packageName", ok);
      d.adTextureId = Get(a->GetInt32("adTextureId"), ok);
      slot.advert.push_back(std::move(d));
    }
    data.slotInts.push_back(std::move(slot));
  }
  // Tested after both loops, so a record partly filled with defaults is never returned: one ad
  // without its fileName fails the whole record.
  if (!ok) return R::Fail("a member is missing or has another type");
  return R::Ok(std::move(data));
}
