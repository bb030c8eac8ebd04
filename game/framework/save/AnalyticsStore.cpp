/*
 * Converts the record to and from a class object of an nrbf graph, driven by one table of names
 * and member pointers. Both directions walk that table and choose the typed call from the member's
 * own type at compile time, so they cannot disagree on a name or type. Loading is all or nothing:
 * the first member that cannot be read fails the whole record.
 */
#include "game/framework/save/AnalyticsStore.h"

using engine::nrbf::ClassObject;
using engine::nrbf::Graph;
using engine::nrbf::kGameLibrary;

const std::vector<AnalyticsStore::Field>& AnalyticsStore::Fields() {
  using A = AnalyticsStore;
  // These strings are the stored names, odd spellings included. FromObject requires each of them,
  // so renaming or adding an entry makes records saved earlier fail to load, and SaveDataManager
  // then falls back to defaults. A member without an entry is neither saved nor restored.
  static const std::vector<Field> fields = {
      {"totalPlays", &A::totalPlays},
      {"sessionPlayTime", &A::sessionPlayTime},
      {"totalPlayTime", &A::totalPlayTime},
      {"totalLaunches", &A::totalLaunches},
      {"missionsCompleted", &A::missionsCompleted},
      {"missionsFailed", &A::missionsFailed},
      {"missionsSkipped", &A::missionsSkipped},
      {"missionesRetried", &A::missionesRetried},
      {"LastSelectedVehicleID", &A::LastSelectedVehicleID},
      {"HasSeenIntroTutorial", &A::HasSeenIntroTutorial},
      {"HasSelectedControls", &A::HasSelectedControls},
      {"rewardAdsShown", &A::rewardAdsShown},
      {"rewardAdsFailed", &A::rewardAdsFailed},
      {"rewardAdsClosed", &A::rewardAdsClosed},
      {"rewardAdsThisSession", &A::rewardAdsThisSession},
      {"rewardAdLastCycleStart", &A::rewardAdLastCycleStart},
      {"numFuelTimersShown", &A::numFuelTimersShown},
      {"singleFuelClicks", &A::singleFuelClicks},
      {"doubleFuelClicks", &A::doubleFuelClicks},
      {"singleMissionRewardClicks", &A::singleMissionRewardClicks},
      {"doubleMissionRewardClicks", &A::doubleMissionRewardClicks},
      {"usingDoubleFuel", &A::usingDoubleFuel},
      {"hasGivenFreeMoney", &A::hasGivenFreeMoney},
      {"hasGivenFreeMoney2", &A::hasGivenFreeMoney2},
      {"lastDailyCashTime", &A::lastDailyCashTime},
      {"dailyCashGiven", &A::dailyCashGiven},
      {"numRatingsAskedFor", &A::numRatingsAskedFor},
      {"firstRatingFavourable", &A::firstRatingFavourable},
      {"trackReturningRatePromptPlay", &A::trackReturningRatePromptPlay},
      {"lastRatePromptTime", &A::lastRatePromptTime},
  };
  return fields;
}

ClassObject* AnalyticsStore::ToObject(Graph& graph) const {
  // The object is created through the graph but not made its root; GraphOf in SaveDataManager does
  // that.
  ClassObject* o = graph.NewClass(kClassName, std::string(kGameLibrary));
  for (const Field& f : Fields()) {
    std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(this->*member)>;
          // The type has its const stripped first, because this method is const and no comparison
          // would match otherwise. The last branch takes whatever is left, which is int64_t; a
          // further type in the variant needs its own case here and in FromObject.
          if constexpr (std::is_same_v<T, int>) o->AddInt32(f.name, this->*member);
          else if constexpr (std::is_same_v<T, float>) o->AddSingle(f.name, this->*member);
          else if constexpr (std::is_same_v<T, bool>) o->AddBool(f.name, this->*member);
          else o->AddInt64(f.name, this->*member);
        },
        f.member);
  }
  return o;
}

engine::Result<AnalyticsStore> AnalyticsStore::FromObject(const engine::nrbf::Object* object) {
  using R = engine::Result<AnalyticsStore>;
  const ClassObject* o = object ? object->AsClass() : nullptr;
  // A null root, an object that is not a class and a class of another name all end in this one
  // failure.
  if (!o || o->typeName != kClassName) return R::Fail("the stream does not hold an AnalyticsStore");
  AnalyticsStore a;
  for (const Field& f : Fields()) {
    // The lambda returns a bool in each branch, as std::visit needs one result type for all
    // alternatives. A member is written only when its value was found.
    bool ok = std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(a.*member)>;
          if constexpr (std::is_same_v<T, int>) {
            auto v = o->GetInt32(f.name);
            if (v) a.*member = *v;
            return v.has_value();
          } else if constexpr (std::is_same_v<T, float>) {
            auto v = o->GetSingle(f.name);
            if (v) a.*member = *v;
            return v.has_value();
          } else if constexpr (std::is_same_v<T, bool>) {
            auto v = o->GetBool(f.name);
            if (v) a.*member = *v;
            return v.has_value();
          } else {
            auto v = o->GetInt64(f.name);
            if (v) a.*member = *v;
            return v.has_value();
          }
        },
        f.member);
    // Leaving here discards the partly filled record, so a caller never sees a mix of loaded and
    // default values.
    if (!ok) return R::Fail(std::string("AnalyticsStore member ") + f.name + " is missing or of another type");
  }
  return R::Ok(a);
}
