/*
 * Builds two object trees, the star-rating prompt and the testers' command panel, and the
 * promotion managers that stand beside them. Small helpers stack on one another: Node places an
 * object, Picture and Caption put a widget on it, Pressable joins both into a button. The builders
 * then store the widgets in the handler's and the panel's fields, and hide the prompt and the
 * command box once they are filled. The nag manager has to be in the scene before BuildEngagement
 * runs, because the prompt looks for it once and goes without the link if it finds none.
 */
#include "game/content/EngagementContent.h"

#include <string>
#include <utility>

#include "engine/core/SceneObject.h"
#include "engine/ui/BoxCollider2D.h"
#include "engine/ui/TweenAlpha.h"
#include "engine/ui/TweenScale.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UISprite.h"
#include "game/content/WindowLayout.h"
#include "game/framework/debug/AdButtons.h"
#include "game/framework/debug/DebugPanel.h"
#include "game/framework/debug/DebugPanelButton.h"
#include "game/jobs/NagManager.h"
#include "game/promo/LocalNotificationsManager.h"
#include "game/promo/RateScreenActionHandler.h"
#include "game/promo/RatingHandler.h"
#include "game/promo/ShareManager.h"
#include "game/promo/StarButton.h"
#include "game/promo/androidReview.h"

namespace content {
namespace {

using engine::SceneObject;

// Above the 13 screens and the quit box (20), below the popup (90) that the prompt's thanks and
// the panel's commands open.
constexpr int kRatingDepth = 30;
// Also above the rating prompt, whose action buttons reach kRatingDepth + 1 = 31, so the debug
// button can still be pressed while the prompt is open.
constexpr int kDebugDepth = 40;

const engine::Color kStarLit(1.0f, 0.82f, 0.15f, 1);
const engine::Color kStarUnlit(0.45f, 0.47f, 0.52f, 1);

SceneObject* Node(engine::Scene& scene, engine::Transform* parent, const std::string& name, engine::Vector3 at = {}) {
  SceneObject* o = scene.CreateObject(name, parent);
  o->transform()->SetLocalPosition(at);
  return o;
}

engine::UISprite* Picture(engine::Scene& scene, engine::Transform* parent, const std::string& name,
                          const std::string& art, int width, int height, int depth, engine::Vector3 at = {}) {
  auto* s = Node(scene, parent, name, at)->AddComponent<engine::UISprite>();
  s->SetSpriteName(art);
  s->SetDimensions(width, height);
  s->SetDepth(depth);
  return s;
}

// The object is named "Label" whatever its text; BuildDebugPanel finds the debug button's caption
// by that name.
engine::UILabel* Caption(engine::Scene& scene, engine::Transform* parent, const std::string& text, int width,
                         int height, int depth, int fontSize, engine::Vector3 at = {}) {
  auto* label = Node(scene, parent, "Label", at)->AddComponent<engine::UILabel>();
  label->SetText(text);
  label->SetDimensions(width, height);
  label->SetFontSize(fontSize);
  label->SetDepth(depth);
  return label;
}

// A box that hides what lies beneath: the popup art lets a little through, so two layers.
void SolidBox(engine::Scene& scene, engine::Transform* parent, int width, int height, int depth) {
  // Takes two depths, so contents start at `depth` + 2: the prompt's box at 1 covers 1 and 2 and
  // its texts sit at 3, the debug box at 0 leaves 2 for its buttons.
  Picture(scene, parent, "BoxBack", "popup", width, height, depth);
  Picture(scene, parent, "Box", "popup", width, height, depth + 1);
}

// A clickable sprite with its caption.
SceneObject* Pressable(engine::Scene& scene, engine::Transform* parent, const std::string& name,
                       const std::string& caption, engine::Vector3 at, int width, int height, int depth,
                       int fontSize = 22) {
  engine::UISprite* sprite = Picture(scene, parent, name, "button", width, height, depth, at);
  sprite->sceneObject()->AddComponent<engine::BoxCollider2D>();
  sprite->sceneObject()->AddComponent<engine::UIButton>();
  Caption(scene, sprite->transform(), caption, width - 12, height - 8, depth + 1, fontSize);
  return sprite->sceneObject();
}

// Makes a tween that stays switched off, so nothing moves when the object wakes; the caller still
// has to set `from` and `to`.
template <class Tween>
Tween* AddTween(SceneObject& o, float duration) {
  auto* t = o.AddComponent<Tween>();
  t->duration = duration;
  t->SetEnabled(false);
  return t;
}

// A star image that grows and fades in when played forward.
engine::UISprite* StarImage(engine::Scene& scene, engine::Transform* parent, const char* name,
                            const engine::Color& color, int depth) {
  engine::UISprite* s = Picture(scene, parent, name, "star", 96, 96, depth);
  s->SetColor(color);
  auto* scale = AddTween<engine::TweenScale>(*s->sceneObject(), 0.15f);
  scale->from = {0, 0, 0};
  scale->to = {1, 1, 1};
  auto* alpha = AddTween<engine::TweenAlpha>(*s->sceneObject(), 0.15f);
  alpha->from = 0;
  alpha->to = 1;
  return s;
}

// One of the prompt's two action buttons, in its own panel so that the fade takes the caption too.
engine::UIPanel* ActionButton(engine::Scene& scene, engine::Transform* parent, const char* name, const char* caption,
                              int value, float x) {
  // The panel at 31 draws over the prompt's own panel at 30, so the button can use depth 1 without
  // clashing with the box, which uses 1 and 2 in the lower panel.
  SceneObject* group = Node(scene, parent, name, {x, -125, 0});
  auto* panel = group->AddComponent<engine::UIPanel>();
  panel->SetDepth(kRatingDepth + 1);
  auto* fade = AddTween<engine::TweenAlpha>(*group, 0.25f);
  fade->from = 0;
  fade->to = 1;
  SceneObject* button = Pressable(scene, group->transform(), "Button", caption, {}, 240, 66, 1, 26);
  button->AddComponent<StarButton>()->myValue = value;
  return panel;
}

// The screen goes under `uiParent` and the handler under `parent`, so hiding the screen does not
// switch off the handler with it.
RatingHandler* BuildRatingPrompt(engine::Scene& scene, engine::Transform* parent, engine::Transform* uiParent,
                                 EngagementScene& out) {
  SceneObject* screen = Node(scene, uiParent, "RatingScreen");
  screen->AddComponent<engine::UIPanel>()->SetDepth(kRatingDepth);
  engine::UISprite* shade = Picture(scene, screen->transform(), "Shade", "white", 1280, 720, 0);
  shade->SetColor(engine::Color(0, 0, 0, 0.55f));
  shade->sceneObject()->AddComponent<engine::BoxCollider2D>();
  FillWindow(*shade, UiRootOf(screen));
  SolidBox(scene, screen->transform(), 760, 420, 1);
  Caption(scene, screen->transform(), "Enjoying the ride?", 680, 56, 3, 34, {0, 150, 0});
  Caption(scene, screen->transform(), "Tap the stars to rate us", 680, 40, 3, 22, {0, 100, 0});

  auto* handler = Node(scene, parent, "RatingHandler")->AddComponent<RatingHandler>();
  Node(scene, parent, "androidReview")->AddComponent<androidReview>();
  for (int i = 0; i < RatingHandler::kStarCount; ++i) {
    // Stars stand 120 apart from -240: star 0 at -240, star 1 at -120, star 2 at 0. The row is
    // centred for five stars; another kStarCount needs another start.
    SceneObject* star = Node(scene, screen->transform(), "Star" + std::to_string(i), {-240.0f + 120.0f * i, 20, 0});
    // A hit area of its own: the images shrink to nothing while a star is out.
    star->AddComponent<engine::BoxCollider2D>()->size = {110, 110};
    star->AddComponent<StarButton>()->myValue = i;
    // Both lists grow in the same pass, so entry i in each belongs to the star whose `myValue` is
    // i. The lit image lies one depth above the unlit one and covers it.
    handler->offSprites.emplace_back(StarImage(scene, star->transform(), "Off", kStarUnlit, 3));
    handler->onSprites.emplace_back(StarImage(scene, star->transform(), "On", kStarLit, 4));
  }
  handler->skipButton = ActionButton(scene, screen->transform(), "SkipButton", "Not now", StarButton::kSkip, -160);
  handler->rateButton = ActionButton(scene, screen->transform(), "RateButton", "Rate", StarButton::kRate, 160);
  handler->ratingScreen = screen;
  screen->AddComponent<RateScreenActionHandler>();
  screen->SetActive(false);
  // The nag manager's rating gift opens the prompt by activating the screen.
  if (auto* nag = scene.FindObjectOfType<NagManager>(true)) nag->ratingHandler = screen;
  out.rating = handler;
  out.ratingScreen = screen;
  return handler;
}

struct CommandDef {
  DebugPanelCommand command;
  const char* caption;
};

void BuildDebugPanel(engine::Scene& scene, engine::Transform* uiParent, EngagementScene& out) {
  using C = DebugPanelCommand;
  SceneObject* root = Node(scene, uiParent, "DebugPanel");
  root->AddComponent<engine::UIPanel>()->SetDepth(kDebugDepth);

  // In the top-right corner, above the HUD's garage button and clear of the open panel. Placed
  // before it is pinned: the pin keeps the distance to the edges it is given.
  SceneObject* button = Pressable(scene, root->transform(), "DebugButton", "Debug", {543, 328, 0}, 170, 48, 5, 20);
  // (543, 328) counts from the centre of a 1280 by 720 layout: the right edge lies at 543 + 85 =
  // 628 and the top at 328 + 24 = 352, which leaves 12 and 8 to the window's edges for the pin to
  // keep.
  PinToWindow(*button->GetComponent<engine::UISprite>(), UiRootOf(root), Pin::TopRight);
  auto* panel = button->AddComponent<DebugPanel>();
  panel->myLabel = button->transform()->Find("Label")->sceneObject()->GetComponent<engine::UILabel>();

  // A sibling of the debug button, not its child, so the button stays on screen while this box is
  // hidden.
  SceneObject* sub = Node(scene, root->transform(), "SubPanel");
  SolidBox(scene, sub->transform(), 1100, 600, 0);
  Caption(scene, sub->transform(), "Debug", 400, 44, 2, 30, {0, 262, 0});
  // The order of the rows sets the place in the grid; the object's name and its action come from
  // the enum value. Moving a row moves its button and changes nothing else.
  const CommandDef kCommands[] = {
      {C::addCash, "Add Cash"},           {C::rateScreen, "Rate Screen"},
      {C::emptyFuel, "Empty Fuel"},       {C::emptyHealth, "Empty Health"},
      {C::loadInterstitial, "Load Interstitial"}, {C::showInterstitial, "Show Interstitial"},
      {C::hideBanner, "Hide Banner"},     {C::promptMission, "Prompt Job"},
      {C::failMission, "Fail Job"},       {C::warpToPickup, "Warp To Pickup"},
      {C::warpToDropoff, "Warp To Drop-off"}, {C::forceBanner, "Force Banner"},
      {C::forceEnableAdsAndRefresh, "Ads On, Refresh"}, {C::forceDisableAds, "Ads Off"},
      {C::checkRewardAds, "Check Reward Ads"}, {C::showRewardAd, "Show Reward Ad"},
      {C::shortOnTime, "Short On Time"},  {C::completeMission, "Complete Job"},
      {C::openTestSuite, "Ad Inspector"}, {C::toggleSequence, "Toggle Sequence"},
  };
  constexpr int kColumns = 4;
  // Fills rows from the left: index 5 is column 1 of row 1, at (-130, 113). The 20 commands take
  // rows 0 to 4 and the tests row 5 at y = -215; a seventh row would lie at -297 and run past the
  // box, whose lower edge is at -300.
  auto at = [](int index) {
    return engine::Vector3(-390.0f + 260.0f * static_cast<float>(index % kColumns),
                           195.0f - 82.0f * static_cast<float>(index / kColumns), 0);
  };
  int index = 0;
  for (const CommandDef& c : kCommands) {
    SceneObject* b = Pressable(scene, sub->transform(), "Command" + std::to_string(static_cast<int>(c.command)),
                               c.caption, at(index++), 244, 64, 2);
    b->AddComponent<DebugPanelButton>()->myCommand = c.command;
  }
  // The developer test buttons that need no ad slot share the panel.
  auto* tests = Node(scene, sub->transform(), "AdButtons")->AddComponent<AdButtons>();
  std::pair<const char*, void (AdButtons::*)()> kTests[] = {
      {"Share Test", &AdButtons::DoShareTest},
      {"Refresh Square Promo", &AdButtons::DoRefreshSquareIAS},
      {"Refresh Tall Promo", &AdButtons::DoRefreshTallIAS},
  };
  // `index` carries on from the commands, so the tests take cells 20 to 22. They call AdButtons
  // directly through onClick, whereas a command button carries its command in a DebugPanelButton.
  for (auto [caption, method] : kTests) {
    SceneObject* b = Pressable(scene, sub->transform(), std::string("Test") + std::to_string(index), caption,
                               at(index), 244, 64, 2);
    ++index;
    b->GetComponent<engine::UIButton>()->onClick.Add(tests, method);
  }
  panel->subPanel = sub;
  sub->SetActive(false);
  out.debugPanel = panel;
}

}  // namespace

EngagementScene BuildEngagement(engine::Scene& scene, engine::Transform* parent, engine::Transform* uiParent) {
  EngagementScene out;
  BuildRatingPrompt(scene, parent, uiParent, out);
  Node(scene, parent, "LocalNotificationsManager")->AddComponent<LocalNotificationsManager>();
  Node(scene, parent, "ShareManager")->AddComponent<ShareManager>();
  BuildDebugPanel(scene, uiParent, out);
  return out;
}

}  // namespace content
