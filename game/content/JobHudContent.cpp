// The job HUD on the in-game screen: the leg's time bar and clock, the brief line, the arrow with
// the distance, the offer with its accept and decline buttons, the frame of the site camera, the
// tutorial overlays of the first offer, and the tip display in the game manager's tip container.

#include <string>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputDevices.h"
#include "engine/ui/BoxCollider2D.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "game/content/JobsContent.h"
#include "game/controls/ControllerPrompt.h"
#include "game/controls/InputManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/screens/ButtonHandler.h"
#include "game/jobs/MishMan.h"
#include "game/jobs/MonitorLabelAlpha.h"
#include "game/jobs/TipUpdate.h"

namespace content {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vector3;

// The site camera's part of the screen, in viewport units; the frame sits around it.
constexpr float kViewLeft = 0.133f, kViewBottom = 0.528f, kViewWidth = 0.281f, kViewHeight = 0.32f;

const Color kOrange{1.0f, 0.67f, 0.07f, 1};

SceneObject* Child(engine::Scene& scene, engine::Transform* parent, const std::string& name, Vector3 at = {}) {
  SceneObject* o = scene.CreateObject(name, parent);
  o->transform()->SetLocalPosition(at);
  return o;
}

// Depth decides what covers what where widgets overlap: this HUD puts panels at 10, their contents
// at 11, buttons and the clock text at 12, button captions at 13, and the camera frame and its
// caption at 14 and 15.
engine::UISprite* Sprite(engine::Scene& scene, engine::Transform* parent, const std::string& name,
                         const std::string& art, int w, int h, Vector3 at, int depth) {
  auto* s = Child(scene, parent, name, at)->AddComponent<engine::UISprite>();
  s->SetSpriteName(art);
  s->SetDimensions(w, h);
  s->SetDepth(depth);
  return s;
}

// A font size of 0 leaves the label at its own default.
engine::UILabel* Label(engine::Scene& scene, engine::Transform* parent, const std::string& name,
                       const std::string& text, int w, int h, Vector3 at, int depth, int fontSize = 0) {
  auto* l = Child(scene, parent, name, at)->AddComponent<engine::UILabel>();
  l->SetText(text);
  l->SetDimensions(w, h);
  l->SetDepth(depth);
  if (fontSize > 0) l->SetFontSize(fontSize);
  return l;
}

// A captioned button carrying a UI action; the controller prompt renames its caption for the pad.
ButtonHandler* OfferButton(engine::Scene& scene, engine::Transform* parent, const char* name, const char* caption, Vector3 at,
                 ButtonHandler::ButtonType action, ControllerPrompt::ButtonAction prompt) {
  // Collider, button and handler all sit on the sprite's object, so the clickable area moves and
  // hides with the art. The prompt goes on the caption's object instead, because the caption is
  // what it rewrites. The handler is returned so that a key can trigger the same action as a
  // click.
  engine::UISprite* sprite = Sprite(scene, parent, name, "button", 220, 60, at, 12);
  sprite->sceneObject()->AddComponent<engine::BoxCollider2D>();
  auto* button = sprite->sceneObject()->AddComponent<engine::UIButton>();
  ButtonHandler* handler = ButtonHandler::Attach(*button, action);
  engine::UILabel* label = Label(scene, sprite->transform(), "Label", caption, 200, 52, {}, 13);
  label->sceneObject()->AddComponent<ControllerPrompt>()->Action = prompt;
  return handler;
}

void BuildClock(engine::Scene& scene, engine::Transform* hud, MishMan& jobs) {
  SceneObject* clock = Child(scene, hud, "MissionTime", {0, 245, 0});
  engine::UISprite* back = Sprite(scene, clock->transform(), "TimeBarBackground", "panel", 420, 34, {}, 10);
  engine::UISprite* inner = Sprite(scene, back->transform(), "TimeBarInner", "white", 412, 26, {}, 11);
  inner->SetColor(kOrange);
  // The right side follows the share of time left; the others hug the background.
  inner->SetAnchor(back->transform(), 4, 4, 0, -4);
  // A relative position of 1 puts the right edge at the background's right side, a full bar;
  // smaller values shorten it from the right while the left edge stays put.
  inner->rightAnchor.relative = 1;
  jobs.MissionTimeContainer = clock;
  jobs.MissionTimeRemainingInner = inner;
  jobs.MissionTimeRemainingLabel = Label(scene, clock->transform(), "TimeLabel", "00:00", 200, 30, {}, 12, 26);
}

// Fills in the manager's references for both groups. The heights are chosen to stack under the
// clock: the brief spans y 178 to 222, the arrow 88 to 172 and the distance 53 to 83, so a taller
// element needs the others moved. Only the pointer sprite is handed over as the arrow's transform,
// which lets it turn while the distance text stays upright.
void BuildBriefAndArrow(engine::Scene& scene, engine::Transform* hud, MishMan& jobs) {
  SceneObject* brief = Child(scene, hud, "MissionBrief", {0, 200, 0});
  Sprite(scene, brief->transform(), "BriefBackground", "panel", 540, 44, {}, 10);
  jobs.MissionBriefContainer = brief;
  jobs.MissionBriefLabel = Label(scene, brief->transform(), "BriefLabel", "", 520, 36, {}, 11, 26);

  SceneObject* arrow = Child(scene, hud, "MissionArrow", {0, 130, 0});
  engine::UISprite* pointer = Sprite(scene, arrow->transform(), "Arrow", "arrow_up", 84, 84, {}, 11);
  pointer->SetColor(kOrange);
  jobs.MissionArrowContainer = arrow;
  jobs.MissionArrowTransform = pointer->transform();
  jobs.MissionDistanceLabel = Label(scene, arrow->transform(), "DistanceLabel", "", 200, 30, {0, -62, 0}, 11, 24);
}

// The panel covers x -90 to 430 and y 15 to 255, just right of the camera frame, whose outer edge
// is at about x -104. Moving or widening either one can make them overlap.
void BuildOffer(engine::Scene& scene, engine::Transform* hud, MishMan& jobs) {
  SceneObject* offer = Child(scene, hud, "MissionPrompt", {170, 135, 0});
  Sprite(scene, offer->transform(), "PromptBackground", "popup", 520, 240, {}, 10);
  Label(scene, offer->transform(), "PromptTitle", "[FFAA11]Passenger waiting![-]", 480, 40, {0, 90, 0}, 11, 30);
  engine::UILabel* text = Label(scene, offer->transform(), "PromptLabel", "", 490, 84, {0, 30, 0}, 11, 24);
  // The offer text is set later and its length varies, so it shrinks to fit its box rather than
  // running into the buttons below.
  text->SetOverflowMethod(engine::UILabel::Overflow::ShrinkContent);
  ButtonHandler* accept = OfferButton(scene, offer->transform(), "AcceptMission", "Accept", {-125, -52, 0},
              ButtonHandler::ButtonType::AcceptMission, ControllerPrompt::ButtonAction::AcceptMission);
  OfferButton(scene, offer->transform(), "DeclineMission", "Decline", {125, -52, 0},
              ButtonHandler::ButtonType::DeclineMission, ControllerPrompt::ButtonAction::DeclineMission);
  offer->AddComponent<OfferKeys>()->acceptButton = accept;
  Label(scene, offer->transform(), "KeyHint", "[AAAAAA]Shift: accept    Esc: decline[-]", 480, 22, {0, -99, 0}, 11, 18);
  offer->SetActive(false);
  jobs.MissionPromptContainer = offer;
  jobs.MissionPromptLabel = text;

  // Four bars around the site camera's view.
  SceneObject* border = Child(scene, hud, "UICameraBorder");
  // Converts the viewport rect to UI units on a 1280 by 720 screen with the origin in its centre.
  // Left is -640 + 0.133 * 1280 = -469.76 and right is -110.08; bottom is 20.16 and top 250.56.
  // Deriving the frame from the same constants as JobSiteViewRect keeps it around the picture when
  // the view is moved.
  const float left = -640 + kViewLeft * 1280, right = left + kViewWidth * 1280;
  const float bottom = -360 + kViewBottom * 720, top = bottom + kViewHeight * 720;
  const int w = static_cast<int>(right - left), h = static_cast<int>(top - bottom), t = 6;
  const float cx = (left + right) / 2, cy = (bottom + top) / 2;
  // Each bar is centred half a thickness outside the view, so none covers the picture. The top and
  // bottom bars are two thicknesses longer to fill the corners. The tuples must all deduce the
  // same type for this list to compile, hence float positions and int sizes in every row.
  for (auto [name, x, y, bw, bh] :
       {std::tuple{"Top", cx, top + t / 2.0f, w + 2 * t, t}, std::tuple{"Bottom", cx, bottom - t / 2.0f, w + 2 * t, t},
        std::tuple{"Left", left - t / 2.0f, cy, t, h}, std::tuple{"Right", right + t / 2.0f, cy, t, h}}) {
    Sprite(scene, border->transform(), name, "white", bw, bh, {x, y, 0}, 14)->SetColor(kOrange);
  }
  Label(scene, border->transform(), "SiteCaption", "Pickup", 200, 28, {cx, bottom + 18, 0}, 15, 22);
  border->SetActive(false);
  jobs.UICameraBorder = border;
}

// The overlays are placed by the offer's layout: x 45 is the accept button's centre (170 - 125),
// and the arrow spans y -25 to 15, from the overlay's top edge to the offer panel's bottom edge.
// If the offer or its accept button moves, move these too.
void BuildTutorials(engine::Scene& scene, engine::Transform* hud, MishMan& jobs) {
  auto overlay = [&](const char* name, const char* text) {
    SceneObject* o = Child(scene, hud, name, {45, -50, 0});
    Sprite(scene, o->transform(), "Background", "panel", 520, 50, {}, 10);
    Label(scene, o->transform(), "Label", text, 500, 40, {}, 11, 24);
    Sprite(scene, o->transform(), "Arrow", "arrow_up", 40, 40, {0, 45, 0}, 11)->SetColor(kOrange);
    o->SetActive(false);
    return o;
  };
  jobs.TutorialsTouch = {overlay("JobTutorialTouch", "Tap [FFAA11]Accept[-] to take the passenger!")};
  jobs.TutorialsController = {overlay("JobTutorialController", "Press the [FFAA11]accept[-] button to take the job!")};
}

// The container belongs to the game manager and not to the job HUD, so it is repositioned and
// filled in place. Without a game manager or a container, only the tip display is left out.
void BuildTipDisplay(engine::Scene& scene, GameManager* game) {
  SceneObject* container = game ? game->tipContainer.get() : nullptr;
  if (!container) {
    engine::Log::Warning("content", "no tip container; the tip display is not built");
    return;
  }
  container->transform()->SetLocalPosition({-385, 235, 0});
  Sprite(scene, container->transform(), "TipBackground", "panel", 206, 110, {0, -20, 0}, 10);
  Label(scene, container->transform(), "TipTitle", "Tip", 190, 26, {0, 20, 0}, 11, 22);
  Sprite(scene, container->transform(), "TipCoin", "coin", 30, 30, {-50, -8, 0}, 11)
      ->SetColor(Color(1, 0.85f, 0.2f, 1));
  auto* tip = container->AddComponent<TipUpdate>();
  tip->cashLabel = Label(scene, container->transform(), "TipValue", "", 120, 32, {20, -8, 0}, 11, 28);
  tip->additionLabel = Label(scene, container->transform(), "TipChange", "", 190, 24, {0, -40, 0}, 11, 20);
  tip->additionValue = Label(scene, container->transform(), "TipChangeValue", "", 190, 24, {0, -62, 0}, 11, 20);
  // A star beside the tip while a change is on show.
  auto* monitor = container->AddComponent<MonitorLabelAlpha>();
  SceneObject* star = Sprite(scene, container->transform(), "TipStar", "star", 26, 26, {78, -8, 0}, 11)->sceneObject();
  monitor->whenVisible = {star};
  container->SetActive(false);
}

}  // namespace

// Runs on the offer's own container and lets the keyboard accept. When the input manager reports a
// main controller the key is ignored; when there is no input manager at all, the key still works.
void OfferKeys::Update() {
  InputManager* input = InputManager::Instance.get();
  if (input && input->MainController()) return;
  if (!engine::Input::GetKeyDown(engine::KeyCode::LeftShift)) return;
  // Goes through the accept button's handler, so the key takes the same path as selecting the
  // button. An empty reference or another type gives null here and the key press does nothing.
  if (auto* button = dynamic_cast<ButtonHandler*>(acceptButton.get())) button->OnControllerSelect();
}

// Everything but the tip display goes under one new JobHUD object, so it follows the in-game
// screen. Without that screen the function returns early, leaving the manager's HUD references
// untouched and the tip display unbuilt.
void BuildJobHud(engine::Scene& scene, MishMan& jobs) {
  SceneObject* ui = scene.Find("UI Root");
  engine::Transform* hud = ui ? ui->transform()->Find("Ingame") : nullptr;
  if (!hud) {
    engine::Log::Warning("content", "no in-game screen; the job HUD is not built");
    return;
  }
  SceneObject* jobHud = Child(scene, hud, "JobHUD");
  BuildClock(scene, jobHud->transform(), jobs);
  BuildBriefAndArrow(scene, jobHud->transform(), jobs);
  BuildOffer(scene, jobHud->transform(), jobs);
  BuildTutorials(scene, jobHud->transform(), jobs);
  // These three are built active, unlike the offer, the frame and the tutorials, which their own
  // builders switch off. All of them therefore start hidden until a job needs them.
  for (SceneObject* o :
       {jobs.MissionTimeContainer.get(), jobs.MissionArrowContainer.get(), jobs.MissionBriefContainer.get()})
    if (o) o->SetActive(false);
  BuildTipDisplay(scene, scene.FindObjectOfType<GameManager>(true));
}

/// The viewport rect of the site cameras.
engine::Rect JobSiteViewRect() { return {kViewLeft, kViewBottom, kViewWidth, kViewHeight}; }

}  // namespace content
