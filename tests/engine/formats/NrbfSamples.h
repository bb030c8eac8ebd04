/*
 * Builds the object graphs that the serializer tests exchange with the .NET peer, and compares two
 * such graphs. Make picks a builder by sample name; the builder creates its objects through the
 * Graph it is given, and Make sets the result as the root. Member names, order, types and values
 * have to agree with the peer's, because its dumps and stored bytes are compared with ours.
 * GraphCompare walks both graphs in step from their roots, remembers which objects it has paired
 * and keeps the first difference for the failure message.
 */
#pragma once
// The sample object graphs shared with the .NET peer (peer/NrbfPeer.cs builds the same values),
// and a structural comparison of two graphs.

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "engine/formats/Nrbf.h"

namespace zindle::test::nrbf_samples {

using namespace engine::nrbf;

inline std::string Lib() { return std::string(kGameLibrary); }
// Settings and Mix declare their enum members with this type and create the enum objects under the
// same two names, so a change here must be made there too.
inline MemberType ControlMethodsType() { return MemberType::Class("GameManager+ControlMethods", Lib()); }
inline MemberType AdDataType() { return MemberType::Class("AdData", Lib()); }

inline ClassObject* Settings(Graph& g, int32_t ads, bool sound, bool music, int32_t control, bool right, float sens) {
  ClassObject* s = g.NewClass("SettingsStore", Lib());
  // The order of these calls is the order of the members, and GraphCompare matches members by
  // index, so a moved or inserted call shows up as a difference.
  s->AddInt32("personalisedAds", ads)
      .AddBool("SoundEnabled", sound)
      .AddBool("MusicEnabled", music)
      .AddObject("ControlMethod", ControlMethodsType(), g.NewEnum("GameManager+ControlMethods", Lib(), control))
      .AddBool("IsRightHanded", right)
      .AddSingle("RotationSensitivity", sens);
  return s;
}

inline ClassObject* Analytics(Graph& g) {
  ClassObject* a = g.NewClass("AnalyticsStore", Lib());
  // The 30 is only a capacity; a further member would still be added correctly without raising it.
  a->members.reserve(30);  // a record's member count is known; one allocation instead of six
  // Counters such as missionsFailed, the sixth member with the value 6, hold their own position,
  // so swapped values are noticed. Others sit at edges: 2147483647 is the largest int32, and
  // -9000000000 needs 64 bits. Both play times are exact in a float.
  a->AddInt32("totalPlays", 1)
      .AddSingle("sessionPlayTime", 1.25f)
      .AddSingle("totalPlayTime", 98765.4375f)
      .AddInt32("totalLaunches", 4)
      .AddInt32("missionsCompleted", 5)
      .AddInt32("missionsFailed", 6)
      .AddInt32("missionsSkipped", 7)
      .AddInt32("missionesRetried", 8)
      .AddInt32("LastSelectedVehicleID", 9)
      .AddBool("HasSeenIntroTutorial", true)
      .AddBool("HasSelectedControls", false)
      .AddInt32("rewardAdsShown", 12)
      .AddInt32("rewardAdsFailed", 13)
      .AddInt32("rewardAdsClosed", 14)
      .AddInt32("rewardAdsThisSession", 15)
      .AddInt64("rewardAdLastCycleStart", 1767225600LL)
      .AddInt32("numFuelTimersShown", 17)
      .AddInt32("singleFuelClicks", 18)
      .AddInt32("doubleFuelClicks", 19)
      .AddInt32("singleMissionRewardClicks", 20)
      .AddInt32("doubleMissionRewardClicks", -21)
      .AddBool("usingDoubleFuel", true)
      .AddBool("hasGivenFreeMoney", false)
      .AddBool("hasGivenFreeMoney2", true)
      .AddInt32("lastDailyCashTime", 2147483647)
      .AddInt32("dailyCashGiven", 26)
      .AddInt32("numRatingsAskedFor", 27)
      .AddBool("firstRatingFavourable", true)
      .AddBool("trackReturningRatePromptPlay", true)
      .AddInt64("lastRatePromptTime", -9000000000LL);
  return a;
}

inline ClassObject* Ad(Graph& g, int slot, int i) {
  ClassObject* d = g.NewClass("AdData", Lib());
  // Ad 3 keeps this unset, which gives the promo sample a string member without a value. In the
  // others the accented letter takes two bytes in UTF-8, so the name for ad 0 has 16 characters
  // but 17 bytes.
  std::optional<std::string> package;
  if (i != 3) package = "com.tarvel.g\xC3\xA9me" + std::to_string(i);
  // The flags and texts follow from the index. Ad(g, 1, 3) gets id 103, slotChar 'd',
  // "file_13_animated.png", both image flags set and no package name.
  d->AddInt32("adUniqueId", 100 * slot + i)
      .AddChar("slotChar", static_cast<char16_t>(u'a' + i))
      .AddString("fileName", "file_" + std::to_string(slot * 10 + i) + (i % 2 == 1 ? "_animated.png" : ".png"))
      .AddBool("hasAnimatedImage", i % 2 == 1)
      .AddBool("isTextureFileCached", i % 3 == 0)
      .AddBool("isTextureReady", false)
      .AddBool("isInstalled", i == 2)
      .AddBool("isSelf", i == 0)
      .AddBool("isActive", i != 4)
      .AddBool("isDownloading", false)
      .AddInt64("lastUpdated", 1700000000000LL + i)
      .AddInt64("newUpdateTime", 1700000000000LL + 2 * i)
      .AddString("imgUrl", "https://promo.example/uploads/adverts/ad" + std::to_string(slot * 10 + i) + ".png")
      .AddString("adUrl", "https://play.google.com/store/apps/details?id=com.tarvel.game" + std::to_string(i) + "&hl=en")
      .AddString("packageName", package)
      .AddInt32("adTextureId", i == 1 ? -1 : i);
  return d;
}

inline ClassObject* Slot(Graph& g, int slotInt, std::vector<Value> ads, int last, int back) {
  ClassObject* s = g.NewClass("AdSlotData", Lib());
  // The list is created with the same element type that its member declares; GraphCompare checks
  // the declared types as well as the items.
  s->AddInt32("slotInt", slotInt)
      .AddObject("advert", Graph::ListType(AdDataType()), g.NewList(AdDataType(), std::move(ads)))
      .AddInt32("lastSlotId", last)
      .AddInt32("lastBackscreenId", back);
  return s;
}

inline ClassObject* Promo(Graph& g) {
  std::vector<Value> square;
  for (int i = 0; i < 5; ++i) square.push_back(Ad(g, 1, i));
  MemberType slotType = MemberType::Class("AdSlotData", Lib());
  // One slot holds five ads and the other a single one, with a negative lastSlotId.
  std::vector<Value> slots = {Slot(g, 1, square, 2, 3), Slot(g, 2, {Ad(g, 2, 0)}, -97, 0)};
  ClassObject* data = g.NewClass("AdJsonFileData", Lib());
  data->AddObject("slotInts", Graph::ListType(slotType), g.NewList(slotType, std::move(slots)));
  return data;
}

inline ClassObject* Mix(Graph& g) {
  // A null and an empty string stand side by side because they must stay distinct. The fourth name
  // has characters of two, three and four UTF-8 bytes. The last is 602 bytes long, which needs a
  // two-byte length prefix in the 7-bit encoding: 602 = 4 * 128 + 90, stored as DA 04.
  std::vector<Value> names = {std::string("alpha"), std::monostate{}, std::string(""),
                              std::string("\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80"),
                              std::string(600, 'x') + "\xC3\xA9"};
  // Created once and added twice below, so the reader has to give back one object for both
  // members, not two equal copies.
  ClassObject* shared = Ad(g, 3, 1);
  ClassObject* m = g.NewClass("PeerMix", Lib());
  // The integers sit at the limits of their types. "boxed" is declared as Object, so its int32
  // type comes from the value alone, and "none" is a null object while "emptyList" is a real list
  // without items.
  m->AddObject("names", Graph::ListType(MemberType::String()), g.NewList(MemberType::String(), names))
      .AddDouble("d", 0.1)
      .AddInt64("big", INT64_MIN)
      .AddSingle("negZero", -0.0f)
      .AddSingle("inf", INFINITY)
      .Add("b", MemberType::Of(PrimitiveType::Byte), uint8_t{255})
      .Add("sb", MemberType::Of(PrimitiveType::SByte), int8_t{-128})
      .Add("sh", MemberType::Of(PrimitiveType::Int16), int16_t{-32768})
      .Add("us", MemberType::Of(PrimitiveType::UInt16), uint16_t{65535})
      .Add("ui", MemberType::Of(PrimitiveType::UInt32), uint32_t{4294967295u})
      .Add("ul", MemberType::Of(PrimitiveType::UInt64), uint64_t{18446744073709551615ull})
      .AddChar("c1", u'\u00e9')
      .AddChar("c2", u'\u20ac')
      .AddString("empty", "")
      .Add("boxed", MemberType::Object(), int32_t{42})
      .AddObject("cm1", ControlMethodsType(), g.NewEnum("GameManager+ControlMethods", Lib(), 1))
      .AddObject("cm2", ControlMethodsType(), g.NewEnum("GameManager+ControlMethods", Lib(), 0))
      .AddObject("shared", AdDataType(), shared)
      .AddObject("sharedAgain", AdDataType(), shared)
      .AddObject("none", AdDataType(), nullptr)
      .AddObject("emptyList", Graph::ListType(AdDataType()), g.NewList(AdDataType(), {}));
  return m;
}

// An unknown name returns a graph whose root was never set. The tests pass the same string to the
// peer, so a new sample needs a branch here and its counterpart there.
inline Graph Make(const std::string& name) {
  Graph g;
  if (name == "settings-default") g.SetRoot(Settings(g, 0, true, true, 0, true, 17.0f));
  if (name == "settings") g.SetRoot(Settings(g, 2, false, true, 1, false, 23.5f));
  if (name == "analytics") g.SetRoot(Analytics(g));
  if (name == "promo") g.SetRoot(Promo(g));
  if (name == "mix") g.SetRoot(Mix(g));
  return g;
}

// Structural equality: same classes, members, values (floats by bits), lists by their live
// items, and shared objects shared the same way.
class GraphCompare {
 public:
  bool Same(const Value& a, const Value& b, const std::string& path) {
    // The kind counts as well as the number: an int32 42 and an int64 42 differ. It also makes the
    // std::get calls on b below valid.
    if (a.index() != b.index()) return Differ(path, "different kinds of value");
    if (const auto* fa = std::get_if<float>(&a)) {
      float fb = std::get<float>(b);
      // Comparing with == would take -0.0 for 0.0 and find a NaN unequal to itself.
      return std::memcmp(fa, &fb, 4) == 0 || Differ(path, "float bits");
    }
    if (const auto* da = std::get_if<double>(&a)) {
      double db = std::get<double>(b);
      return std::memcmp(da, &db, 8) == 0 || Differ(path, "double bits");
    }
    // Objects can't be compared by pointer here, since equal objects of two graphs have different
    // addresses.
    if (!std::holds_alternative<Object*>(a)) return a == b || Differ(path, "values");
    return SameObject(std::get<Object*>(a), std::get<Object*>(b), path);
  }

  const std::string& Why() const { return m_why; }

 private:
  bool Differ(const std::string& path, const std::string& what) {
    // Only the first difference is kept, the one where the walk stopped. The result is false in
    // every case, so callers can return it directly or put it after ||.
    if (m_why.empty()) m_why = path + ": " + what;
    return false;
  }

  bool SameObject(const Object* a, const Object* b, const std::string& path) {
    if (!a || !b) return (a == b) || Differ(path, "null object");
    auto seen = m_pairs.find(a);
    // An object met again must lead to the same partner as before. If b held two equal copies
    // where a shares one object, the second visit would fail here.
    if (seen != m_pairs.end()) return seen->second == b || Differ(path, "sharing differs");
    // The pair is stored before the contents are compared, so a graph with a cycle ends at the
    // lookup above instead of recursing forever.
    m_pairs[a] = b;
    if (a->GetKind() != b->GetKind()) return Differ(path, "class against array");
    if (const ArrayObject* aa = a->AsArray()) {
      const ArrayObject* ab = b->AsArray();
      if (!(aa->element == ab->element) || aa->items.size() != ab->items.size()) return Differ(path, "array shape");
      for (size_t i = 0; i < aa->items.size(); ++i)
        if (!Same(aa->items[i], ab->items[i], path + "[" + std::to_string(i) + "]")) return false;
      return true;
    }
    const ClassObject* ca = a->AsClass();
    const ClassObject* cb = b->AsClass();
    if (ca->typeName != cb->typeName || ca->library != cb->library) return Differ(path, "class " + ca->typeName + " vs " + cb->typeName);
    // Searching backwards from position 0 tests for a prefix, whatever element type follows. Lists
    // are compared by their items, because the spare capacity and version counter inside a .NET
    // list may differ between equal lists.
    if (ca->typeName.rfind("System.Collections.Generic.List`1", 0) == 0) {
      auto ia = ListItems(ca), ib = ListItems(cb);
      if (!ia || !ib || ia->size() != ib->size()) return Differ(path, "list size");
      for (size_t i = 0; i < ia->size(); ++i)
        if (!Same((*ia)[i], (*ib)[i], path + "[" + std::to_string(i) + "]")) return false;
      return true;
    }
    // The counts must agree before the loop, which indexes both member arrays with one i.
    if (ca->members.size() != cb->members.size()) return Differ(path, "member count");
    for (size_t i = 0; i < ca->members.size(); ++i) {
      const Member& ma = ca->members[i];
      const Member& mb = cb->members[i];
      std::string p = path + "." + ma.name;
      if (ma.name != mb.name) return Differ(p, "member name " + mb.name);
      // The declared type is checked apart from the value: 42 in a member declared as Object
      // differs from 42 in one declared as Int32.
      if (!(ma.type == mb.type)) return Differ(p, "member type");
      if (!Same(ma.value, mb.value, p)) return false;
    }
    return true;
  }

  // Neither field is ever cleared, so each comparison of two graphs needs a new GraphCompare.
  std::map<const Object*, const Object*> m_pairs;
  std::string m_why;
};

}  // namespace zindle::test::nrbf_samples
