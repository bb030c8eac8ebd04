/*
 * Builds what a vehicle needs to fly and what teaches the player to use it. AddWingSets works on a
 * vehicle template: it adds a flight handler with its sounds, hangs one wing set per style on the
 * mount and registers them with the handler, then adds the ground guide. BuildFlight works on the
 * finished in-game screen: it adds the tutorial panels, the arrows to existing buttons and the
 * flight key. The style table ties both together, as its order gives the sets' indices and the
 * names the garage receives.
 */
#include "game/content/WingsContent.h"

#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSynth.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/InputDevices.h"
#include "engine/input/KeyCode.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "game/content/WindowLayout.h"
#include "game/controls/InputManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/screens/ButtonHandler.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/jobs/GarageManager.h"
#include "game/vehicles/FlightHandler.h"
#include "game/vehicles/FlightMonitor.h"
#include "game/vehicles/GroundCaster.h"
#include "game/vehicles/WingStateHandler.h"
#include "game/vehicles/physics/VehicleController.h"

namespace content {

// The flight key: F on a keyboard, the left stick's press on a controller. It presses the
// HUD's flight button, so the key does exactly what a tap does, tutorials included. The button
// shows only while the vehicle has wings to unfold.
class FlightKeys : public engine::Behaviour {
  ENGINE_COMPONENT(FlightKeys)

 public:
  engine::Ref<engine::Behaviour> flightButton;  ///< the HUD button's ButtonHandler

  FlightKeys() = default;

 protected:
  // Runs in two parts: first the button's visibility follows the presence of a wing handler, then
  // the key is read. A press counts once, on the frame in which the key goes down.
  void Update() override {
    if (engine::Behaviour* button = flightButton.get()) {
      const bool winged = WingStateHandler::Instance != nullptr;
      if (button->sceneObject()->activeSelf() != winged) button->sceneObject()->SetActive(winged);
    }
    InputManager* input = InputManager::Instance.get();
    // Without an input manager the controller drops out, but F still works.
    const bool down = (input && input->GetControllerInputValue("btn_flight") > 0) || engine::Input::GetKey(engine::KeyCode::F);
    const bool pressed = down && !m_wasDown;
    // Stored before the returns below, so a key pressed while another screen is on top is used up
    // there. Holding it until that screen closes does not trigger the flight.
    m_wasDown = down;
    if (!pressed) return;
    const ScreenManager* screens = ScreenManager::self.get();
    const GameManager* game = GameManager::Instance.get();
    // A missing screen manager blocks the key, whereas a missing game manager does not: the
    // vehicle mode is tested only when there is one to ask.
    if (!screens || !screens->IsScreenTopmost(ScreenManager::ScreenType::Ingame) || (game && !game->IsInVehicleMode)) return;
    if (auto* button = dynamic_cast<ButtonHandler*>(flightButton.get())) button->OnControllerSelect();
  }

 private:
  bool m_wasDown = false;
};

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vector3;

// --- Wing sets ----------------------------------------------------------------------------------

struct WingStyle {
  const char* name;
  // Lengths are for a car; BuildSide multiplies them by the set's scale, so the Glider's 2.3 m
  // becomes 1.84 m on a motorbike.
  float innerLength;  // m, per side
  float outerLength;  // m; 0: no outer panel
  float chord;        // m
  float finHeight;    // m
  // The flap colour also paints the stripe, the outer panel's tip and the fin.
  Color panel, flap;
};

// The order matters: the first style is the set left active after building, and WingSetNames lists
// the names in the same order as the handler's available wings. Insert or move a style and those
// indices shift.
const std::vector<WingStyle>& Styles() {
  static const std::vector<WingStyle> styles = {
      {"Glider", 2.3f, 0.0f, 0.85f, 0.5f, {0.92f, 0.93f, 0.95f, 1}, {0.2f, 0.45f, 0.9f, 1}},
      {"Delta", 1.4f, 1.0f, 1.1f, 0.7f, {0.25f, 0.27f, 0.3f, 1}, {1.0f, 0.55f, 0.1f, 1}},
      {"Jet", 1.2f, 0.8f, 0.7f, 0.45f, {0.85f, 0.12f, 0.1f, 1}, {0.95f, 0.95f, 0.95f, 1}},
  };
  return styles;
}

// What one template's build shares.
struct Build {
  engine::Scene& scene;
  // One cube and one cylinder serve all the slabs of a build; a part gets its size from its
  // transform, so the shared meshes must not be edited in place.
  std::shared_ptr<engine::Mesh> cube = engine::Mesh::CreatePrimitive(engine::PrimitiveType::Cube);
  std::shared_ptr<engine::Mesh> cylinder = engine::Mesh::CreatePrimitive(engine::PrimitiveType::Cylinder);
};

SceneObject* Child(Build& b, SceneObject* parent, const std::string& name, Vector3 at = {}) {
  SceneObject* o = b.scene.CreateObject(name, parent->transform());
  o->transform()->SetLocalPosition(at);
  return o;
}

std::shared_ptr<engine::Material> Paint(const std::string& name, const Color& color) {
  auto m = std::make_shared<engine::Material>();
  m->name = name;
  m->color = color;
  // Colours with alpha below 1, such as the trails' 0.7, are moved to a separate render queue;
  // opaque ones keep the material's default.
  if (color.a < 1) m->renderQueue = 3000;
  return m;
}

// A coloured box: the art of a part, offset from the part's pivot so that scaling the part
// grows it outward from the pivot.
SceneObject* Slab(Build& b, SceneObject* part, const std::string& name, Vector3 centre, Vector3 size, const Color& color,
                  bool round = false) {
  SceneObject* o = Child(b, part, name, centre);
  o->transform()->SetLocalScale(round ? Vector3(size.x, size.y * 0.5f, size.z) : size);
  // Lays the cylinder's axis from y along z, so for a round part size.y is the length front to
  // back.
  if (round) o->transform()->SetLocalEulerAngles({90, 0, 0});
  o->AddComponent<engine::MeshFilter>()->sharedMesh = round ? b.cylinder : b.cube;
  o->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(Paint(name, color));
  return o;
}

// A cone of particles backwards from `at`: `rate` per second, or per metre moved with `perMetre`.
engine::ParticleSystem* Trail(Build& b, SceneObject* parent, const std::string& name, Vector3 at, const Color& color,
                              float rate, float size, bool perMetre = false) {
  SceneObject* o = Child(b, parent, name, at);
  o->transform()->SetLocalEulerAngles({0, 180, 0});  // the cone points backwards
  auto* p = o->AddComponent<engine::ParticleSystem>();
  p->main.startLifetime = 0.28f;
  p->main.startSpeed = 1;
  p->main.startSize = size;
  p->main.startColor = color;
  // In world space the particles stay where they were emitted while the vehicle moves on, which
  // draws the streak out behind it.
  p->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
  // At 80 per second and 0.28 s of life a jet has about 22 particles alive. A wing-tip trail at 50
  // m/s covers 14 m in that time, about 84 particles at 6 per metre, so both stay below the cap.
  p->main.maxParticles = 200;
  p->emission.rateOverTime = perMetre ? 0 : rate;
  p->emission.rateOverDistance = perMetre ? rate : 0;
  // Built with emission off, so a trail lays nothing until it is switched on; BuildSide reverses
  // this for the jets.
  p->emission.enabled = false;
  p->shape.angle = 4;
  p->shape.radius = 0.03f;
  p->material = Paint(name, color);
  return p;
}

// One side of a set: the inner panel with its outer panel and trail, the flap, the fin and the
// jet. `side` is +1 right, -1 left; the left side is built mirrored, so flipLeft stays off.
struct Side {
  SceneObject* root = nullptr;
  SceneObject* inner = nullptr;
  // Stays null for a style with an outer length of 0, so test it before use.
  SceneObject* outer = nullptr;
  SceneObject* flap = nullptr;
  SceneObject* fin = nullptr;
  engine::ParticleSystem* trail = nullptr;
  engine::ParticleSystem* jet = nullptr;
};

// Wing-tip trails are laid by distance: a streak behind a moving vehicle, none at a standstill.
constexpr float kTrailPerMetre = 6;
// The panels rise a little toward their tips, as wings do; it also shows their faces to a
// camera level with them.
constexpr float kDihedral = 5;  // degrees

// Builds everything relative to the side's root. Multiplying x by `side` mirrors the left half,
// while y and z are the same on both. `halfWidth` is the distance from the vehicle's middle to the
// panel's pivot and is not multiplied by `scale`.
Side BuildSide(Build& b, SceneObject* set, const WingStyle& style, float side, float halfWidth, float scale) {
  Side s;
  const char* tag = side > 0 ? "Right" : "Left";
  s.root = Child(b, set, std::string(tag) + "Wing");
  // The sign differs per side because a turn about z that lifts the right tip would lower the left
  // one.
  s.root->transform()->SetLocalEulerAngles({0, 0, side * kDihedral});
  const float inner = style.innerLength * scale, outer = style.outerLength * scale, chord = style.chord * scale;
  // The pivot line is the panel's trailing edge, where the flap hinges.
  s.inner = Child(b, s.root, "FoldingWing" + std::string(tag), {side * halfWidth, 0, -0.2f});
  // For the Glider on a car the centre lies 1.15 m out and 0.425 m ahead, so the panel covers 0 to
  // 2.3 m outward and 0 to 0.85 m forward of its pivot.
  Slab(b, s.inner, "Panel", {side * inner * 0.5f, 0, chord * 0.5f}, {inner, 0.05f, chord}, style.panel);
  // The panel's top is at 0.025 m and the stripe spans 0.025 to 0.035 m, so it lies on the surface
  // instead of vanishing inside.
  Slab(b, s.inner, "Stripe", {side * inner * 0.55f, 0.03f, chord * 0.7f}, {inner * 0.6f, 0.01f, chord * 0.15f}, style.flap);
  Vector3 tip{side * inner, 0, chord * 0.5f};
  if (outer > 0) {
    // A child of the inner panel with its pivot at that panel's end: folding the inner panel
    // carries the outer one along, and the outer one can still turn by itself.
    s.outer = Child(b, s.inner, "FoldingWing" + std::string(tag) + "2", {side * inner, 0, 0});
    Slab(b, s.outer, "OuterPanel", {side * outer * 0.5f, 0, chord * 0.35f}, {outer, 0.04f, chord * 0.7f}, style.panel);
    Slab(b, s.outer, "Tip", {side * outer, 0.04f, chord * 0.35f}, {0.04f, 0.12f, chord * 0.7f}, style.flap);
    s.trail = Trail(b, s.outer, "TrailParticles", {side * outer, 0, 0}, {1, 1, 1, 0.7f}, kTrailPerMetre, 0.14f, true);
  } else {
    // Taking half the chord off the tip brings z back to 0, the trailing edge, so the streak
    // starts at the rear corner.
    s.trail = Trail(b, s.inner, "TrailParticles", tip - Vector3(0, 0, chord * 0.5f), {1, 1, 1, 0.7f}, kTrailPerMetre, 0.14f, true);
  }
  // Shares the inner panel's pivot position but hangs from the side's root, so the flap can move
  // without the panel and does not inherit its folding.
  s.flap = Child(b, s.root, "Flap" + std::string(tag), {side * halfWidth, 0, -0.2f});
  Slab(b, s.flap, "FlapPanel", {side * inner * 0.5f, 0, -chord * 0.15f}, {inner * 0.9f, 0.04f, chord * 0.3f}, style.flap);
  s.fin = Child(b, s.root, "Fin" + std::string(tag), {side * halfWidth * 0.8f, 0.05f, -0.9f * scale});
  // Raised by half its height, so the fin stands on its pivot and scaling it in y grows it upward.
  Slab(b, s.fin, "FinPanel", {0, style.finHeight * scale * 0.5f, 0}, {0.04f, style.finHeight * scale, 0.5f * scale}, style.flap);
  // The jet: a nozzle under the panel root with its flame.
  SceneObject* nozzle = Child(b, s.root, "Jet" + std::string(tag), {side * (halfWidth + 0.25f * scale), -0.1f, -0.5f * scale});
  Slab(b, nozzle, "Nozzle", {}, {0.18f * scale, 0.5f * scale, 0.18f * scale}, {0.3f, 0.3f, 0.32f, 1}, true);
  // The nozzle reaches 0.25 m behind its centre at full scale, so at 0.3 m the flame starts just
  // outside it.
  s.jet = Trail(b, nozzle, "JetParticles", {0, 0, -0.3f * scale}, {1.0f, 0.6f, 0.15f, 0.9f}, 80, 0.2f);
  // A jet is controlled by playing and stopping the whole system: emission is on, but nothing
  // comes out until something plays it.
  s.jet->main.playOnAwake = false;
  s.jet->emission.enabled = true;
  return s;
}

// Builds both sides, then hands their transforms and particle systems to one WingStateHandler on
// the set's object. The flight handler and the nitro loop are shared by all sets of the vehicle,
// so neither belongs to a single set.
WingStateHandler* BuildSet(Build& b, SceneObject* mount, const WingStyle& style, int index, bool bike,
                           FlightHandler& flight, engine::AudioSource* loop) {
  SceneObject* set = Child(b, mount, "Wings" + std::to_string(index) + "_" + style.name);
  const float halfWidth = bike ? 0.22f : 0.86f;
  const float scale = bike ? 0.8f : 1.0f;
  Side right = BuildSide(b, set, style, 1, halfWidth, scale);
  Side left = BuildSide(b, set, style, -1, halfWidth, scale);
  auto* wings = set->AddComponent<WingStateHandler>();
  wings->IsPlayerWingHandler = true;
  wings->flightHandler = &flight;
  wings->LeftWing = left.root->transform();
  wings->RightWing = right.root->transform();
  wings->foldingWingLeft = left.inner->transform();
  wings->foldingWingRight = right.inner->transform();
  // The second folding wings stay unset for styles without outer panels, such as the Glider.
  if (left.outer) wings->foldingWingLeft2 = left.outer->transform();
  if (right.outer) wings->foldingWingRight2 = right.outer->transform();
  wings->flapLeft = left.flap->transform();
  wings->flapRight = right.flap->transform();
  wings->vertLeft = left.fin->transform();
  wings->vertRight = right.fin->transform();
  wings->newParticle1 = left.trail;
  wings->newParticle2 = right.trail;
  wings->JetEngineParticlesLeft = left.jet;
  wings->JetEngineParticlesRight = right.jet;
  wings->CachedNitroLoop = loop;
  // Folded, each panel lies along the body's side: inward by no more than the body is wide.
  wings->leftWingInsideOffset = wings->rightWingInsideOffset = halfWidth * 0.5f;
  // Half of the body's half width: 0.43 m on a car, 0.11 m on a motorbike.
  wings->leftFlapInsideOffset = wings->rightFlapInsideOffset = halfWidth * 0.5f;
  // Only the chosen set is active; the flight model switches them.
  set->SetActive(index == 0);
  return wings;
}

engine::AudioSource* Source(Build& b, SceneObject* parent, const std::string& name, engine::AudioClipPtr clip) {
  auto* src = Child(b, parent, name)->AddComponent<engine::AudioSource>();
  src->clip = std::move(clip);
  src->loop = true;
  src->playOnAwake = false;
  src->spatialBlend = 1;
  // Together with playOnAwake off this makes a loop that is silent until other code both starts it
  // and raises its volume.
  src->volume = 0;
  return src;
}

// Works on a copy, since the primitive passed in is still used by the slabs. Scaling comes before
// the offset: a cube from -0.5 to 0.5 in y, moved by -0.5, hangs from 0 down to -1.
std::shared_ptr<engine::Mesh> Reshaped(const std::shared_ptr<engine::Mesh>& from, Vector3 scale, Vector3 offset) {
  auto mesh = std::make_shared<engine::Mesh>(*from);
  std::vector<Vector3> v = from->vertices();
  for (Vector3& p : v) p = Vector3(p.x * scale.x, p.y * scale.y, p.z * scale.z) + offset;
  mesh->SetVertices(std::move(v));
  // The copied bounds still describe the old shape, so they must be computed again after the
  // vertices change.
  mesh->RecalculateBounds();
  return mesh;
}

// --- Tutorials ----------------------------------------------------------------------------------

engine::UISprite* Sprite(engine::Scene& scene, engine::Transform* parent, const std::string& name, const std::string& art,
                         int w, int h, Vector3 at, int depth) {
  SceneObject* o = scene.CreateObject(name, parent);
  o->transform()->SetLocalPosition(at);
  auto* s = o->AddComponent<engine::UISprite>();
  s->SetSpriteName(art);
  s->SetDimensions(w, h);
  s->SetDepth(depth);
  return s;
}

SceneObject* Overlay(engine::Scene& scene, engine::Transform* hud, const std::string& name, const std::string& title,
                     const std::string& text) {
  engine::UISprite* panel = Sprite(scene, hud, name, "panel", 640, 170, {0, 90, 0}, 40);
  panel->SetColor({0.05f, 0.07f, 0.12f, 0.85f});
  auto label = [&](const char* n, const std::string& t, float y, int size, int height) {
    auto* l = scene.CreateObject(n, panel->transform())->AddComponent<engine::UILabel>();
    l->transform()->SetLocalPosition({0, y, 0});
    l->SetText(t);
    l->SetFontSize(size);
    l->SetDimensions(600, height);
    l->SetDepth(41);
  };
  // The colour code tints the text up to the closing [-].
  label("Title", "[FFAA11]" + title + "[-]", 50, 30, 40);
  label("Text", text, -20, 22, 90);
  // Hidden only after its labels exist; the flight monitor receives the panel in this state.
  panel->sceneObject()->SetActive(false);
  return panel->sceneObject();
}

// An arrow left of a HUD button of the right-hand column, pointing at it, pinned with the
// button to the window's corner `pin`.
SceneObject* PointerTo(engine::Scene& scene, engine::Transform* hud, engine::Transform* button, const std::string& name, Pin pin) {
  // No button means no arrow, so callers must check the result before they list it.
  if (!button) return nullptr;
  // The button's local position is reused under `hud`, which puts the arrow 100 units to its left
  // as long as the two parents share the same origin.
  const Vector3 at = button->localPosition() + Vector3(-100, 0, 0);
  engine::UISprite* arrow = Sprite(scene, hud, name, "arrow", 48, 48, at, 42);
  arrow->SetColor({1.0f, 0.67f, 0.07f, 1});
  // Must follow the placement, because PinToWindow derives its offsets from where the arrow is
  // now.
  PinToWindow(*arrow, UiRootOf(hud), pin);
  arrow->sceneObject()->SetActive(false);
  return arrow->sceneObject();
}

// Searches depth first and returns the first match, so a name used twice gives the one met
// earlier. The root itself is not compared.
engine::Transform* Descendant(engine::Transform* root, const std::string& name) {
  if (!root) return nullptr;
  for (int i = 0; i < root->childCount(); ++i) {
    engine::Transform* c = root->GetChild(i);
    if (c->sceneObject()->name() == name) return c;
    if (engine::Transform* found = Descendant(c, name)) return found;
  }
  return nullptr;
}

}  // namespace

const std::vector<std::string>& WingSetNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const WingStyle& s : Styles()) n.emplace_back(s.name);
    return n;
  }();
  return names;
}

// Compares whole names exactly, including case; a renamed template loses its wings until this list
// is changed too.
bool HasWings(const std::string& vehicleName) {
  return vehicleName == "Hatchback" || vehicleName == "City Scooter" || vehicleName == "Sport Bike" ||
         vehicleName == "Roadster";
}

void AddWingSets(engine::Scene& scene, SceneObject* root, SceneObject* mount, const std::string& vehicleName, bool bike) {
  // Makes the call harmless for wingless vehicles and for templates without a mount: nothing is
  // added at all.
  if (!root || !mount || !HasWings(vehicleName)) return;
  Build b{scene};
  SceneObject* flightObject = Child(b, root, "Flight");
  auto* flight = flightObject->AddComponent<FlightHandler>();
  flight->WindSource = Source(b, flightObject, "Wind", engine::AudioSynth::Noise("Wind", 2.0f, 0.35f, 7));
  flight->NitroLoop = Source(b, flightObject, "NitroLoop", engine::AudioSynth::Tone("NitroLoop", 110, 1.0f, engine::Waveform::Sawtooth, 0.3f));
  // The running index names each set and decides which is active: 0 for the Glider, then 1 and 2
  // for the inactive ones.
  int index = 0;
  for (const WingStyle& style : Styles())
    flight->availableWings.emplace_back(BuildSet(b, mount, style, index++, bike, *flight, flight->NitroLoop.get()));

  auto* caster = root->AddComponent<GroundCaster>();
  // A thin column from the wheel down, and a flat disc where it meets the ground.
  caster->lineMesh = Reshaped(b.cube, {0.06f, 1, 0.06f}, {0, -0.5f, 0});
  caster->bottomMesh = Reshaped(b.cylinder, {0.7f, 0.02f, 0.7f}, {});
  caster->casterMaterial = Paint("GroundGuide", {1.0f, 0.67f, 0.07f, 0.8f});
}

// Call after the in-game screen, its buttons and the garage manager are built, since they are
// looked up here rather than created. Without the screen nothing is made; without a button only
// its arrow and source entry are left out.
void BuildFlight(engine::Scene& scene) {
  SceneObject* ui = scene.Find("UI Root");
  engine::Transform* ingame = ui ? ui->transform()->Find("Ingame") : nullptr;
  if (!ingame) {
    engine::Log::Warning("content", "no in-game screen; the flight tutorials are not built");
    return;
  }
  // The search includes inactive objects, so a garage that is switched off at this point still
  // gets the names.
  if (auto* garage = scene.FindObjectOfType<GarageManager>(true)) garage->wingNames = WingSetNames();

  SceneObject* root = scene.CreateObject("FlightTutorials", ingame);
  auto* monitor = root->AddComponent<FlightMonitor>();
  engine::Transform* hud = root->transform();
  monitor->tutorial1Widgets = {Overlay(scene, hud, "TakeOffTutorial", "Take off!",
                                       "Tap [FFAA11]Fly[-] (or press F) to unfold the wings\nand take to the air: +25 cash.")};
  monitor->tutorial2Widgets = {Overlay(scene, hud, "AirBrakeTutorial", "Air brake",
                                       "Hold [FFAA11]Handbrake[-] (Space) in the air to slow down;\nlines show where each wheel will land.")};
  monitor->tutorial3Widgets = {Overlay(scene, hud, "NewVehicleTutorial", "A new vehicle is available!",
                                       "Tap [FFAA11]Garage[-] to take a look.")};

  engine::Transform* flightButton = Descendant(ingame, "FlightButton");
  engine::Transform* garageButton = Descendant(ingame, "BikeSelectButton");
  // The pin should match the corner its button is pinned to; otherwise arrow and button drift
  // apart when the window changes shape.
  if (SceneObject* arrow = PointerTo(scene, hud, flightButton, "FlyPointer", Pin::BottomRight)) {
    monitor->tutorial1Conditional = {arrow};
    monitor->tutorial1Sources = {flightButton->sceneObject()};
  }
  if (SceneObject* arrow = PointerTo(scene, hud, garageButton, "GaragePointer", Pin::TopRight)) {
    monitor->tutorial3Conditional = {arrow};
    monitor->tutorial3Sources = {garageButton->sceneObject()};
  }

  // Sits on the tutorials' root and not on the button: an inactive object gets no updates, so from
  // there the keys could not show the button again once they had hidden it.
  auto* keys = root->AddComponent<FlightKeys>();
  if (flightButton) keys->flightButton = flightButton->sceneObject()->GetComponent<ButtonHandler>();
}

}  // namespace content
