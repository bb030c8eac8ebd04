#include "game/content/ControlsContent.h"

#include <string>
#include <utility>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/KeyCode.h"
#include "engine/ui/BoxCollider2D.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "game/content/FrameworkContent.h"
#include "game/content/WindowLayout.h"
#include "game/controls/Joystick_NGUI.h"
#include "game/controls/VehicleAccelButtonHandler.h"
#include "game/framework/GameManager.h"

namespace content {
namespace {

using engine::KeyCode;
using engine::SceneObject;
using Row = InputManager::ButtonMapping;
using Type = InputManager::InputType;

// Pad layout as the desktop backend reports every controller: buttons 0 bottom, 1 right,
// 2 left, 3 top, 4 back, 6 start, 9 and 10 the bumpers, 11-14 d-pad up, down, left, right;
// axes 0/1 left stick, 2/3 right stick, 4/5 left and right trigger. The backend's controller
// layer already gives every family this one layout, so the pad columns agree; the families
// differ in the names the prompts show. The Default column (unknown pads and keyboards
// reported as controllers) also takes the keyboard key the hints name ("BTN_TOP or C").
Row ButtonRow(const std::string& name, std::vector<KeyCode> keyboard, int pad) {
  Row r;
  r.RefName = name;
  r.KeyboardInputType = r.XboxInputType = r.SonyInputType = r.Sony_DS3InputType = r.AmazonInputType =
      r.DefaultInputType = Type::Key;
  r.KeyboardKeyName = keyboard;
  std::vector<KeyCode> button = {engine::JoystickButton(0, pad)};
  r.XboxKeyName = r.SonyKeyName = r.Sony_DS3KeyName = r.AmazonKeyName = button;
  r.DefaultKeyName = button;
  r.DefaultKeyName.insert(r.DefaultKeyName.end(), keyboard.begin(), keyboard.end());
  return r;
}

Row AxisRow(const std::string& name, int axis) {
  Row r;
  r.RefName = name;
  r.KeyboardInputType = Type::Key;
  std::vector<std::string> axes = {ControllerAxisName(axis)};
  r.XboxInputType = r.SonyInputType = r.Sony_DS3InputType = r.AmazonInputType = r.DefaultInputType = Type::Axis;
  r.XboxAxisName = r.SonyAxisName = r.Sony_DS3AxisName = r.AmazonAxisName = r.DefaultAxisName = axes;
  return r;
}

SceneObject* Child(engine::Scene& scene, SceneObject* parent, const std::string& name, engine::Vector3 at) {
  SceneObject* o = scene.CreateObject(name, parent ? parent->transform() : nullptr);
  o->transform()->SetLocalPosition(at);
  return o;
}

engine::UISprite* Sprite(SceneObject* o, const std::string& art, int size) {
  auto* sprite = o->AddComponent<engine::UISprite>();
  sprite->SetSpriteName(art);
  sprite->SetDimensions(size, size);
  return sprite;
}

// A caption inside a touch control, white on its dark disc.
void Caption(engine::Scene& scene, SceneObject* control, const char* text, float y, int depth) {
  SceneObject* o = Child(scene, control, "Label", {0, y, 0});
  auto* label = o->AddComponent<engine::UILabel>();
  label->SetText(text);
  label->SetFontSize(18);
  label->SetDimensions(110, 24);
  label->SetDepth(depth);
}

// The look of the touch controls: a dark see-through disc, so the world shows through, with a
// white icon and caption on it.
const engine::Color kDisc{0.05f, 0.07f, 0.1f, 0.45f};

struct PressLook {
  const char* icon;
  const char* caption;
};

// A control's hit area: a bare widget of its size that the collider follows. The see-through
// disc is a child, so its alpha does not fade the icon and caption as a parent's alpha would.
engine::UIWidget* HitArea(engine::Scene& scene, SceneObject* o, const char* disc, int size) {
  auto* area = o->AddComponent<engine::UIWidget>();
  area->SetDimensions(size, size);
  o->AddComponent<engine::BoxCollider2D>();
  Sprite(Child(scene, o, "Disc", {}), disc, size)->SetColor(kDisc);
  return area;
}

// A round touch button: the disc takes the press, the icon and caption say what it does.
void PressButton(engine::Scene& scene, SceneObject* parent, const std::string& name, VehicleAccelButtonHandler::Type type,
                 engine::Vector3 at, PressLook look, Pin pin) {
  SceneObject* o = Child(scene, parent, name, at);
  engine::UIWidget* area = HitArea(scene, o, "touch_circle", 140);
  o->AddComponent<VehicleAccelButtonHandler>()->ButtonType = type;
  SceneObject* icon = Child(scene, o, "Icon", {0, 16, 0});
  Sprite(icon, look.icon, 60)->SetDepth(1);
  Caption(scene, o, look.caption, -38, 1);
  PinToWindow(*area, UiRootOf(parent), pin);
}

}  // namespace

std::vector<InputManager::ButtonMapping> ControllerButtonMap() {
  return {
      ButtonRow("btn_select", {KeyCode::Escape}, 4),
      ButtonRow("btn_start", {KeyCode::Return}, 6),
      ButtonRow("btn_top", {KeyCode::C}, 3),
      ButtonRow("btn_right", {KeyCode::Q}, 1),
      ButtonRow("btn_bottom", {}, 0),
      ButtonRow("btn_left", {}, 2),
      ButtonRow("left_bumper", {KeyCode::LeftShift}, 9),
      ButtonRow("btn_flight", {KeyCode::F}, 7),  // the left stick's press
      ButtonRow("right_bumper", {}, 10),
      ButtonRow("dpad_up", {}, 11),
      ButtonRow("dpad_down", {}, 12),
      ButtonRow("dpad_left", {}, 13),
      ButtonRow("dpad_right", {}, 14),
      AxisRow("left_trigger", 4),
      AxisRow("right_trigger", 5),
      AxisRow("left_analog_horizontal", 0),
      AxisRow("left_analog_vertical", 1),
      AxisRow("right_analog_horizontal", 2),
      AxisRow("right_analog_vertical", 3),
  };
}

void BuildTouchControls(engine::Scene& scene, GameManager& game) {
  using T = VehicleAccelButtonHandler::Type;
  SceneObject* buttons = game.ButtonControlsContainer.get();
  SceneObject* tilt = game.TiltControlsContainer.get();
  // Joystick method: the stick steers and drives; tilt method: tilt steers, pedals drive.
  if (buttons) {
    SceneObject* area = Child(scene, buttons, "Joystick", {-460, -190, 0});
    engine::UIWidget* base = HitArea(scene, area, "joystick_base", 260);
    SceneObject* knob = Child(scene, area, "Knob", {});
    Sprite(knob, "joystick_knob", 100)->SetDepth(2);
    // Below the knob's reach (50 from the middle, 50 its radius).
    Caption(scene, area, "Drive", -112, 1);
    area->AddComponent<Joystick_NGUI>()->JoystickObject = knob;
    PinToWindow(*base, UiRootOf(buttons), Pin::BottomLeft);
    PressButton(scene, buttons, "Handbrake", T::Handbrake, {540, -200, 0}, {"touch_handbrake", "Handbrake"}, Pin::BottomRight);
  }
  if (tilt) {
    PressButton(scene, tilt, "Accelerator", T::Accelerator, {540, -200, 0}, {"touch_arrow_up", "Gas"}, Pin::BottomRight);
    PressButton(scene, tilt, "Break", T::Break, {380, -200, 0}, {"touch_arrow_down", "Brake"}, Pin::BottomRight);
    PressButton(scene, tilt, "Handbrake", T::Handbrake, {380, -40, 0}, {"touch_handbrake", "Handbrake"}, Pin::BottomRight);
  }
  // Lean buttons serve both methods; they sit beside the containers.
  SceneObject* container = buttons ? buttons : tilt;
  engine::Transform* touch = container ? container->transform()->parent() : nullptr;
  if (touch) {
    PressButton(scene, touch->sceneObject(), "LeanForward", T::LeanForward, {-560, 220, 0}, {"touch_arrow_up", "Lean fwd"},
                Pin::TopLeft);
    PressButton(scene, touch->sceneObject(), "LeanBackward", T::LeanBackward, {-560, 70, 0}, {"touch_arrow_down", "Lean back"},
                Pin::TopLeft);
  }
}

}  // namespace content
