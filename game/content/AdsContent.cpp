/*
 * Builds the ad manager's data in code: the floor groups of each ad format and the cover shown
 * while an interstitial loads. BuildAdManager adds the component and hands it to
 * ConfigureAdManager, which fills in both. That step looks up "UI Root" by name, so the root must
 * already be in the scene if the cover is to hang under it.
 */
#include "game/content/AdsContent.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"
#include "engine/ui/BoxCollider2D.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UISprite.h"
#include "game/content/WindowLayout.h"

namespace content {
namespace {

using engine::SceneObject;

// "banner-0" becomes "banner-0-high", "banner-0-mid" and "banner-0-low".
AdMob_Manager::AdFloorIDs Group(const std::string& slot) {
  // Highest floor first: a failed load walks down to the cheaper ones.
  return {{slot + "-high", slot + "-mid", slot + "-low"}};
}

}  // namespace

AdMob_Manager::PlatformData DefaultAdPlatformData() {
  AdMob_Manager::PlatformAdData data;
  data.interstitialFloorData = {Group("interstitial-0")};
  // The place in the list is the slot index, so the order matters: "banner-0" serves slot 0, the
  // one the top banner asks for.
  data.bannerFloorData = {Group("banner-0"), Group("banner-1")};
  data.rewardFloorData = {Group("reward-0")};
  data.rewardedInterstitialFloorData = {Group("rewarded-interstitial-0")};
  return {data, data, data};
}

SceneObject* BuildInterstitialWaitScreen(engine::Scene& scene, engine::Transform* uiParent) {
  SceneObject* root = scene.CreateObject("InterstitialWaitScreen", uiParent);
  // Above every screen, the popup and the busy overlay: nothing is pressed while it shows.
  root->AddComponent<engine::UIPanel>()->SetDepth(200);
  auto* shade = scene.CreateObject("Background", root->transform())->AddComponent<engine::UISprite>();
  shade->SetSpriteName("white");
  shade->SetDimensions(1280, 720);
  shade->SetColor(engine::Color(0.05f, 0.06f, 0.09f, 0.96f));
  // The collider makes the shade catch presses instead of letting them through to the screens
  // below.
  shade->sceneObject()->AddComponent<engine::BoxCollider2D>();
  FillWindow(*shade, UiRootOf(root->transform()));
  auto* label = scene.CreateObject("Caption", root->transform())->AddComponent<engine::UILabel>();
  label->SetDimensions(900, 80);
  label->SetFontSize(40);
  label->SetDepth(2);
  label->SetText("Loading...");
  root->SetActive(false);
  return root;
}

void ConfigureAdManager(engine::Scene& scene, AdMob_Manager& ads, engine::Transform* uiParent) {
  ads.platformAdData = DefaultAdPlatformData();
  SceneObject* ui = scene.Find("UI Root");
  // The parent passed in wins, then the UI root, then the manager's own object.
  engine::Transform* parent = uiParent ? uiParent : ui ? ui->transform() : ads.transform();
  ads.interstitialWaitScreen = BuildInterstitialWaitScreen(scene, parent);
}

AdMob_Manager* BuildAdManager(engine::Scene& scene, SceneObject* object) {
  auto* ads = object->AddComponent<AdMob_Manager>();
  ConfigureAdManager(scene, *ads, nullptr);
  return ads;
}

}  // namespace content
