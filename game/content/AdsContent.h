#pragma once
// Scene data of the ad manager: its ad configuration (the unit ids the desktop ads service
// answers for), the interstitial wait screen, and the manager on its own object. The default
// scene and the test fixtures build it the same way.

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "game/ads/AdMob_Manager.h"

namespace content {

/// The ad configuration: one interstitial, two banner (the top band and the placed
/// rectangle), one rewarded and one rewarded-interstitial slot, each a floor group of three
/// ids, the same for every store and platform.
AdMob_Manager::PlatformData DefaultAdPlatformData();

/// The full-screen "loading" cover shown before an interstitial; hidden.
engine::SceneObject* BuildInterstitialWaitScreen(engine::Scene& scene, engine::Transform* uiParent);

/// Fills `ads` with the default configuration and a wait screen under `uiParent` (under the
/// manager's object when there is no UI root).
void ConfigureAdManager(engine::Scene& scene, AdMob_Manager& ads, engine::Transform* uiParent);

/// The ad manager on `object`, configured.
AdMob_Manager* BuildAdManager(engine::Scene& scene, engine::SceneObject* object);

}  // namespace content
