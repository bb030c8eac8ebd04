// Cash, fuel and the garage as the player sees them: the HUD's cash counter, "+N" flashes and
// fuel bar, the out-of-fuel screen, the garage screen and the garage set in the world.
#include "game/content/EconomyContent.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/BoxCollider2D.h"
#include "engine/ui/TweenAlpha.h"
#include "engine/ui/TweenScale.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIProgressBar.h"
#include "engine/ui/UISprite.h"
#include "game/content/WidgetBuilders.h"
#include "game/content/WindowLayout.h"
#include "game/framework/GameManager.h"
#include "game/framework/screens/ButtonHandler.h"
#include "game/framework/screens/ScreenOptionHighlightHandler.h"
#include "game/framework/screens/TweenOnEnable.h"
#include "game/jobs/BikeSelect.h"
#include "game/jobs/CashManager.h"
#include "game/jobs/CashUpdate.h"
#include "game/jobs/DisplayMilesDriven.h"
#include "game/jobs/FuelManager.h"
#include "game/jobs/GarageManager.h"
#include "game/jobs/IconSwitcher.h"
#include "game/jobs/RefuelScreen.h"
#include "game/jobs/RefuelingButton.h"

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

constexpr const char* kTag = "content";
const Color kYellow{1, 0.93f, 0.2f, 1};
const Color kTrack{0.08f, 0.09f, 0.12f, 0.75f};
// Behind HUD text, so it reads over a bright sky as well as over the road.
const Color kBacking{0, 0, 0, 0.35f};

// --- Widgets ----------------------------------------------------------------------------------
// A filled bar: a dark track and a coloured fill whose right anchor shows the value.
engine::UISprite* FillBar(engine::Scene& scene, SceneObject* parent, const std::string& name, Vector3 at, int width,
                          int height, const Color& color, int depth) {
  // Callers get the fill back, not the track; the track carries `name` and is the fill's parent.
  // The fill is drawn one depth above it, so a bar at depth 10 also occupies 11, and text over it
  // needs 12 or more.
  engine::UISprite* track = Sprite(scene, parent, name, "white", width, height, at, depth);
  track->SetColor(kTrack);
  engine::UISprite* fill = Sprite(scene, track->sceneObject(), "Fill", "white", width, height, {}, depth + 1);
  fill->SetColor(color);
  // Anchored to the track, the fill starts at full width and follows the track when that is pinned
  // to a window edge. The value is then shown by moving the right anchor alone.
  fill->SetAnchor(track->transform());
  return fill;
}

// A small captioned button that carries `type`, joined to the screen's controller navigation.
engine::UIButton* ActionButton(engine::Scene& scene, SceneObject* screen, const char* name, const char* caption,
                               Vector3 at, B type, int width = 90, int fontSize = 28) {
  engine::UISprite* sprite = Sprite(scene, screen, name, "button", width, 70, at, 5);
  sprite->sceneObject()->AddComponent<engine::BoxCollider2D>();
  auto* button = sprite->sceneObject()->AddComponent<engine::UIButton>();
  // The caption keeps 5 units free on either side: a button 90 wide gets a label 80 wide.
  Label(scene, sprite->sceneObject(), "Label", caption, {}, width - 10, 60, 6, fontSize);
  ButtonHandler* handler = ButtonHandler::Attach(*button, type);
  // Navigation is optional: on a screen without the highlight handler the button still takes
  // presses. Options are appended, so the order of the ActionButton calls is their order in the
  // list, after those already there.
  if (auto* nav = screen->GetComponent<ScreenOptionHighlightHandler>()) {
    ScreenButtons option;
    option.ButtonSprite = sprite;
    option.ButtonEvent = handler;
    nav->Buttons.push_back(option);
  }
  return button;
}

// Moves and resizes a button the framework made, with its caption.
engine::UISprite* PlaceButton(SceneObject* screen, const char* name, Vector3 at, int width, const char* caption = nullptr) {
  SceneObject* o = At(screen, name);
  auto* sprite = o ? o->GetComponent<engine::UISprite>() : nullptr;
  // A missing button is logged and returned as null, so a renamed framework button costs only
  // itself. Callers have to check the result before using it.
  if (!sprite) {
    engine::Log::Warning(kTag, std::string("no button ") + name + " to place");
    return nullptr;
  }
  o->transform()->SetLocalPosition(at);
  sprite->SetDimensions(width, 70);
  if (auto* label = o->GetComponentInChildren<engine::UILabel>(true)) {
    label->SetDimensions(width - 10, 60);
    label->SetFontSize(28);
    // Without a caption the button keeps the text the framework gave it; only size and font
    // change.
    if (caption) label->SetText(caption);
  }
  return sprite;
}

// A "+N" flash on `flash` that fades in and switches itself off again.
void CashFlash(SceneObject* flash, Vector3 at) {
  flash->transform()->SetLocalPosition(at);
  auto* label = flash->AddComponent<engine::UILabel>();
  label->SetText("+0");
  label->SetDimensions(200, 50);
  label->SetFontSize(36);
  label->SetColor(kYellow);
  label->SetDepth(30);
  auto* fade = flash->AddComponent<engine::TweenAlpha>();
  fade->from = 0;
  fade->to = 1;
  fade->duration = 0.3f;
  auto* show = flash->AddComponent<TweenOnEnable>();
  show->alsoFadeOut = true;
  // Switched off last, once the label, the tween and its settings are in place, so the first
  // activation finds a complete flash.
  flash->SetActive(false);
}

// --- Cash -------------------------------------------------------------------------------------
void BuildCash(engine::Scene& scene, GameManager& game, SceneObject* ingame) {
  // The cash manager is created here, under the game manager's object, whereas the fuel and garage
  // managers must already be in the scene.
  scene.CreateObject("CashManager", game.transform())->AddComponent<CashManager>();
  // The counter sits where the cash sparkles land.
  engine::UISprite* backing = Sprite(scene, ingame, "CashBacking", "white", 130, 36, {-520, 320, 0}, 11);
  backing->SetColor(kBacking);
  engine::UILabel* counter = Label(scene, ingame, "CashCounter", "0", {-520, 320, 0}, 120, 36, 12, 26);
  counter->sceneObject()->AddComponent<CashUpdate>();
  engine::Transform& root = UiRootOf(ingame->transform());
  // Backing and counter share a position and are separate siblings, so both need the same pin;
  // pinning just one would pull them apart when the window's shape changes.
  PinToWindow(*backing, root, Pin::TopLeft);
  PinToWindow(*counter, root, Pin::TopLeft);
  // The flash objects belong to the game manager and may be unset; the counter works without them,
  // so this is only a warning.
  if (game.cashUI) CashFlash(game.cashUI.get(), {-380, 320, 0});
  else engine::Log::Warning(kTag, "no in-game cash flash");
  // In the garage the totals show the cash; the flash sits under them.
  if (game.cashUI_garage) CashFlash(game.cashUI_garage.get(), {-400, 200, 0});
  else engine::Log::Warning(kTag, "no garage cash flash");
}

// --- Fuel -------------------------------------------------------------------------------------
void BuildFuelBars(engine::Scene& scene, FuelManager& fuel, SceneObject* ingame) {
  engine::Transform& root = UiRootOf(ingame->transform());
  // The container's own sprite is the dark backing under the caption, both bars and the value.
  SceneObject* container = Child(scene, ingame, "FuelBar", {80, 262, 0});
  // Children are placed relative to the container, so pinning this one sprite carries the caption,
  // bar and value along. Its 340 units span -170 to 170: the caption takes -165 to -115, the bar
  // -110 to 110 and the value 112 to 168. Widening one part means moving its neighbours.
  auto* backing = container->AddComponent<engine::UISprite>();
  backing->SetSpriteName("white");
  backing->SetDimensions(340, 28);
  backing->SetColor(kBacking);
  backing->SetDepth(9);
  PinToWindow(*backing, root, Pin::Top);
  Label(scene, container, "Caption", "Fuel", {-140, 0, 0}, 50, 26, 12, 18);
  fuel.FuelbarForeground = FillBar(scene, container, "Bar", {0, 0, 0}, 220, 24, {0.95f, 0.6f, 0.1f, 1}, 10);
  // Beside the bar rather than on it: white over the orange fill reads poorly.
  fuel.FuelbarValueLabel = Label(scene, container, "Value", "100%", {140, 0, 0}, 56, 24, 13, 16);
  fuel.FuelContainer = container;
  // The fuel backing is 28 high around 262, so it ends at 248; the water track is 10 high around
  // 240 and starts at 245, which leaves a gap of 3.
  SceneObject* water = Child(scene, ingame, "WaterBar", {80, 240, 0});
  fuel.WaterbarForeground = FillBar(scene, water, "Bar", {0, 0, 0}, 220, 10, {0.3f, 0.6f, 1, 1}, 10);
  // This container has no widget of its own to pin, so the track inside it is pinned instead. It
  // is looked up by name because FillBar returns the fill.
  if (auto* track = water->transform()->Find("Bar")) PinToWindow(*track->sceneObject()->GetComponent<engine::UISprite>(), root, Pin::Top);
  fuel.WaterbarContainer = water;
}

void BuildOutOfFuelScreen(engine::Scene& scene, SceneObject* screen) {
  // Depth -1 keeps the popup behind the title and buttons that the framework already put on the
  // screen.
  Sprite(scene, screen, "Background", "popup", 820, 470, {0, 30, 0}, -1);
  if (SceneObject* title = At(screen, "Title")) {
    if (auto* label = title->GetComponent<engine::UILabel>()) {
      label->SetFontSize(40);
      label->SetDimensions(600, 60);
      title->transform()->SetLocalPosition({0, 220, 0});
    }
  }
  Label(scene, screen, "Body", "Your tank is empty. Refuel to drive on!", {0, 160, 0}, 700, 50, 2, 26);
  // Both buttons come from the framework and either may be null, so each is wired to the refuel
  // screen separately below.
  engine::UISprite* single = PlaceButton(screen, "Refuel", {-190, -40, 0}, 300, "Refuel");
  engine::UISprite* doubled = PlaceButton(screen, "AdsButton", {190, -40, 0}, 300, "Double Fuel!");
  Label(scene, screen, "Offer", "[FFEE00]Watch an ad for twice the fuel[-]", {190, 40, 0}, 380, 40, 2, 20);
  auto* refuel = screen->AddComponent<RefuelScreen>();
  if (single) {
    refuel->btn_single = single;
    // The collider is the one already on the framework's button; PlaceButton adds none.
    refuel->col_single = single->GetComponent<engine::BoxCollider2D>();
  }
  if (doubled) {
    refuel->btn_double = doubled;
    refuel->col_double = doubled->GetComponent<engine::BoxCollider2D>();
    // Swells the button from 300 to 324 units wide and back, 0.35 seconds each way. It is a scale
    // tween although the field it goes into is named for alpha, and it starts disabled, so the
    // button rests until the tween is enabled.
    auto* pulse = doubled->sceneObject()->AddComponent<engine::TweenScale>();
    pulse->from = {1, 1, 1};
    pulse->to = {1.08f, 1.08f, 1};
    pulse->duration = 0.35f;
    pulse->style = engine::UITweener::Style::PingPong;
    pulse->SetEnabled(false);
    refuel->alphaTweenie = pulse;
  }
  // The offer's time runs out along a bar under the double button.
  engine::UISprite* track = Sprite(scene, screen, "OfferTimer", "white", 300, 14, {190, -100, 0}, 3);
  track->SetColor(kTrack);
  engine::UISprite* left = Sprite(scene, track->sceneObject(), "Fill", "white", 300, 14, {}, 4);
  left->SetColor(kYellow);
  auto* bar = track->sceneObject()->AddComponent<engine::UIProgressBar>();
  // Here a progress bar component drives the fill, so it is built by hand rather than with
  // FillBar, which would anchor it to the track.
  bar->foregroundWidget = left;
  refuel->progressBar = bar;
}

// The older button on the out-of-water screen: it waits five seconds, then refills.
void BuildRefillButton(engine::Scene& scene, SceneObject* screen) {
  SceneObject* button = At(screen, "RefillWater");
  // The button is optional; without it the screen gets neither the component nor the meter.
  if (!button) return;
  auto* refill = button->AddComponent<RefuelingButton>();
  refill->SelectedType = RefuelingButton::Type::Water;
  refill->FuelingLabel = button->GetComponentInChildren<engine::UILabel>(true);
  refill->FuelingSprite = Sprite(scene, button, "Icon", "CarHazard_2", 40, 40, {-100, 0, 0}, 7);
  // The meter hangs on the screen rather than on the button, so its position is measured from the
  // screen's middle.
  refill->RefuelMeter = FillBar(scene, screen, "RefillMeter", {0, 50, 0}, 260, 12, {0.3f, 0.6f, 1, 1}, 3);
}

// --- Garage -----------------------------------------------------------------------------------
engine::UILabel* CardRow(engine::Scene& scene, SceneObject* card, const char* name, const char* caption, float y,
                         engine::Ref<engine::UIWidget>* bar) {
  // `name` is the stem of the object names: "TopSpeed" gives "TopSpeedCaption", "TopSpeedValue"
  // and "TopSpeedBar". Caption and value stand side by side, from -160 to 0 and from 10 to 170.
  Label(scene, card, std::string(name) + "Caption", caption, {-80, y, 0}, 160, 30, 3, 20);
  engine::UILabel* value = Label(scene, card, std::string(name) + "Value", "", {90, y, 0}, 160, 30, 3, 22);
  // A null `bar` makes a row of text only. Otherwise the fill is stored through the pointer, 26
  // units below the text: the row at 140 has its bar at 114, clear of the next row, whose text
  // begins at 85.
  if (bar) *bar = FillBar(scene, card, std::string(name) + "Bar", {0, y - 26, 0}, 300, 10, kYellow, 3);
  return value;
}

void BuildCard(engine::Scene& scene, SceneObject* screen, BikeSelect& select) {
  SceneObject* card = Child(scene, screen, "VehicleCard", {440, 10, 0});
  Sprite(scene, card, "Background", "panel", 360, 380, {}, 1);
  // A reference, so the assignments below fill the selection inside the component and not a copy.
  BikeSelection& s = select.singleSelection;
  s.TopSpeedValue = CardRow(scene, card, "TopSpeed", "Top speed", 140, &s.TopSpeedInnerBar);
  s.WaterCapacityValue = CardRow(scene, card, "Water", "Water", 70, &s.WaterCapacityInnerBar);
  s.MileageValue = CardRow(scene, card, "Mileage", "Mileage", 0, nullptr);
  SceneObject* overlay = Child(scene, card, "UnlockOverlay", {0, -100, 0});
  s.UnlockOverlay = overlay;
  // The ready text and the price share one spot and would overlap if both were shown with text.
  // The price starts empty.
  s.playLabel = Label(scene, overlay, "Play", "[33FF33][b]Ready to ride![/b][-]", {0, 0, 0}, 320, 40, 4, 26);
  s.priceLabel = Label(scene, overlay, "Price", "", {0, 0, 0}, 320, 70, 4, 26);
  SceneObject* locked = Child(scene, overlay, "Locked", {0, 60, 0});
  Sprite(scene, locked, "LockIcon", "warning", 36, 36, {-110, 0, 0}, 4)->SetColor({1, 0.3f, 0.25f, 1});
  Label(scene, locked, "LockText", "[FF5040]Locked[-]", {10, 0, 0}, 200, 36, 4, 24);
  s.lockContainer_AllVehicles = locked;
  // An empty, inactive object: the field gets a valid target, but switching it on draws nothing.
  SceneObject* cars = Child(scene, overlay, "CarsLocked", {0, 60, 0});
  cars->SetActive(false);
  s.lockContainer_Cars = cars;
}

void BuildGarageScreen(engine::Scene& scene, SceneObject* screen, GarageManager& garage) {
  engine::Transform& root = UiRootOf(screen->transform());
  // Each part keeps to its edge of the window, so a tall window shows the vehicle between them.
  auto pin = [&](engine::UIWidget* widget, Pin edge) {
    // Accepts null because PlaceButton returns null for a button it can't find.
    if (widget) PinToWindow(*widget, root, edge);
  };
  auto* select = screen->AddComponent<BikeSelect>();
  select->MilesDrivenLabel = Label(scene, screen, "Totals", "", {-400, 280, 0}, 420, 110, 3, 20);
  pin(select->MilesDrivenLabel.get(), Pin::TopLeft);
  BuildCard(scene, screen, *select);

  // The vehicle selector across the top, the wing selector at the bottom left.
  pin(Sprite(scene, screen, "SelectorBackground", "panel", 520, 100, {0, 290, 0}, -1), Pin::Top);
  garage.carTitle = Label(scene, screen, "VehicleTitle", "", {0, 310, 0}, 320, 40, 3, 26);
  garage.carDescription = Label(scene, screen, "VehicleName", "", {0, 270, 0}, 320, 36, 3, 22);
  pin(garage.carTitle.get(), Pin::Top);
  pin(garage.carDescription.get(), Pin::Top);
  pin(PlaceButton(screen, "PreviousBike", {-210, 290, 0}, 90, "<"), Pin::Top);
  pin(PlaceButton(screen, "NextBike", {210, 290, 0}, 90, ">"), Pin::Top);
  pin(PlaceButton(screen, "SelectBike", {0, -290, 0}, 260, "Ride!"), Pin::Bottom);

  // The same arrangement at the lower left: the panel runs from -630 to -210, the buttons from
  // -625 to -535 and from -305 to -215, and the 220-wide texts lie between them from -530 to -310.
  pin(Sprite(scene, screen, "WingBackground", "panel", 420, 100, {-420, -260, 0}, -1), Pin::BottomLeft);
  garage.wingTitle = Label(scene, screen, "WingTitle", "", {-420, -240, 0}, 220, 36, 3, 24);
  garage.wingDescription = Label(scene, screen, "WingName", "", {-420, -278, 0}, 220, 32, 3, 20);
  pin(garage.wingTitle.get(), Pin::BottomLeft);
  pin(garage.wingDescription.get(), Pin::BottomLeft);
  // ActionButton returns the button component; the pin needs the sprite on the same object. Unlike
  // the vehicle arrows, which the framework made, the wing arrows are created here, and the
  // previous one joins the navigation list before the next one.
  pin(ActionButton(scene, screen, "PreviousWing", "<", {-580, -260, 0}, B::PreviousWing)->GetComponent<engine::UISprite>(),
      Pin::BottomLeft);
  pin(ActionButton(scene, screen, "NextWing", ">", {-260, -260, 0}, B::NextWing)->GetComponent<engine::UISprite>(),
      Pin::BottomLeft);
}

// The garage button shows the vehicle driven, or the wings while flying.
void BuildVehicleIcons(engine::Scene& scene, SceneObject* ingame) {
  SceneObject* button = At(ingame, "VehicleHUD/BikeSelectButton");
  // The HUD may have no garage button; then there is nothing to label.
  if (!button) return;
  auto* icons = button->AddComponent<IconSwitcher>();
  icons->isForCarSelect = true;
  // Small, under the button's own caption and inside its face.
  auto icon = [&](const char* name, const char* text) {
    // All three texts lie on the same spot and start inactive, so no two overlap before the
    // switcher picks one.
    SceneObject* o = Label(scene, button, name, text, {0, -19, 0}, 110, 20, 7, 15)->sceneObject();
    o->SetActive(false);
    return o;
  };
  icons->iconCar = icon("IconCar", "Car");
  icons->icon_Bike = icon("IconBike", "Bike");
  icons->iconFlying = icon("IconFlying", "Wings");
}

}  // namespace

// Call it once per scene build, after the framework's screens and the fuel and garage managers
// exist: it finds them by name or type and extends them. It doesn't look for its own earlier
// results, so a second call would add a second set of widgets and components.
void BuildEconomy(engine::Scene& scene) {
  auto* game = scene.FindObjectOfType<GameManager>(true);
  SceneObject* ui = scene.Find("UI Root");
  if (!game || !ui) {
    engine::Log::Warning(kTag, "no game manager or UI root; cash, fuel and the garage not built");
    return;
  }
  // Each screen is looked up on its own and may be null; only the parts that belong to a missing
  // screen are left out.
  SceneObject* ingame = At(ui, "Ingame");
  SceneObject* garageScreen = At(ui, "BikeSelect");
  SceneObject* outOfFuel = At(ui, "OutOfFuel");
  if (ingame) BuildCash(scene, *game, ingame);
  // The bars need both the manager that drives them and the HUD that shows them.
  if (auto* fuel = scene.FindObjectOfType<FuelManager>(true); fuel && ingame) BuildFuelBars(scene, *fuel, ingame);
  if (outOfFuel) BuildOutOfFuelScreen(scene, outOfFuel);
  if (SceneObject* water = At(ui, "OutOfWater")) BuildRefillButton(scene, water);
  if (SceneObject* pause = At(ui, "Pause")) {
    Label(scene, pause, "MilesDriven", "", {0, 195, 0}, 600, 60, 3, 20)->sceneObject()->AddComponent<DisplayMilesDriven>();
    // The garage within reach of keys and controllers too, beside the pause menu's buttons.
    ActionButton(scene, pause, "GarageButton", "Garage", {300, 30, 0}, B::ShowBikeSelect, 200, 20);
  }
  if (ingame) BuildVehicleIcons(scene, ingame);
  auto* garage = scene.FindObjectOfType<GarageManager>(true);
  // Checked late, so a scene without a garage manager still gets its cash, fuel and pause parts.
  if (!garage) {
    engine::Log::Warning(kTag, "no garage manager; the garage not built");
    return;
  }
  // The set in the world doesn't depend on the garage screen and is built even when that screen is
  // absent.
  BuildGarageSet(scene, *garage);
  if (garageScreen) BuildGarageScreen(scene, garageScreen, *garage);
}

}  // namespace content
