#include "game/content/UiActionsContent.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/AnimationCurve.h"
#include "engine/ui/BoxCollider2D.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIScrollBar.h"
#include "engine/ui/UISprite.h"
#include "game/content/FrameworkContent.h"
#include "game/content/WindowLayout.h"
#include "game/framework/feedback/MessagePopupManager.h"
#include "game/framework/screens/ButtonHandler.h"
#include "game/framework/screens/ScreenOptionHighlightHandler.h"
#include "game/framework/screens/SensitivityBarHandler.h"
#include "game/framework/screens/SetTitleText.h"
#include "game/framework/feedback/SparkleMan.h"
#include "game/framework/feedback/SuperFuntimeFadeScript.h"
#include "game/framework/screens/TargetPointer.h"
#include "game/framework/screens/VehicleFlicker.h"

namespace content {
namespace {

using B = ButtonHandler::ButtonType;
using S = ScreenManager::ScreenType;
using engine::SceneObject;

struct Action {
  const char* path;
  B type;
};

// Each screen's buttons in navigation order. The pause screen's bar joins its list after Resume.
struct ScreenActions {
  S screen;
  std::vector<Action> actions;
};

const std::vector<ScreenActions>& Table() {
  static const std::vector<ScreenActions> table = {
      {S::Menu, {{"StartGameMap1", B::StartGameMap1}, {"StartGameMap2", B::StartGameMap2}, {"ChangeControls", B::ChangeControls}}},
      {S::LevelSelect, {{"StartGameMap1", B::StartGameMap1}, {"StartGameMap2", B::StartGameMap2}}},
      {S::Pause, {{"Resume", B::UnPauseGame}, {"GoMainMenu", B::GoMainMenu}, {"HandedMode", B::ToggleHandedMode}}},
      {S::Backscreen, {{"BackscreenResume", B::BackscreenResume}, {"BackscreenQuit", B::BackscreenQuit}}},
      {S::ControlSelect, {{"ChooseJoystick", B::SelectOnScreenButtonsOrJoystick}, {"ChooseTilt", B::SelectTiltControls}}},
      {S::ControlSelectAdvanced,
       {{"ChooseJoystick", B::SelectOnScreenButtonsOrJoystick}, {"ChooseTilt", B::SelectTiltControls}}},
      {S::OutOfFuel, {{"Refuel", B::refuel_single}, {"AdsButton", B::refuel_double}}},
      {S::BikeSelect, {{"PreviousBike", B::PreviousCar}, {"SelectBike", B::SelectBike}, {"NextBike", B::NextCar}}},
      {S::OutOfWater, {{"RefillWater", B::Refuel_OLD}}},
      {S::GDPR,
       {{"PersonalisationSettings/PersonalisationSlider", B::TogglePersonalisation},
        {"ManagePreferences", B::editGDPRSettings},
        {"ContinuePersonalised", B::ContinuePersonalised}}},
      {S::LevelPassed, {{"Claim", B::missionComplete_single}, {"ClaimDouble", B::missionComplete_double}}},
  };
  return table;
}

// The part of the game a HUD button's action belongs to. A button is shown only once that part
// is in the game: before, its action would do nothing, or log that it has none.
enum class Needs {
  Nothing,   // the framework's own actions (pause, camera)
  Vehicles,  // the vehicle manager's own actions (sirens)
  Flight,    // the wings and the flight model
  OnFoot,    // leaving and entering the vehicle, the hose on foot
  Garage,    // the garage, and the respawn onto the nearest restore point
  Trailers,  // hitching and repairing trailers
};

// Which parts are built. The player on foot and the trailers have only their managers'
// outlines so far; whoever builds one switches it on here and its buttons appear.
bool IsBuilt(Needs needs) {
  return needs == Needs::Nothing || needs == Needs::Vehicles || needs == Needs::Garage || needs == Needs::Flight;
}

struct HudAction {
  const char* path;
  B type;
  Needs needs;
};

// The HUD buttons; they are not navigated (the controller has buttons of its own in play).
const std::vector<HudAction>& HudTable() {
  static const std::vector<HudAction> table = {
      {"VehicleHUD/BikeSelectButton", B::ShowBikeSelect, Needs::Garage},
      {"VehicleHUD/RespawnButton", B::FlipVehicle, Needs::Garage},
      {"VehicleHUD/UnlinkTrailerButton", B::UnlinkTrailer, Needs::Trailers},
      {"VehicleHUD/RepairTrailerButton", B::RepairTrailer, Needs::Trailers},
  };
  return table;
}

SceneObject* At(SceneObject* root, const char* path) {
  engine::Transform* t = root ? root->transform()->Find(path) : nullptr;
  return t ? t->sceneObject() : nullptr;
}

ButtonHandler* Attach(SceneObject* root, const Action& a) {
  SceneObject* o = At(root, a.path);
  auto* button = o ? o->GetComponent<engine::UIButton>() : nullptr;
  return button ? ButtonHandler::Attach(*button, a.type) : nullptr;
}

engine::UISprite* Sprite(engine::Scene& scene, engine::Transform* parent, const std::string& name, const std::string& art,
                         int w, int h, engine::Vector3 at, int depth) {
  SceneObject* o = scene.CreateObject(name, parent);
  o->transform()->SetLocalPosition(at);
  auto* s = o->AddComponent<engine::UISprite>();
  s->SetSpriteName(art);
  s->SetDimensions(w, h);
  s->SetDepth(depth);
  return s;
}

// The steering-sensitivity bar, below the pause screen's buttons: a track and a round knob that
// the bar moves along it to the value.
SceneObject* BuildSensitivityBar(engine::Scene& scene, SceneObject* pause) {
  constexpr int kLength = 520, kKnob = 44;
  engine::UISprite* back = Sprite(scene, pause->transform(), "SensitivityBar", "slider_track", kLength, 24, {0, -250, 0}, 1);
  back->SetColor(engine::Color(0.55f, 0.6f, 0.7f, 1));
  engine::UISprite* handle = Sprite(scene, back->transform(), "Handle", "knob", kKnob, kKnob, {}, 2);
  handle->SetColor(engine::Color(1, 0.85f, 0.2f, 1));
  back->sceneObject()->AddComponent<engine::BoxCollider2D>()->size = {static_cast<float>(kLength), static_cast<float>(kKnob)};
  auto* bar = back->sceneObject()->AddComponent<engine::UIScrollBar>();
  // The knob is a widget of its own, placed along the track; a round picture clipped to the
  // handle's part of a track-long widget would vanish once away from the middle.
  bar->thumb = handle->transform();
  bar->backgroundWidget = back;
  bar->SetBarSize(static_cast<float>(kKnob) / kLength);
  back->sceneObject()->AddComponent<SensitivityBarHandler>();
  auto* caption = scene.CreateObject("Label", back->transform())->AddComponent<engine::UILabel>();
  caption->transform()->SetLocalPosition({0, 40, 0});
  caption->SetText("Steering sensitivity");
  caption->SetDimensions(400, 32);
  caption->SetDepth(3);
  return back->sceneObject();
}

void AddNavigation(SceneObject* root, S screen, const std::vector<ButtonHandler*>& handlers, SceneObject* bar) {
  auto* nav = root->AddComponent<ScreenOptionHighlightHandler>();
  nav->ScreenType = screen;
  for (std::size_t i = 0; i < handlers.size(); ++i) {
    ButtonHandler* h = handlers[i];
    if (!h) continue;
    ScreenButtons option;
    option.ButtonSprite = h->GetComponent<engine::UISprite>();
    option.ButtonEvent = h;
    nav->Buttons.push_back(option);
    if (bar && i == 0) {
      ScreenButtons slider;
      slider.ButtonSprite = bar->GetComponent<engine::UISprite>();
      slider.IsTurnSensitivity = true;
      nav->Buttons.push_back(slider);
    }
  }
}

// Shows a HUD button only once the part of the game its action belongs to is built. Its
// pictures and hit area are switched off rather than the object, so the game manager's calls
// on it (a flash) still run as they will once it shows.
void ShowWhenBuilt(SceneObject* button, Needs needs) {
  if (!button || IsBuilt(needs)) return;
  for (engine::UIWidget* widget : button->GetComponentsInChildren<engine::UIWidget>(true)) widget->SetEnabled(false);
  for (engine::BoxCollider2D* hit : button->GetComponentsInChildren<engine::BoxCollider2D>(true)) hit->SetEnabled(false);
}

// Where a HUD button sits: along the top by default.
struct Place {
  float y = 320;
  Pin pin = Pin::Top;
};

// A small captioned button of the HUD that carries `type`.
void ActionButton(engine::Scene& scene, const FrameworkScene& fw, SceneObject* parent, const char* name, const char* caption,
                  float x, B type, Needs needs, Place place = {}) {
  engine::UISprite* sprite = Sprite(scene, parent->transform(), name, "button", 120, 60, {x, place.y, 0}, 5);
  sprite->sceneObject()->AddComponent<engine::BoxCollider2D>();
  auto* button = sprite->sceneObject()->AddComponent<engine::UIButton>();
  auto* label = scene.CreateObject("Label", sprite->transform())->AddComponent<engine::UILabel>();
  label->SetText(caption);
  label->SetDimensions(110, 50);
  label->SetDepth(6);
  ButtonHandler::Attach(*button, type);
  PinToWindow(*sprite, *fw.uiRoot->transform(), place.pin);
  ShowWhenBuilt(sprite->sceneObject(), needs);
}

// The play buttons of the HUD: the vehicle's row and the walking player's row along the top, and
// the flight button.
void BuildHudButtons(engine::Scene& scene, const FrameworkScene& fw) {
  SceneObject* ingame = fw.Screen(S::Ingame);
  SceneObject* vehicle = At(ingame, "VehicleHUD");
  SceneObject* walking = At(ingame, "WalkingHUD");
  if (!vehicle || !walking) return;
  ActionButton(scene, fw, ingame, "PauseButton", "II", -200, B::PauseGame, Needs::Nothing);
  ActionButton(scene, fw, vehicle, "CameraButton", "Cam", -60, B::NextCameraAngle, Needs::Nothing);
  // At the foot of the right-hand column, above the handbrake: in reach of the thumb that brakes
  // in the air, and out of the view ahead.
  ActionButton(scene, fw, vehicle, "FlightButton", "Fly", 565, B::Flight, Needs::Flight, {-40, Pin::BottomRight});
  ActionButton(scene, fw, vehicle, "SirenButton", "Siren", 220, B::ToggleSiren, Needs::Vehicles);
  ActionButton(scene, fw, vehicle, "ExitVehicleButton", "Exit", 360, B::ExitVehicle, Needs::OnFoot);
  ActionButton(scene, fw, walking, "HoseButton", "Hose", 220, B::ToggleHose, Needs::OnFoot);
  ActionButton(scene, fw, walking, "EnterVehicleButton", "Enter", 360, B::EnterVehicle, Needs::OnFoot);
}

// A sparkle's fade: in quickly, out as it lands.
engine::AnimationCurve SparkleAlpha() {
  engine::AnimationCurve c;
  c.AddKey(engine::Keyframe(0, 0));
  c.AddKey(engine::Keyframe(0.15f, 1));
  c.AddKey(engine::Keyframe(0.85f, 1));
  c.AddKey(engine::Keyframe(1, 0));
  return c;
}

void BuildHudWidgets(engine::Scene& scene, const FrameworkScene& fw) {
  SceneObject* ingame = fw.Screen(S::Ingame);
  // The cash sparkles fly from the middle of the screen to the cash counter.
  SceneObject* sparkles = scene.CreateObject("CashSparkles", ingame->transform());
  engine::UISprite* source = Sprite(scene, sparkles->transform(), "Source", "white", 2, 2, {0, 0, 0}, 0);
  source->SetAlpha(0);
  engine::UISprite* target = Sprite(scene, sparkles->transform(), "Target", "white", 2, 2, {-560, 320, 0}, 0);
  target->SetAlpha(0);
  PinToWindow(*target, *fw.uiRoot->transform(), Pin::TopLeft);
  auto* sparkle = sparkles->AddComponent<SparkleMan>();
  sparkle->sourceSprite = source;
  sparkle->targetSprite = target;
  sparkle->alphaCurve = SparkleAlpha();
  // The wobble is in interface units here: a visible sway of a few dozen units.
  sparkle->xAmplitude = 36;
  sparkle->yAmplitude = 54;
  for (const char* art : {"sparkle_star", "coin"}) {
    engine::UISprite* s = Sprite(scene, sparkles->transform(), art, art, 32, 32, {}, 20);
    s->SetAlpha(0);
    sparkle->sprites.emplace_back(s);
  }

  // The pointer towards the job target, its dots and the marker over the target.
  SceneObject* pointerRoot = scene.CreateObject("TargetPointer");
  auto* pointer = pointerRoot->AddComponent<TargetPointer>();
  auto hidden = [&](const char* name, const char* art, int size) {
    SceneObject* o = Sprite(scene, ingame->transform(), name, art, size, size, {}, 10)->sceneObject();
    o->SetActive(false);
    return o;
  };
  pointer->targetObject = hidden("TargetArrow", "arrow", 64);
  pointer->lineDots1 = hidden("TargetDot1", "dot", 16);
  pointer->lineDots2 = hidden("TargetDot2", "dot", 16);
  pointer->lineDots3 = hidden("TargetDot3", "dot", 16);
  pointer->snipey = hidden("TargetMarker", "marker", 48);

  // The full-screen fade above every screen.
  engine::UISprite* black =
      Sprite(scene, fw.uiRoot->transform(), "FullScreenFade", "white", 1280, 720, {}, 1000);
  black->SetColor(engine::Color(0, 0, 0, 0));
  FillWindow(*black, *fw.uiRoot->transform());
  auto* fade = fw.uiRoot->AddComponent<SuperFuntimeFadeScript>();
  fade->targetSprite = black;
  black->sceneObject()->SetActive(false);
}

void BuildMenuWidgets(engine::Scene& scene, const FrameworkScene& fw) {
  SceneObject* menu = fw.Screen(S::Menu);
  // The yellow title reads on a dark plate, whatever sky is behind it.
  Sprite(scene, menu->transform(), "TitlePlate", "title_panel", 320, 84, {0, 260, 0}, 0);
  SceneObject* title = scene.CreateObject("Title", menu->transform());
  title->transform()->SetLocalPosition({0, 260, 0});
  auto* label = title->AddComponent<engine::UILabel>();
  label->SetDimensions(300, 60);
  label->SetFontSize(40);
  label->SetDepth(1);
  title->AddComponent<SetTitleText>();

  SceneObject* icons = scene.CreateObject("VehicleIcons", menu->transform());
  auto* flicker = icons->AddComponent<VehicleFlicker>();
  flicker->iconNames = {"icon_bike1", "icon_car1", "icon_bike2", "icon_car2",
                        "icon_bike3", "icon_car3", "icon_firetruck", "icon_bike4"};
  flicker->spriteA = Sprite(scene, icons->transform(), "IconA", "icon_bike1", 160, 160, {-420, 0, 0}, 2);
  flicker->spriteB = Sprite(scene, icons->transform(), "IconB", "icon_car1", 160, 160, {420, 0, 0}, 2);
  for (engine::UISprite* icon : {flicker->spriteA.get(), flicker->spriteB.get()}) icon->SetColor({1, 0.8f, 0.3f, 1});
}

}  // namespace

void BuildPopupNavigation(engine::Scene& scene, MessagePopupManager& popup) {
  auto* nav = popup.sceneObject()->AddComponent<ScreenOptionHighlightHandler>();
  nav->IsPopupMessage = true;
  // The buttons answer the popup directly; the navigation's actions sit beside them, so a tap
  // still runs once. A confirm on the hidden yes of a one-button box is the same OnYesClick.
  for (auto [container, type] : {std::pair{popup.YesContainer, B::PopupMessageYesButton},
                                 std::pair{popup.NoContainer, B::PopupMessageNoButton}}) {
    SceneObject* buttonObject = At(container.get(), "Button");
    if (!buttonObject) continue;
    SceneObject* actionObject = scene.CreateObject("ControllerAction", buttonObject->transform());
    auto* action = actionObject->AddComponent<ButtonHandler>();
    action->ButtonActionType = type;
    ScreenButtons option;
    option.ButtonSprite = buttonObject->GetComponent<engine::UISprite>();
    option.ButtonEvent = action;
    nav->Buttons.push_back(option);
  }
}

void BuildUiActions(engine::Scene& scene, const FrameworkScene& fw) {
  for (const ScreenActions& entry : Table()) {
    SceneObject* root = fw.Screen(entry.screen);
    if (!root) continue;
    std::vector<ButtonHandler*> handlers;
    for (const Action& a : entry.actions) handlers.push_back(Attach(root, a));
    SceneObject* bar = entry.screen == S::Pause ? BuildSensitivityBar(scene, root) : nullptr;
    AddNavigation(root, entry.screen, handlers, bar);
  }
  for (const HudAction& a : HudTable()) {
    ButtonHandler* handler = Attach(fw.Screen(S::Ingame), {a.path, a.type});
    ShowWhenBuilt(handler ? handler->sceneObject() : nullptr, a.needs);
  }
  BuildHudButtons(scene, fw);
  BuildHudWidgets(scene, fw);
  BuildMenuWidgets(scene, fw);
}

}  // namespace content
