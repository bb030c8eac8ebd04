// The rewarded-ad screens and the banner room as the player sees them.
#include "game/content/RewardsContent.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/BoxCollider2D.h"
#include "engine/ui/TweenRotation.h"
#include "engine/ui/TweenScale.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIProgressBar.h"
#include "engine/ui/UISprite.h"
#include "game/ads/AdjustAtMinDistance.h"
#include "game/ads/DisplayGoogleSmartBannerSelfPos.h"
#include "game/ads/DisplaySquareGoogleBannerSelfPos.h"
#include "game/ads/HideIfPremium.h"
#include "game/ads/SquareBannerTemplate.h"
#include "game/content/WidgetBuilders.h"
#include "game/content/WindowLayout.h"
#include "game/framework/GameManager.h"
#include "game/framework/screens/ButtonHandler.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/jobs/ExtraTimeHandler.h"
#include "game/jobs/LevelPassedScreen.h"
#include "game/jobs/RewardButton.h"

namespace content {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vector3;
using B = ButtonHandler::ButtonType;
using widgets::At;
using widgets::Child;
using widgets::Label;
using widgets::Sprite;

const Color kYellow{1, 0.93f, 0.2f, 1};
const Color kTrack{0.08f, 0.09f, 0.12f, 0.75f};

// A timer bar: a dark track and a yellow fill that the progress bar shortens.
engine::UIProgressBar* TimerBar(engine::Scene& scene, SceneObject* parent, Vector3 at, int width, int depth) {
  // The track holds the bar component and the fill is its child, so moving or hiding the track
  // takes the whole timer with it. Both sprites start at the same width, which makes a new bar
  // look full, and the fill sits one depth higher so that it shows over the track.
  engine::UISprite* track = Sprite(scene, parent, "OfferTimer", "white", width, 14, at, depth);
  track->SetColor(kTrack);
  engine::UISprite* fill = Sprite(scene, track->sceneObject(), "Fill", "white", width, 14, {}, depth + 1);
  fill->SetColor(kYellow);
  auto* bar = track->sceneObject()->AddComponent<engine::UIProgressBar>();
  bar->foregroundWidget = fill;
  return bar;
}

// Grows an object by 8 percent and shrinks it back, 0.35 seconds each way, so one full beat takes
// 0.7 seconds. Ping-pong has no end of its own, so the tween is returned switched off and whoever
// receives the pointer decides when it runs.
engine::TweenScale* Pulse(SceneObject* o) {
  auto* pulse = o->AddComponent<engine::TweenScale>();
  pulse->from = {1, 1, 1};
  pulse->to = {1.08f, 1.08f, 1};
  pulse->duration = 0.35f;
  pulse->style = engine::UITweener::Style::PingPong;
  pulse->SetEnabled(false);
  return pulse;
}

// --- Level passed -----------------------------------------------------------------------------------
void BuildLevelPassed(engine::Scene& scene, SceneObject* screen) {
  if (SceneObject* title = At(screen, "Title")) title->transform()->SetLocalPosition({0, 240, 0});
  auto* passed = screen->AddComponent<LevelPassedScreen>();
  passed->coinLabel = Label(scene, screen, "Tip", ":coin: x 0", {0, 180, 0}, 400, 50, 3, 32);
  // Both claim buttons come with the screen and are only moved side by side, 170 units left and
  // right of the centre. If one is missing, its fields on the component stay as they were, while
  // the offer text and timer bar further down are still made.
  SceneObject* single = At(screen, "Claim");
  SceneObject* doubled = At(screen, "ClaimDouble");
  if (single) {
    single->transform()->SetLocalPosition({-170, 60, 0});
    passed->btn_single = single->GetComponent<engine::UISprite>();
    passed->col_single = single->GetComponent<engine::BoxCollider2D>();
  }
  if (doubled) {
    doubled->transform()->SetLocalPosition({170, 60, 0});
    if (auto* label = doubled->GetComponentInChildren<engine::UILabel>(true)) label->SetText("Double tip!");
    passed->btn_double = doubled->GetComponent<engine::UISprite>();
    passed->col_double = doubled->GetComponent<engine::BoxCollider2D>();
    passed->alphaTweenie = Pulse(doubled);
  }
  Label(scene, screen, "Offer", "[FFEE00]Watch an ad for twice the tip[-]", {170, 125, 0}, 380, 36, 3, 18);
  // Shares x 170 with the double button and lies 55 units below its centre (60 - 5), as the offer
  // text lies 65 above it (125 - 60). Move the three together, or the countdown no longer reads as
  // belonging to that button.
  passed->progressBar = TimerBar(scene, screen, {170, 5, 0}, 240, 3);
}

// --- Extra time -------------------------------------------------------------------------------------
// Below the job's arrow, above the vehicle: a button with its 8-second bar.
void BuildExtraTime(engine::Scene& scene, SceneObject* ingame, GameManager& game) {
  // An empty parent for the button and its bar, so that one switch shows or hides the whole offer.
  // The bar hangs from this parent and not from the button, which keeps it still while the button
  // and its label pulse.
  SceneObject* offer = Child(scene, ingame, "ExtraTimeOffer", {0, 10, 0});
  engine::UISprite* face = Sprite(scene, offer, "Button", "button", 240, 64, {}, 20);
  face->SetColor({0.2f, 0.75f, 0.35f, 1});
  face->sceneObject()->AddComponent<engine::BoxCollider2D>();
  auto* button = face->sceneObject()->AddComponent<engine::UIButton>();
  ButtonHandler::Attach(*button, B::extra_time);
  Label(scene, face->sceneObject(), "Label", "+1:00 for an ad", {}, 230, 56, 21, 22);
  auto* handler = offer->AddComponent<ExtraTimeHandler>();
  handler->buttonScaler = Pulse(face->sceneObject());
  // Unlike the other pulses this one is left running, because the parent's own active state
  // decides whether the offer is seen at all.
  handler->buttonScaler->SetEnabled(true);
  handler->progressBar = TimerBar(scene, offer, {0, -42, 0}, 240, 20);
  // The game manager keeps the handler, which gives it a direct way to an offer that starts
  // hidden. Hiding comes last, once everything below the parent is built and wired.
  game.extraTimeHandler = handler;
  offer->SetActive(false);
}

// --- Free coins -------------------------------------------------------------------------------------
RewardButton* MakeRewardButton(SceneObject* o, bool inGame) {
  // Turns an existing button into a free-coins button. The collider and label are looked up once,
  // here, so both must already be on the object or below it; otherwise those fields are null. The
  // default scale is also read now, before the pulse has had a chance to change it.
  auto* reward = o->AddComponent<RewardButton>();
  reward->isInGame = inGame;
  reward->myCollider = o->GetComponent<engine::BoxCollider2D>();
  reward->myLabel = o->GetComponentInChildren<engine::UILabel>(true);
  reward->defaultScale = o->transform()->localScale();
  reward->scaleTween = Pulse(o);
  // One twist that ends upright.
  auto* twist = o->AddComponent<engine::TweenRotation>();
  // Starts tilted by 10 degrees and turns back to zero, so the button is left straight however
  // often the twist is played.
  twist->from = {0, 0, -10};
  twist->to = {0, 0, 0};
  twist->duration = 0.3f;
  twist->style = engine::UITweener::Style::Once;
  twist->SetEnabled(false);
  reward->rotationTween = twist;
  o->AddComponent<HideIfPremium>();
  return reward;
}

// The HUD's button, at the right edge between the column of flashing buttons and Fly.
void BuildHudRewardButton(engine::Scene& scene, SceneObject* ingame) {
  engine::UISprite* face = Sprite(scene, ingame, "FreeCoinsButton", "button", 150, 60, {560, 57, 0}, 5);
  face->sceneObject()->AddComponent<engine::BoxCollider2D>();
  face->sceneObject()->AddComponent<engine::UIButton>();
  // The text starts empty, but the label has to exist before MakeRewardButton runs, since that is
  // when it is looked up. The same goes for the collider added above.
  Label(scene, face->sceneObject(), "Label", "", {12, 0, 0}, 120, 50, 6, 22);
  PinToWindow(*face, UiRootOf(ingame), Pin::Right);
  MakeRewardButton(face->sceneObject(), true);
}

// --- Banners ----------------------------------------------------------------------------------------
// The menu keeps the top banner's room, with a placeholder until the banner is there.
// A clear band across the window's top, down to `bottom` of the window's height.
engine::UISprite* TopBand(engine::Scene& scene, SceneObject* screen, const char* name, int height, float y, float bottom) {
  // The side anchors sit at 0 and 1 of the root's width and the top anchor at 1 of its height, so
  // only the lower edge varies. With `bottom` at 0.92 the band takes the top 8 percent: 57.6 units
  // of a window 720 high, close to the 60 passed as its starting height.
  engine::Transform& root = UiRootOf(screen);
  engine::UISprite* band = Sprite(scene, screen, name, "white", 1280, height, {0, y, 0}, 0);
  // Zero alpha draws nothing but leaves a real widget, whose rectangle the banner components and
  // the other widgets can measure against.
  band->SetColor({0, 0, 0, 0.0f});
  band->leftAnchor.Set(&root, 0, 0);
  band->rightAnchor.Set(&root, 1, 0);
  band->topAnchor.Set(&root, 1, 0);
  band->bottomAnchor.Set(&root, bottom, 0);
  return band;
}

void BuildMenuBannerRoom(engine::Scene& scene, SceneObject* menu) {
  engine::UISprite* room = TopBand(scene, menu, "BannerRoom", 60, 330, 0.92f);
  // Plate and text share one parent, so the banner component can show or hide the placeholder
  // through a single object without touching the room around it.
  SceneObject* offline = Child(scene, room->sceneObject(), "OfflineAd");
  engine::UISprite* plate = Sprite(scene, offline, "Plate", "panel", 420, 44, {}, 1);
  plate->SetColor({0.15f, 0.16f, 0.2f, 0.92f});
  Label(scene, offline, "Label", "[C8CED8]Advertisement[-]", {}, 400, 36, 2, 18);
  auto* banner = room->sceneObject()->AddComponent<SquareBannerTemplate>();
  banner->selfWidget = room;
  banner->offlineAd = offline;
}

// The in-game HUD's band across the top, where the top banner shows during play.
void BuildIngameBand(engine::Scene& scene, SceneObject* ingame) {
  engine::Transform& root = UiRootOf(ingame);
  engine::UISprite* band = TopBand(scene, ingame, "BannerBand", 50, 335, 0.93f);
  auto* smart = band->sceneObject()->AddComponent<DisplayGoogleSmartBannerSelfPos>();
  smart->widget = band;
  // What is pinned to the window's top edge keeps its distance below the band instead, so the
  // row moves down as one by however high the band ends up.
  for (engine::UIWidget* w : ingame->GetComponentsInChildren<engine::UIWidget>(true)) {
    const engine::UIAnchorPoint& top = w->topAnchor;
    // The band is itself anchored to the root's top edge, so without the first test it would be
    // told to keep its distance from itself. The other two tests leave out widgets anchored to
    // something else or to another height of the window.
    if (w == band || top.target.get() != &root || top.relative != 1) continue;
    auto* keep = w->sceneObject()->AddComponent<AdjustAtMinDistance>();
    keep->TargetWidget = band;
    // Anchor offsets count upwards, so a widget 12 units below the top edge has an offset of -12.
    // Negating it gives the margin of 12 to keep below the band.
    keep->MarginDistance = -top.absolute;
    keep->SelfSideToAdjust = AdjustAtMinDistance::Sides::Top;
    keep->SelectedRunOn = AdjustAtMinDistance::RunOn::Update;
  }
}

// The pause screen shows the rectangle banner in a placeholder at its left, and its free-coins
// button keeps clear of it.
void BuildPauseBanner(engine::Scene& scene, SceneObject* pause) {
  // Placed in fractions of the screen's own panel, which covers the window.
  engine::Transform* root = pause->transform();
  auto* panel = pause->GetComponent<engine::UIPanel>();
  engine::UISprite* holder = Sprite(scene, pause, "RectangleBanner", "panel", 320, 270, {-460, 0, 0}, 0);
  holder->SetColor({0.15f, 0.16f, 0.2f, 0.92f});
  // Both side anchors hang on the left edge, at 10 and 310, so the holder stays 300 units wide on
  // any window. The vertical pair sits 135 above and below the middle, which makes it 270 high and
  // centred.
  holder->leftAnchor.Set(root, 0, 10);
  holder->rightAnchor.Set(root, 0, 310);
  holder->topAnchor.Set(root, 0.5f, 135);
  holder->bottomAnchor.Set(root, 0.5f, -135);
  Label(scene, holder->sceneObject(), "Label", "[C8CED8]Advertisement[-]", {}, 300, 36, 1, 18);
  auto* square = holder->sceneObject()->AddComponent<DisplaySquareGoogleBannerSelfPos>();
  square->selfWidget = holder;
  square->targetScreenPanel = panel;
  holder->sceneObject()->AddComponent<HideIfPremium>();
  // This button belongs to the pause screen already and may be absent. The holder has to be built
  // first because its widget is the one the button's left side keeps 20 units away from.
  if (SceneObject* ads = At(pause, "AdsButton")) {
    MakeRewardButton(ads, false);
    auto* keep = ads->AddComponent<AdjustAtMinDistance>();
    keep->TargetWidget = holder;
    keep->MarginDistance = 20;
    keep->SelfSideToAdjust = AdjustAtMinDistance::Sides::Left;
  }
}

}  // namespace

// Run this once per scene, after the screens exist: it does not look for widgets from an earlier
// call. Each screen is looked up separately, so a missing one costs only its own widgets.
void BuildRewards(engine::Scene& scene) {
  auto* game = scene.FindObjectOfType<GameManager>(true);
  SceneObject* ui = scene.Find("UI Root");
  // Tested before anything is created, so an early return leaves the scene as it was.
  if (!game || !ui) {
    engine::Log::Warning("content", "no game manager or UI root; reward screens and banner room skipped");
    return;
  }
  if (SceneObject* passed = At(ui, "LevelPassed")) BuildLevelPassed(scene, passed);
  // The band goes last because it walks the widgets the HUD has at that moment. One pinned to the
  // top edge afterwards would not be moved below the band.
  if (SceneObject* ingame = At(ui, "Ingame")) {
    BuildExtraTime(scene, ingame, *game);
    BuildHudRewardButton(scene, ingame);
    BuildIngameBand(scene, ingame);
  }
  if (SceneObject* menu = At(ui, "Menu")) BuildMenuBannerRoom(scene, menu);
  if (SceneObject* pause = At(ui, "Pause")) BuildPauseBanner(scene, pause);
}

}  // namespace content
