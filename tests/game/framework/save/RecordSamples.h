#pragma once
// Save records with every member away from its default. The .NET peer of the formats tests
// builds the same values under the sample names "settings" and "analytics".

#include "game/framework/GameManager.h"
#include "game/framework/save/AnalyticsStore.h"
#include "game/framework/save/SettingsStore.h"

namespace zindle::test {

inline SettingsStore SampleSettings() {
  SettingsStore s;
  s.personalisedAds = 2;
  s.SoundEnabled = false;
  s.MusicEnabled = true;
  s.ControlMethod = GameManager::ControlMethods::Tilt;
  s.IsRightHanded = false;
  s.RotationSensitivity = 23.5f;
  return s;
}

// Every member away from its default, 64-bit and negative values included.
inline AnalyticsStore SampleAnalytics() {
  AnalyticsStore a;
  a.totalPlays = 1; a.sessionPlayTime = 1.25f; a.totalPlayTime = 98765.4375f; a.totalLaunches = 4;
  a.missionsCompleted = 5; a.missionsFailed = 6; a.missionsSkipped = 7; a.missionesRetried = 8;
  a.LastSelectedVehicleID = 9; a.HasSeenIntroTutorial = true; a.HasSelectedControls = false;
  a.rewardAdsShown = 12; a.rewardAdsFailed = 13; a.rewardAdsClosed = 14; a.rewardAdsThisSession = 15;
  a.rewardAdLastCycleStart = 1767225600LL; a.numFuelTimersShown = 17; a.singleFuelClicks = 18;
  a.doubleFuelClicks = 19; a.singleMissionRewardClicks = 20; a.doubleMissionRewardClicks = -21;
  a.usingDoubleFuel = true; a.hasGivenFreeMoney = false; a.hasGivenFreeMoney2 = true;
  a.lastDailyCashTime = 2147483647; a.dailyCashGiven = 26; a.numRatingsAskedFor = 27;
  a.firstRatingFavourable = true; a.trackReturningRatePromptPlay = true; a.lastRatePromptTime = -9000000000LL;
  return a;
}

}  // namespace zindle::test
