/*
 * Builds the base of the scene in two steps. BuildFramework makes the managers object, the UI root
 * with a panel for each screen, the HUD, the maps and the player, and returns the main ones in a
 * FrameworkScene. BuildLaterManagers then adds further managers and finds what it needs by name,
 * such as "UI Root", "Ingame" and "GDPR", and by the GameManager on its parent, so it has to run
 * second. Object names are therefore a contract: lookups here repeat the names given when the
 * widgets are made.
 */
#include "game/content/FrameworkContent.h"

#include <string>
#include <tuple>
#include <utility>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputDevices.h"
#include "engine/ui/BoxCollider2D.h"
#include "engine/ui/TweenAlpha.h"
#include "engine/ui/TweenColor.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIRoot.h"
#include "game/content/CameraContent.h"
#include "game/content/ControlsContent.h"
#include "game/content/EngagementContent.h"
#include "game/content/FeedbackContent.h"
#include "game/content/Sounds.h"
#include "game/content/SystemContent.h"
#include "game/content/UiActionsContent.h"
#include "game/content/WindowLayout.h"
#include "engine/ui/UISprite.h"
#include "game/ads/AdMob_Manager.h"
#include "game/content/AdsContent.h"
#include "game/ads/PersonalisationManager.h"
#include "game/controls/AccelerometerManager.h"
#include "game/controls/CameraManager.h"
#include "game/framework/feedback/IngameMessageManager.h"
#include "game/framework/feedback/MessagePopupManager.h"
#include "game/framework/quality/QualityThingie.h"
#include "game/framework/feedback/SoundManager.h"
#include "game/jobs/FuelManager.h"
#include "game/jobs/GarageManager.h"
#include "game/jobs/MishMan.h"
#include "game/jobs/NagManager.h"
#include "game/jobs/PedSounds.h"
#include "game/content/PromoContent.h"
#include "game/promo/IAS_Manager.h"
#include "game/vehicles/PlayerHandler.h"
#include "game/vehicles/VehicleManager.h"
#include "game/world/PopulationManager.h"
#include "game/world/TrafficLaneManager.h"

namespace content {
namespace {

using engine::KeyCode;
using engine::Ref;
using engine::SceneObject;
using Row = InputManager::ButtonMapping;
using Type = InputManager::InputType;

// Panel depth of the quit box's screen: above the 13 screens, below the popup (90).
constexpr int kOverlayScreenDepth = 20;

// Screen object names, indexed by ScreenType.
constexpr std::array<const char*, ScreenManager::kScreenCount> kScreenNames = {
    "Loading", "Menu", "Ingame", "Pause", "Backscreen", "ControlSelect", "OutOfFuel", "LevelSelect",
    "BikeSelect", "ControlSelectAdvanced", "OutOfWater", "GDPR", "LevelPassed"};

SceneObject* Child(engine::Scene& scene, SceneObject* parent, const std::string& name) {
  return scene.CreateObject(name, parent ? parent->transform() : nullptr);
}

engine::UILabel* Label(engine::Scene& scene, SceneObject* parent, const std::string& name, const std::string& text,
                       engine::Vector3 at = {}) {
  SceneObject* o = Child(scene, parent, name);
  o->transform()->SetLocalPosition(at);
  auto* label = o->AddComponent<engine::UILabel>();
  label->SetText(text);
  label->SetDimensions(400, 40);
  return label;
}

// A sprite button with its hit area and a caption that fits inside it.
engine::UIButton* Button(engine::Scene& scene, SceneObject* parent, const std::string& name, const std::string& caption,
                         engine::Vector3 at, int width = 260, int height = 70, int depth = 0) {
  // The caption is always named "Label", and lookups such as "HandedMode/Label" count on it. It
  // lies one depth above the art with a margin: 260 by 70 gives a text box of 244 by 60.
  SceneObject* o = Child(scene, parent, name);
  o->transform()->SetLocalPosition(at);
  auto* sprite = o->AddComponent<engine::UISprite>();
  sprite->SetSpriteName("button");
  sprite->SetDimensions(width, height);
  sprite->SetDepth(depth);
  o->AddComponent<engine::BoxCollider2D>();
  auto* button = o->AddComponent<engine::UIButton>();
  engine::UILabel* label = Label(scene, o, "Label", caption);
  label->SetDimensions(width - 16, height - 10);
  label->SetDepth(depth + 1);
  return button;
}

// A colour pulse on a button, off until the game manager starts it.
engine::UITweener* Flash(engine::UIButton& button) {
  // Works on the button's own colour, from white, which leaves the art as it is, to yellow. One
  // way takes half a second, so a full pulse lasts one.
  auto* tween = button.sceneObject()->AddComponent<engine::TweenColor>();
  tween->from = engine::Color(1, 1, 1, 1);
  tween->to = engine::Color(1, 0.85f, 0.2f, 1);
  tween->style = engine::UITweener::Style::PingPong;
  tween->duration = 0.5f;
  tween->SetEnabled(false);
  return tween;
}

engine::UISprite* Sprite(engine::Scene& scene, SceneObject* parent, const std::string& name, const std::string& art,
                         int width, int height, engine::Vector3 at, int depth) {
  SceneObject* o = Child(scene, parent, name);
  o->transform()->SetLocalPosition(at);
  auto* sprite = o->AddComponent<engine::UISprite>();
  sprite->SetSpriteName(art);
  sprite->SetDimensions(width, height);
  sprite->SetDepth(depth);
  return sprite;
}

// A dark panel behind a screen's title and buttons, so they read over any part of the world.
void Backdrop(engine::Scene& scene, SceneObject* root, int width, float top, float bottom) {
  // Height and centre follow from the two edges: top 310 and bottom -20 give a height of 330
  // centred on y = 145. Depth -1 puts it behind the buttons, which start at 0.
  Sprite(scene, root, "Backdrop", "popup", width, static_cast<int>(top - bottom), {0, (top + bottom) * 0.5f, 0}, -1);
}

// `name` is what lookups use and `caption` what the player reads. An empty caption still makes a
// label, as for HandedMode, whose label BuildFramework hands to the game manager.
struct ButtonDef {
  const char* name;
  const char* caption;
};

// A box that holds the player until answered, as the popup does: a shade over the whole window
// takes every pointer that misses the box, so nothing beneath it can be pressed.
void ModalBox(engine::Scene& scene, SceneObject* root, const char* title, std::initializer_list<ButtonDef> buttons) {
  // Depths climb from the shade at 0 through the box at 1 and the buttons at 2 to their captions
  // at 3, so the collider over the window loses to the buttons where they overlap.
  engine::UISprite* shade = Sprite(scene, root, "Shade", "white", 1280, 720, {}, 0);
  shade->SetColor(engine::Color(0, 0, 0, 0.55f));
  shade->sceneObject()->AddComponent<engine::BoxCollider2D>();
  FillWindow(*shade, UiRootOf(root));
  Sprite(scene, root, "Box", "popup", 680, 300, {}, 1);
  Label(scene, root, "Title", title, {0, 80, 0})->SetDepth(2);
  // Centres the row: two buttons stand at -150 and 150, three would stand at -300, 0 and 300. With
  // 260 wide buttons two fit the 680 wide box and three would not. The cast comes before the
  // subtraction, so an empty list gives -1 and not a wrapped unsigned number.
  float x = -150.0f * (static_cast<float>(buttons.size()) - 1);
  for (const ButtonDef& b : buttons) {
    Button(scene, root, b.name, b.caption, {x, -60, 0}, 260, 70, 2);
    x += 300;
  }
}

// The consent screen as it first shows: the switch on, the preferences panel faded out.
void BuildConsentScreen(engine::Scene& scene, SceneObject* root) {
  using PM = PersonalisationManager;
  Sprite(scene, root, "Background", "popup", 1000, 640, {0, 0, 0}, 0);
  Label(scene, root, "Title", "Ad personalisation", {0, 260, 0})->SetDepth(1);
  engine::UILabel* explanation =
      Label(scene, root, "Explanation",
            "We show ads to keep this game free. With your consent they can be chosen to suit your interests; "
            "open the preferences to decide.",
            {0, 170, 0});
  explanation->SetDimensions(880, 110);
  explanation->SetDepth(1);

  SceneObject* prefs = Child(scene, root, "PersonalisationSettings");
  // A widget without art that holds the switch and its sentence, so one alpha fades the lot. The
  // tween is off and does not apply its `from`, so the alpha has to be set to 0 by hand.
  auto* prefsWidget = prefs->AddComponent<engine::UIWidget>();
  prefsWidget->SetDimensions(820, 200);
  prefsWidget->SetAlpha(0);
  auto* fade = prefs->AddComponent<engine::TweenAlpha>();
  fade->from = 0;
  fade->to = 1;
  fade->duration = 0.25f;
  fade->SetEnabled(false);
  engine::UISprite* panel = Sprite(scene, prefs, "Background", "white", 820, 200, {}, 1);
  // The panel colour, the track colour, the knob's half and the sentence belong to the switch
  // being on; they have to change together if the screen is to open with it off.
  panel->SetColor(PM::kBackgroundOn);

  // The switch: a track that takes the click and a knob held on one half by its anchors.
  engine::UISprite* track = Sprite(scene, prefs, "PersonalisationSlider", "slider_track", 150, 60, {-300, 0, 0}, 2);
  track->SetColor(PM::kTrackOn);
  track->sceneObject()->AddComponent<engine::BoxCollider2D>();
  track->sceneObject()->AddComponent<engine::UIButton>();
  engine::UISprite* knob = Sprite(scene, track->sceneObject(), "Knob", "knob", 75, 60, {}, 3);
  // Ties the knob's edges to the track's. With the right edge at 0.5 it covers the left half, 0 to
  // 75 of the 150 wide track; the anchors set its width and place from then on, not the numbers
  // given at creation.
  knob->SetAnchor(track->transform());
  knob->rightAnchor.relative = 0.5f;

  engine::UILabel* sentence = Label(scene, prefs, "Sentence", PM::kEnabledSentence, {90, 0, 0});
  sentence->SetDimensions(580, 160);
  sentence->SetDepth(2);

  for (auto [name, caption, x] : {std::tuple{"ManagePreferences", PM::kManageCaption, -170.0f},
                                  std::tuple{"ContinuePersonalised", PM::kAgreeCaption, 170.0f}}) {
    engine::UIButton* button = Button(scene, root, name, caption, {x, -240, 0});
    // Button put the art at depth 0, the same as this screen's background, so art and caption each
    // move up by one.
    button->GetComponent<engine::UISprite>()->SetDepth(1);
    auto* label = button->transform()->Find("Label")->sceneObject()->GetComponent<engine::UILabel>();
    label->SetDimensions(240, 64);
    label->SetDepth(2);
  }
}

// Buttons and labels of each screen; their actions come with BuildUiActions.
void AddScreenContents(engine::Scene& scene, ScreenManager::ScreenType type, SceneObject* root) {
  using S = ScreenManager::ScreenType;
  auto buttons = [&](std::initializer_list<ButtonDef> defs) {
    // A column centred on x = 0 with a step of 90: 120, 30, -60, -150. With 70 high buttons the
    // gap is 20.
    float y = 120;
    for (const ButtonDef& b : defs) {
      Button(scene, root, b.name, b.caption, {0, y, 0});
      y -= 90;
    }
  };
  // A titled screen: its title and buttons on a backdrop that reaches `bottom`.
  auto titled = [&](const char* text, std::initializer_list<ButtonDef> defs, float bottom) {
    // `bottom` has to suit the number of buttons: two end at 30 - 35 = -5 and use -20, one ends at
    // 85 and uses 70, which leaves a margin of 15 in both cases.
    Backdrop(scene, root, 640, 310, bottom);
    Label(scene, root, "Title", text, {0, 260, 0});
    buttons(defs);
  };
  // Names such as AdsButton and StartGameMap1 occur on more than one screen, so a lookup has to
  // start from the screen's root and not from the whole scene.
  switch (type) {
    case S::Loading: titled("Loading...", {}, 210); break;
    case S::Menu:
      buttons({{"StartGameMap1", "City"}, {"StartGameMap2", "Coast"}, {"ChangeControls", "Controls"}});
      break;
    case S::Pause:
      // The steering-sensitivity bar joins it below the buttons (BuildUiActions).
      titled("Paused", {{"Resume", "Resume"}, {"GoMainMenu", "Main Menu"}, {"HandedMode", ""}, {"AdsButton", "Free Cash"}},
             -300);
      break;
    case S::Backscreen:
      ModalBox(scene, root, "Quit the game?", {{"BackscreenResume", "Resume"}, {"BackscreenQuit", "Quit"}});
      break;
    case S::ControlSelect: titled("Choose your controls", {{"ChooseJoystick", "Joystick"}, {"ChooseTilt", "Tilt"}}, -20); break;
    case S::OutOfFuel: titled("Out of fuel!", {{"Refuel", "Refuel"}, {"AdsButton", "Double Fuel"}}, -20); break;
    case S::LevelSelect: buttons({{"StartGameMap1", "City"}, {"StartGameMap2", "Coast"}}); break;
    case S::BikeSelect:
      buttons({{"NextBike", ">"}, {"PreviousBike", "<"}, {"SelectBike", "Ride"}});
      break;
    case S::ControlSelectAdvanced: titled("Controls", {{"ChooseJoystick", "Joystick"}, {"ChooseTilt", "Tilt"}}, -20); break;
    case S::OutOfWater: titled("Out of water!", {{"RefillWater", "Refill"}}, 70); break;
    case S::GDPR: BuildConsentScreen(scene, root); break;
    case S::LevelPassed: titled("Level Passed!", {{"Claim", "Claim"}, {"ClaimDouble", "Claim x2"}}, -20); break;
    // The in-game screen stays empty here; BuildIngameHud fills it after the loop over the
    // screens.
    case S::Ingame:
    case S::Unknown: break;
  }
}

// The in-game HUD and the lists the game manager switches.
void BuildIngameHud(engine::Scene& scene, SceneObject* ingame, GameManager& game) {
  // What sits under VehicleHUD goes away with it, such as the handed controls and the flashing
  // buttons. What sits right under the screen, such as the cash counter and the touch controls, is
  // not tied to either mode's object.
  SceneObject* vehicleHud = Child(scene, ingame, "VehicleHUD");
  SceneObject* walkingHud = Child(scene, ingame, "WalkingHUD");
  game.VehicleModeUI = {vehicleHud};
  game.WalkingModeUI = {walkingHud};
  // The HUD starts in the mode play starts in, the vehicle's, so a way into play that does not
  // pass through level entry (a control choice from the menu) shows one mode too.
  walkingHud->SetActive(false);

  SceneObject* touch = Child(scene, ingame, "TouchControls");
  // Both control sets hang under TouchControls, so turning that one object off for a controller
  // hides them whichever of the two is active.
  game.ButtonControlsContainer = Child(scene, touch, "ButtonControls");
  game.TiltControlsContainer = Child(scene, touch, "TiltControls");
  SceneObject* pad = Child(scene, ingame, "ControllerHints");
  game.ControllerInputDisableObjects = {touch};
  game.ControllerInputEnableObjects = {pad};

  game.RightHandedObjects = {Child(scene, vehicleHud, "RightHandedControls")};
  game.LeftHandedObjects = {Child(scene, vehicleHud, "LeftHandedControls")};

  // The column of buttons that flash for attention, down the right edge under the top row.
  auto flashing = [&](const char* name, const char* caption, float y) {
    // Each button is 60 high in steps of 70, from y = 250 down to 40. The right edge lies at 565 +
    // 60 = 625, 15 short of 640, and the pin keeps that distance.
    engine::UIButton* button = Button(scene, vehicleHud, name, caption, {565, y, 0}, 120, 60, 5);
    PinToWindow(*button->GetComponent<engine::UISprite>(), UiRootOf(ingame), Pin::TopRight);
    return Flash(*button);
  };
  game.BikeSelectFlash = flashing("BikeSelectButton", "Garage", 250);
  game.RespawnButtonFlash = flashing("RespawnButton", "Respawn", 180);
  game.UnlinkTrailerButtonFlash = flashing("UnlinkTrailerButton", "Unlink", 110);
  game.RepairTrailerButtonFlash = flashing("RepairTrailerButton", "Repair", 40);
  game.cashUI = Child(scene, ingame, "CashUI");
  game.tipContainer = Child(scene, ingame, "TipContainer");
}

void BuildMaps(engine::Scene& scene, GameManager& game) {
  // World positions, set with SetPosition, so they do not follow from the map's own place: moving
  // a map by changing the 2000 below means changing its spawn point here too.
  const engine::Vector3 spawns[] = {{0, 0.5f, 0}, {2000, 0.5f, 0}};
  for (int i = 0; i < 2; ++i) {
    SceneObject* map = scene.CreateObject("Map" + std::to_string(i + 1));
    map->transform()->SetPosition({static_cast<float>(2000 * i), 0, 0});
    SceneObject* spawn = Child(scene, map, "SpawnPoint");
    spawn->transform()->SetPosition(spawns[i]);
    // Both lists are filled in step, so one index picks a map and its spawn point.
    game.MapObjects.emplace_back(map);
    game.SpawnPositions.emplace_back(spawn->transform());
    // Only the chosen map is active in play.
    map->SetActive(i == 0);
  }
}

void BuildPlayer(engine::Scene& scene, GameManager& game) {
  SceneObject* player = scene.CreateObject("Player");
  PlayerHandler* handler = player->AddComponent<PlayerHandler>();
  SceneObject* camera = Child(scene, player, "CameraPoint");
  // 1.7 above the player's origin and a child of the player, so the point moves and turns with it.
  camera->transform()->SetLocalPosition({0, 1.7f, 0});
  handler->CameraTransform = camera->transform();
  game.Player = handler;
  game.Hose = Child(scene, player, "Hose");
  player->SetActive(false);

  SceneObject* models = scene.CreateObject("MenuModels");
  game.menuModels = {Child(scene, models, "MenuBike"), Child(scene, models, "MenuCar")};
}

// Controller layout: buttons 0 A (bottom), 1 B (right), 2 X (left), 3 Y (top), 4 back, 6 start,
// 9 left bumper, 10 right bumper, 11-14 d-pad up, down, left, right; axes 0/1 left stick,
// 2/3 right stick, 4/5 left and right trigger.
constexpr int kControllerAxisCount = 6;

engine::UIButton* ButtonAt(SceneObject* screen, const char* path) {
  engine::Transform* t = screen->transform()->Find(path);
  return t ? t->sceneObject()->GetComponent<engine::UIButton>() : nullptr;
}

// Hands the consent screen's widgets to the manager that runs it.
void WireConsentScreen(engine::Scene& scene, PersonalisationManager& consent) {
  // The screens are inactive, which a scene search passes over.
  SceneObject* ui = scene.Find("UI Root");
  // The root is active and found by name; Transform::Find then reaches the inactive screen below
  // it. If either is absent the manager gets no widgets.
  engine::Transform* screenTransform = ui ? ui->transform()->Find("GDPR") : nullptr;
  if (!screenTransform) return;
  SceneObject* screen = screenTransform->sceneObject();
  // Paths count from the screen and name each level, as in "PersonalisationSettings/Sentence".
  // They repeat the names BuildConsentScreen gives; a name changed on one side alone leaves the
  // field null.
  auto find = [&](const char* path) -> SceneObject* {
    engine::Transform* t = screen->transform()->Find(path);
    return t ? t->sceneObject() : nullptr;
  };
  auto label = [&](const char* path) {
    SceneObject* o = find(path);
    return o ? o->GetComponent<engine::UILabel>() : nullptr;
  };
  auto widget = [&](const char* path) {
    SceneObject* o = find(path);
    return o ? o->GetComponent<engine::UIWidget>() : nullptr;
  };
  consent.explanationLabel = label("Explanation");
  if (SceneObject* prefs = find("PersonalisationSettings"))
    consent.personalisationSettingsTween = prefs->GetComponent<engine::TweenAlpha>();
  consent.personalisationSettingsBackground = widget("PersonalisationSettings/Background");
  consent.personalisationSettingsLabel = label("PersonalisationSettings/Sentence");
  consent.personalisationSliderBackground = widget("PersonalisationSettings/PersonalisationSlider");
  consent.personalisationSliderForeground = widget("PersonalisationSettings/PersonalisationSlider/Knob");
  consent.continueButtonLabel = label("ContinuePersonalised/Label");
  consent.managePreferencesButtonLabel = label("ManagePreferences/Label");
  consent.managePreferencesButton = ButtonAt(screen, "ManagePreferences");
}

}  // namespace

// Index 3 gives "joystick_axis_3". DefineInputAxes registers the axes under these names, so
// readers should build the name here as well.
std::string ControllerAxisName(int index) { return "joystick_axis_" + std::to_string(index); }

std::vector<InputManager::ButtonMapping> DefaultButtonMap() { return ControllerButtonMap(); }

void DefineInputAxes(engine::InputDevices& devices) {
  // Touch axes: the widgets write the virtual axes of these names; the engine side reads 0.
  for (const char* name : {"Vertical_TouchInput", "Horizontal_TouchInput", "Lean_TouchInput"}) {
    engine::InputAxis axis;
    axis.name = name;
    devices.DefineAxis(axis);
  }
  engine::InputAxis vertical;
  vertical.name = "Vertical_Extra";
  vertical.positiveButton = KeyCode::W;
  vertical.negativeButton = KeyCode::S;
  vertical.altPositiveButton = KeyCode::UpArrow;
  vertical.altNegativeButton = KeyCode::DownArrow;
  devices.DefineAxis(vertical);
  engine::InputAxis horizontal;
  horizontal.name = "Horizontal_Extra";
  horizontal.positiveButton = KeyCode::D;
  horizontal.negativeButton = KeyCode::A;
  horizontal.altPositiveButton = KeyCode::RightArrow;
  horizontal.altNegativeButton = KeyCode::LeftArrow;
  devices.DefineAxis(horizontal);
  for (int i = 0; i < kControllerAxisCount; ++i) {
    engine::InputAxis axis;
    axis.name = ControllerAxisName(i);
    axis.type = engine::InputAxisType::JoystickAxis;
    axis.axis = i;
    axis.sensitivity = 1;
    // Stick positions within 0.19 of the centre count as zero, so a stick that does not rest
    // exactly in the middle causes no input.
    axis.dead = 0.19f;
    devices.DefineAxis(axis);
  }
}

FrameworkScene BuildFramework(engine::Scene& scene) {
  FrameworkScene out;
  SceneObject* managers = scene.CreateObject("Managers");
  out.managers = managers;
  // These four share one object, which suits BuildLaterManagers as its parent: it reads the
  // GameManager from there.
  out.save = managers->AddComponent<SaveDataManager>();
  out.game = managers->AddComponent<GameManager>();
  out.screens = managers->AddComponent<ScreenManager>();
  out.input = managers->AddComponent<InputManager>();
  out.input->ButtonMap = DefaultButtonMap();
  // The scene is still built without a runtime, just with no input axes defined.
  if (engine::Runtime* runtime = scene.runtime()) DefineInputAxes(engine::InputDevices::Of(*runtime));

  GameManager& game = *out.game;
  // Made here so that BuildLaterManagers can pass the same mixer on; the game manager and the
  // sounds then share one.
  game.MainAudioMixer = engine::AudioMixer::CreateMaster();
  SceneObject* uiRoot = scene.CreateObject("UI Root");
  uiRoot->AddComponent<engine::UIRoot>();
  out.uiRoot = uiRoot;
  // The index serves as screen type, place in the name table, panel depth and place in both lists,
  // so the name table has to follow the enum's order.
  for (int i = 0; i < ScreenManager::kScreenCount; ++i) {
    auto type = static_cast<ScreenManager::ScreenType>(i);
    SceneObject* root = Child(scene, uiRoot, kScreenNames[i]);
    // The quit box is shown over whatever screen is up, so it is drawn (and hit) above them all.
    root->AddComponent<engine::UIPanel>()->SetDepth(type == ScreenManager::ScreenType::Backscreen ? kOverlayScreenDepth : i);
    AddScreenContents(scene, type, root);
    out.screenRoots[i] = root;
    out.screens->screenObj.emplace_back(root);
  }
  // The HUD comes first: it sets the control containers in `game`, which BuildTouchControls is
  // given next.
  BuildIngameHud(scene, out.Screen(ScreenManager::ScreenType::Ingame), game);
  BuildTouchControls(scene, game);
  SceneObject* pause = out.Screen(ScreenManager::ScreenType::Pause);
  // These lookups are not checked: the buttons exist because AddScreenContents made them under the
  // same names in the loop above.
  game.adsButtonOnThePauseScreen = pause->transform()->Find("AdsButton")->sceneObject();
  game.HandedModeLabel = pause->transform()->Find("HandedMode/Label")->sceneObject()->GetComponent<engine::UILabel>();
  game.adsButtonOnTheFuelScreen =
      out.Screen(ScreenManager::ScreenType::OutOfFuel)->transform()->Find("AdsButton")->sceneObject();
  game.cashUI_garage = Child(scene, out.Screen(ScreenManager::ScreenType::BikeSelect), "CashUI");
  // Screens come up through the stack; none is shown before start-up picks the first.
  for (auto& root : out.screenRoots) root->SetActive(false);

  BuildMaps(scene, game);
  BuildPlayer(scene, game);
  // Runs last, since it gets the whole FrameworkScene and the buttons it acts on must exist.
  BuildUiActions(scene, out);
  return out;
}

void BuildLaterManagers(engine::Scene& scene, engine::Transform* parent) {
  auto make = [&](const char* name) { return scene.CreateObject(name, parent); };
  // The sound manager, popup, in-game messages, busy overlay, HUD labels and platform services
  // with their widgets and clips.
  GameManager* game = parent ? parent->sceneObject()->GetComponent<GameManager>() : nullptr;
  auto* sound = make("SoundManager")->AddComponent<SoundManager>();
  // Without a GameManager on the parent the sounds get a mixer of their own.
  BuildSounds(scene, *sound, game ? game->MainAudioMixer : engine::AudioMixer::CreateMaster());
  SceneObject* ui = scene.Find("UI Root");
  engine::Transform* uiParent = ui ? ui->transform() : parent;
  // Without a UI root the widgets go under `parent`, and without an in-game screen the speed and
  // siren labels go where the other widgets do.
  engine::Transform* hud = ui ? ui->transform()->Find("Ingame") : nullptr;
  BuildPopupNavigation(scene, *BuildMessagePopup(scene, uiParent));
  BuildIngameMessages(scene, uiParent);
  BuildClickLock(scene, uiParent);
  BuildIngameLabels(scene, hud ? hud : uiParent);
  BuildPlatformServices(scene, parent, CrossPlatformManager::AndroidStore::GooglePlay);
  make("QualityThingie")->AddComponent<QualityThingie>();
  BuildSystemManagers(scene, parent);
  BuildCameraManager(scene, parent, uiParent);
  make("AccelerometerManager")->AddComponent<AccelerometerManager>();
  make("VehicleManager")->AddComponent<VehicleManager>();
  make("TrafficLaneManager")->AddComponent<TrafficLaneManager>();
  make("PopulationManager")->AddComponent<PopulationManager>();
  make("MishMan")->AddComponent<MishMan>();
  make("GarageManager")->AddComponent<GarageManager>();
  make("FuelManager")->AddComponent<FuelManager>();
  // Has to exist before BuildEngagement below, which links the rating prompt to it.
  make("NagManager")->AddComponent<NagManager>();
  make("PedSounds")->AddComponent<PedSounds>();
  BuildAdManager(scene, make("AdMob_Manager"));
  WireConsentScreen(scene, *make("PersonalisationManager")->AddComponent<PersonalisationManager>());
  BuildPromo(scene, make("IAS_Manager"));
  BuildEngagement(scene, parent, uiParent);
}

}  // namespace content
