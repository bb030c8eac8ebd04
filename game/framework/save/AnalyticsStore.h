#pragma once
// AnalyticsStore: the saved progress and bookkeeping record. Every member starts at 0 or
// false; serialized with its members in this order.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/formats/Nrbf.h"
#include "engine/formats/Result.h"

class AnalyticsStore {
 public:
  int totalPlays = 0;
  float sessionPlayTime = 0;
  float totalPlayTime = 0;  // s with the in-game screen on top
  int totalLaunches = 0;
  int missionsCompleted = 0;
  int missionsFailed = 0;
  int missionsSkipped = 0;
  int missionesRetried = 0;
  int LastSelectedVehicleID = 0;
  bool HasSeenIntroTutorial = false;
  bool HasSelectedControls = false;
  int rewardAdsShown = 0;
  int rewardAdsFailed = 0;
  int rewardAdsClosed = 0;
  int rewardAdsThisSession = 0;
  int64_t rewardAdLastCycleStart = 0;  // Unix s
  int numFuelTimersShown = 0;
  int singleFuelClicks = 0;
  int doubleFuelClicks = 0;
  int singleMissionRewardClicks = 0;
  int doubleMissionRewardClicks = 0;
  bool usingDoubleFuel = false;
  bool hasGivenFreeMoney = false;
  bool hasGivenFreeMoney2 = false;
  int lastDailyCashTime = 0;  // Unix s
  int dailyCashGiven = 0;
  int numRatingsAskedFor = 0;
  bool firstRatingFavourable = false;
  bool trackReturningRatePromptPlay = false;
  int64_t lastRatePromptTime = 0;  // Unix s

  static constexpr const char* kClassName = "AnalyticsStore";

  /// One serialized member: its name and where it lives in the record.
  struct Field {
    const char* name;
    std::variant<int AnalyticsStore::*, float AnalyticsStore::*, bool AnalyticsStore::*, int64_t AnalyticsStore::*> member;
  };
  /// The members in serialized order.
  static const std::vector<Field>& Fields();

  engine::nrbf::ClassObject* ToObject(engine::nrbf::Graph& graph) const;
  static engine::Result<AnalyticsStore> FromObject(const engine::nrbf::Object* object);

  bool operator==(const AnalyticsStore&) const = default;
};
