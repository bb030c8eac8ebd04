/*
 * Turns a table of vehicle definitions into ready-made templates and gives the vehicle manager its
 * roster and HUD readouts. Each definition passes through one build function, which adds the
 * physics and control components, then the wheels, the visible body, the mount points, the
 * collision shell and last the effects that look those parts up. A kit carries the scene and the
 * shared meshes, clips and mixer through that chain. The order matters, since later steps fetch
 * components and children that earlier ones made. The scene-wide entry point builds the roster,
 * then the HUD, then the flight content, and does nothing without a vehicle manager.
 */
#include "game/content/Vehicles.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/AnimationCurve.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "game/content/Sounds.h"
#include "game/content/VehicleEffectsContent.h"
#include "game/content/VehicleSounds.h"
#include "game/content/WindowLayout.h"
#include "game/content/WingsContent.h"
#include "game/framework/GameManager.h"
#include "game/framework/feedback/SoundManager.h"
#include "game/vehicles/CarAntiRollBar.h"
#include "game/vehicles/SirenHandler.h"
#include "game/vehicles/SittingPos.h"
#include "game/vehicles/SuspensionLeech.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/WaterCollisionHandler.h"
#include "game/vehicles/WheelMimic.h"
#include "game/vehicles/physics/VehicleAudio.h"
#include "game/vehicles/physics/VehicleController.h"
#include "game/vehicles/physics/VehicleDamage.h"
#include "game/vehicles/physics/VehicleStandardInput.h"
#include "game/vehicles/physics/VehicleTireEffects.h"

namespace content {
namespace {

using engine::Color;
using engine::PrimitiveType;
using engine::SceneObject;
using engine::Vector3;
using Controller = Tandrel::VehicleController;

// --- Shared looks -------------------------------------------------------------------------------

const Color kTyre{0.08f, 0.08f, 0.09f, 1};
const Color kRim{0.72f, 0.73f, 0.76f, 1};
const Color kCaliperRed{0.75f, 0.12f, 0.1f, 1};
const Color kGlass{0.18f, 0.24f, 0.3f, 1};
const Color kChrome{0.8f, 0.8f, 0.82f, 1};
const Color kDark{0.12f, 0.12f, 0.13f, 1};
const Color kWhite{0.95f, 0.95f, 0.95f, 1};
const Color kHeadlight{1.0f, 0.97f, 0.8f, 1};
const Color kTailLight{0.7f, 0.05f, 0.05f, 1};
const Color kSirenBlue{0.1f, 0.3f, 1.0f, 1};
const Color kSirenRed{1.0f, 0.1f, 0.1f, 1};
const Color kRiderSuit{0.15f, 0.17f, 0.22f, 1};
const Color kSkin{0.85f, 0.66f, 0.52f, 1};

// What one roster build shares between its templates: the primitive meshes, the siren clips
// and the mixer the sirens play through.
struct Assets {
  // Each part points at one of these four meshes and gets its size from its transform's scale, so
  // changing a mesh would change every part that uses it.
  std::shared_ptr<engine::Mesh> cube = engine::Mesh::CreatePrimitive(PrimitiveType::Cube);
  std::shared_ptr<engine::Mesh> cylinder = engine::Mesh::CreatePrimitive(PrimitiveType::Cylinder);
  std::shared_ptr<engine::Mesh> sphere = engine::Mesh::CreatePrimitive(PrimitiveType::Sphere);
  std::shared_ptr<engine::Mesh> capsule = engine::Mesh::CreatePrimitive(PrimitiveType::Capsule);
  engine::AudioClipPtr stinger, wail, yelp;  // made on first use
  // Made together with the Assets, so even a build of a single template synthesises the whole set
  // once.
  std::shared_ptr<const VehicleSoundClips> sounds = MakeVehicleSoundClips();
  engine::AudioMixerPtr mixer;
};

// A build in progress: its scene and the assets its templates share.
struct Kit {
  // Held by reference: the scene must outlive the kit.
  engine::Scene& scene;
  Assets assets;

  explicit Kit(engine::Scene& s) : scene(s) {
    // Without a GameManager the mixer stays unset, and the sources are built with that unset mixer
    // as their group.
    if (const GameManager* game = s.FindObjectOfType<GameManager>(true)) assets.mixer = game->MainAudioMixer;
  }
};

// Positions are in the parent's space. On a vehicle's root that means metres from a point on the
// ground, since AddWheel puts the wheel centres at y = radius.
SceneObject* Child(Kit& kit, SceneObject* parent, const std::string& name, Vector3 at = {}) {
  SceneObject* o = kit.scene.CreateObject(name, parent->transform());
  o->transform()->SetLocalPosition(at);
  return o;
}

// A coloured primitive of `size` (box edges; cylinders are `size.y` long along their y axis and
// `size.x` across) at `at` in the parent's space.
SceneObject* Part(Kit& s, SceneObject* parent, const std::string& name, PrimitiveType type, Vector3 at,
                  Vector3 size, const Color& color, Vector3 euler = {}) {
  // Parts are hung on unscaled objects made by Child, never on another part: the scale set below
  // would stretch anything parented to it.
  SceneObject* o = Child(s, parent, name, at);
  o->transform()->SetLocalEulerAngles(euler);
  const Assets& m = s.assets;
  std::shared_ptr<engine::Mesh> mesh = m.cube;
  Vector3 scale = size;
  if (type == PrimitiveType::Cylinder) {
    mesh = m.cylinder;
    // A tyre 0.2 m wide gets a y scale of 0.1, and 2 * 0.1 gives the 0.2 back.
    scale = Vector3(size.x, size.y * 0.5f, size.z);  // the unit cylinder is 2 long
  } else if (type == PrimitiveType::Sphere) {
    mesh = m.sphere;
  } else if (type == PrimitiveType::Capsule) {
    mesh = m.capsule;
    // Halved like the cylinder: the rider's torso of 0.7 m gets a y scale of 0.35.
    scale = Vector3(size.x, size.y * 0.5f, size.z);
  }
  o->transform()->SetLocalScale(scale);
  o->AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
  // A new material for each part, named after it, so recolouring one part leaves the others alone
  // even where they started from the same constant.
  auto material = std::make_shared<engine::Material>();
  material->name = name;
  material->color = color;
  o->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
  return o;
}

SceneObject* Box(Kit& s, SceneObject* parent, const std::string& name, Vector3 at, Vector3 size,
                 const Color& color, Vector3 euler = {}) {
  return Part(s, parent, name, PrimitiveType::Cube, at, size, color, euler);
}

// A solid box of the shell: what the vehicle collides with.
void Shell(Kit& s, SceneObject* root, const std::string& name, Vector3 centre, Vector3 size) {
  // The object stays at the root's origin and the box is moved by its centre, so the numbers can
  // be compared directly with those of the body parts. The layer is set here as well as on the
  // root. Names must begin with "Shell", which is how FitVehicleEffects tells these boxes apart.
  SceneObject* o = Child(s, root, name);
  o->SetLayer(kPlayerLayer);
  auto* box = o->AddComponent<engine::BoxCollider>();
  box->SetCenter(centre);
  box->SetSize(size);
}

// Darkens for factors below 1 and keeps the alpha. Nothing clamps the result, so a factor above 1
// can push a channel past 1.
Color Shade(const Color& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// --- Definitions --------------------------------------------------------------------------------

struct WheelDef {
  // Becomes part of the object names made in AddWheel. Build looks for "Caliper_Front" on a bike,
  // so a bike's front wheel must be called "Front". The pointer is not copied, so it should be a
  // string literal.
  const char* name;
  float x, z;         // m, mount position in vehicle space
  float radius;       // m
  float width;        // m
  bool steer, drive, handbrake;
};

// Filled by position in Definitions, so inserting or swapping a field silently shifts the numbers
// of every vehicle. The top speeds are in m/s: 47 is about 169 km/h.
struct HandlingDef {
  float maxSpeedForward;   // m/s
  float maxSpeedReverse;   // m/s
  float maxDriveForce;     // N per driven wheel
  float forceCurveShape;   // above 0.5 the force holds up towards top speed
  float maxBrakeForce;     // N per wheel
  float tireFriction;
  float driveBalance;      // 1 front, 0 rear
  float brakeBalance;
  float antiRoll;          // share of the force distance the sideways force is raised by
  float maxSteerAngle;     // degrees
  float aeroDrag;          // N per (m/s)^2
  float aeroDownforce;     // N per (m/s)^2
  bool steeringLimit;
  float steeringLimitRatio;
  bool tractionControl;
};

// Also filled by position. The nested braces are the roster entry, the wheels, the handling
// figures and the three-part positions; the last value is the function that builds the look.
struct VehicleDef {
  RosterEntry entry;
  float travel;            // m of suspension
  float damper;            // N s/m per wheel
  float comHeight;         // m above the ground at rest (negative: below, the motorbikes' pendulum)
  float comZ;              // m along the vehicle
  std::vector<WheelDef> wheels;
  HandlingDef handling;
  float antiRollBar;       // N of each axle's bar; 0: none
  // VehicleData.
  float cameraDistance, cameraHeight;
  Vector3 firstPerson;     // driver's eye
  /// Where the driver steps out: a body's height above the ground and clear of the shell, so the
  /// door check finds room.
  Vector3 exitPoint;
  Vector3 seat;            // passenger seat
  // With cash, miles and jobs all at zero the vehicle is unlocked from the start.
  float cash, miles;
  int jobs;
  float waterCapacity;
  bool siren;
  // Called once per build with the empty looks object as parent and the entry's paint.
  std::function<void(Kit&, SceneObject*, const Color&)> body;
};

// Rest height of a wheel collider's mount above the ground: the wheel centre plus half the
// travel, where the shaped springs hold it.
float MountHeight(const WheelDef& w, float travel) { return w.radius + travel * 0.5f; }

// --- Bodies -------------------------------------------------------------------------------------

void LightsFrontRear(Kit& s, SceneObject* b, float halfWidth, float y, float front, float rear) {
  // -1 is the left side and +1 the right. Lamps are 0.3 m wide and centred 0.2 m inside
  // `halfWidth`, which leaves 0.05 m to the edge: for the hatchback's 0.83 the centre is at 0.63
  // and the outer edge at 0.78.
  for (float side : {-1.0f, 1.0f}) {
    Box(s, b, side < 0 ? "HeadlightL" : "HeadlightR", {side * (halfWidth - 0.2f), y, front}, {0.3f, 0.12f, 0.04f},
        kHeadlight);
    Box(s, b, side < 0 ? "TailLightL" : "TailLightR", {side * (halfWidth - 0.2f), y, rear}, {0.3f, 0.12f, 0.04f},
        kTailLight);
  }
}

// "Lower" and "Cabin" have the same centres and sizes as the two shell boxes Build gives a
// SmallCar, so change both together or the car will collide where it is not drawn. The lower box
// ends at z = 1.925; lamps centred at 1.93 and 0.04 thick stand 0.025 m proud of it.
void HatchbackBody(Kit& s, SceneObject* b, const Color& paint) {
  Box(s, b, "Lower", {0, 0.5f, 0}, {1.66f, 0.55f, 3.85f}, paint);
  Box(s, b, "Cabin", {0, 1.05f, -0.35f}, {1.5f, 0.6f, 2.3f}, paint);
  Box(s, b, "Windscreen", {0, 1.05f, 0.81f}, {1.4f, 0.5f, 0.05f}, kGlass, {-25, 0, 0});
  Box(s, b, "RearWindow", {0, 1.05f, -1.51f}, {1.35f, 0.45f, 0.04f}, kGlass);
  for (float side : {-1.0f, 1.0f}) Box(s, b, side < 0 ? "WindowL" : "WindowR", {side * 0.76f, 1.08f, -0.35f}, {0.03f, 0.38f, 2.0f}, kGlass);
  Box(s, b, "Bumper", {0, 0.32f, 1.96f}, {1.7f, 0.18f, 0.12f}, kDark);
  Box(s, b, "RearBumper", {0, 0.32f, -1.96f}, {1.7f, 0.18f, 0.12f}, kDark);
  LightsFrontRear(s, b, 0.83f, 0.62f, 1.93f, -1.93f);
}

void RoadsterBody(Kit& s, SceneObject* b, const Color& paint) {
  Box(s, b, "Lower", {0, 0.42f, 0}, {1.86f, 0.42f, 4.3f}, paint);
  Box(s, b, "Hood", {0, 0.66f, 1.05f}, {1.7f, 0.12f, 1.9f}, Shade(paint, 0.92f));
  Box(s, b, "Cockpit", {0, 0.78f, -0.55f}, {1.45f, 0.3f, 1.2f}, kDark);
  Box(s, b, "Windscreen", {0, 0.86f, 0.18f}, {1.4f, 0.3f, 0.04f}, kGlass, {-40, 0, 0});
  Box(s, b, "RearDeck", {0, 0.7f, -1.55f}, {1.75f, 0.16f, 1.1f}, paint);
  Box(s, b, "Spoiler", {0, 0.95f, -2.05f}, {1.7f, 0.05f, 0.3f}, kDark);
  for (float side : {-1.0f, 1.0f}) {
    Box(s, b, side < 0 ? "RollHoopL" : "RollHoopR", {side * 0.4f, 1.0f, -0.95f}, {0.1f, 0.4f, 0.1f}, kChrome);
    // The hood's top is at 0.66 + 0.06 = 0.72 and the stripes span 0.725 to 0.735, so they float
    // just above it instead of flickering in the same plane.
    Box(s, b, side < 0 ? "StripeL" : "StripeR", {side * 0.25f, 0.73f, 0.9f}, {0.18f, 0.01f, 2.2f}, kWhite);
  }
  LightsFrontRear(s, b, 0.93f, 0.5f, 2.16f, -2.16f);
}

void PoliceBody(Kit& s, SceneObject* b, const Color& paint) {
  Box(s, b, "Lower", {0, 0.55f, 0}, {1.84f, 0.6f, 4.9f}, paint);
  Box(s, b, "Cabin", {0, 1.15f, -0.25f}, {1.64f, 0.58f, 2.4f}, paint);
  for (float side : {-1.0f, 1.0f}) {
    // The body's side is at x = 0.92 and the door panel's outer face at 0.935, so the white covers
    // the paint.
    Box(s, b, side < 0 ? "DoorsL" : "DoorsR", {side * 0.925f, 0.62f, -0.1f}, {0.02f, 0.5f, 2.3f}, kWhite);
    Box(s, b, side < 0 ? "WindowL" : "WindowR", {side * 0.83f, 1.18f, -0.25f}, {0.03f, 0.4f, 2.1f}, kGlass);
  }
  Box(s, b, "Windscreen", {0, 1.15f, 0.98f}, {1.52f, 0.5f, 0.05f}, kGlass, {-30, 0, 0});
  Box(s, b, "PushBar", {0, 0.5f, 2.5f}, {1.2f, 0.4f, 0.08f}, kDark);
  // The siren lamps are not made here: Build passes AddSirens positions that match this bar, so
  // moving it means moving them too.
  Box(s, b, "LightBar", {0, 1.5f, -0.1f}, {1.2f, 0.1f, 0.28f}, kDark);
  LightsFrontRear(s, b, 0.92f, 0.7f, 2.46f, -2.46f);
}

void AmbulanceBody(Kit& s, SceneObject* b, const Color& paint) {
  Box(s, b, "Cab", {0, 0.95f, 1.75f}, {1.96f, 1.3f, 1.6f}, paint);
  Box(s, b, "Hood", {0, 0.6f, 2.75f}, {1.9f, 0.6f, 0.6f}, paint);
  Box(s, b, "Box", {0, 1.45f, -0.75f}, {2.2f, 2.3f, 3.5f}, paint);
  Box(s, b, "Windscreen", {0, 1.3f, 2.56f}, {1.8f, 0.6f, 0.05f}, kGlass, {-20, 0, 0});
  for (float side : {-1.0f, 1.0f}) {
    Box(s, b, side < 0 ? "StripeL" : "StripeR", {side * 1.105f, 1.1f, -0.75f}, {0.02f, 0.3f, 3.5f}, {0.85f, 0.1f, 0.1f, 1});
    Box(s, b, side < 0 ? "CheckerL" : "CheckerR", {side * 1.106f, 0.8f, -0.75f}, {0.02f, 0.2f, 3.5f}, {1.0f, 0.85f, 0.1f, 1});
    Box(s, b, side < 0 ? "CabWindowL" : "CabWindowR", {side * 0.985f, 1.25f, 1.75f}, {0.03f, 0.5f, 1.0f}, kGlass);
  }
  // The two bars overlap in the middle in one plane, which does not show because they share a
  // colour. They rest on the box's rear face at z = -0.75 - 1.75 = -2.5.
  Box(s, b, "CrossH", {0, 1.7f, -2.51f}, {0.8f, 0.25f, 0.02f}, {0.85f, 0.1f, 0.1f, 1});
  Box(s, b, "CrossV", {0, 1.7f, -2.51f}, {0.25f, 0.8f, 0.02f}, {0.85f, 0.1f, 0.1f, 1});
  LightsFrontRear(s, b, 0.95f, 0.7f, 3.06f, -2.51f);
}

void FireTruckBody(Kit& s, SceneObject* b, const Color& paint) {
  Box(s, b, "Cab", {0, 1.75f, 2.6f}, {2.5f, 2.1f, 2.2f}, paint);
  Box(s, b, "Bumper", {0, 0.75f, 3.8f}, {2.55f, 0.35f, 0.25f}, kChrome);
  Box(s, b, "Windscreen", {0, 2.15f, 3.71f}, {2.3f, 0.8f, 0.04f}, kGlass);
  Box(s, b, "Body", {0, 1.65f, -1.4f}, {2.5f, 1.9f, 5.6f}, paint);
  Box(s, b, "Chassis", {0, 0.75f, 0.2f}, {2.0f, 0.35f, 8.2f}, kDark);
  for (float side : {-1.0f, 1.0f}) {
    Box(s, b, side < 0 ? "StripeL" : "StripeR", {side * 1.255f, 1.25f, 0.25f}, {0.02f, 0.18f, 8.0f}, kWhite);
    Box(s, b, side < 0 ? "LockersL" : "LockersR", {side * 1.256f, 1.9f, -1.4f}, {0.02f, 1.0f, 5.2f}, Shade(paint, 0.8f));
  }
  // The ladder on the roof.
  Box(s, b, "LadderL", {-0.45f, 2.75f, -1.2f}, {0.08f, 0.12f, 6.4f}, kChrome);
  Box(s, b, "LadderR", {0.45f, 2.75f, -1.2f}, {0.08f, 0.12f, 6.4f}, kChrome);
  // Twelve rungs 0.52 m apart run from z = -4.2 to 1.52, inside the rails, which span -4.4 to 2.0.
  for (int i = 0; i < 12; ++i)
    Box(s, b, "Rung" + std::to_string(i), {0, 2.75f, -4.2f + 0.52f * static_cast<float>(i)}, {0.9f, 0.05f, 0.05f}, kChrome);
  // A cylinder stands along y, so the 90 degree roll lays the reel across the truck: 1.6 m wide
  // and 0.9 m thick.
  Part(s, b, "HoseReel", PrimitiveType::Cylinder, {0, 2.05f, -4.25f}, {0.9f, 1.6f, 0.9f}, kChrome, {0, 0, 90});
  Box(s, b, "LightBar", {0, 2.86f, 2.6f}, {1.8f, 0.1f, 0.3f}, kDark);
  LightsFrontRear(s, b, 1.2f, 1.0f, 3.71f, -4.21f);
}

// A figure sitting astride: body, head with helmet, arms to the bars, legs to the pegs.
void Rider(Kit& s, SceneObject* parent, float seatY, float seatZ, const Color& helmet) {
  // The limbs are placed relative to this point, so moving the seat moves the whole figure. Build
  // finds it by the name "Rider" and takes its Animator.
  SceneObject* rider = Child(s, parent, "Rider", {0, seatY, seatZ});
  Part(s, rider, "Torso", PrimitiveType::Capsule, {0, 0.35f, 0.12f}, {0.36f, 0.7f, 0.28f}, kRiderSuit, {20, 0, 0});
  Part(s, rider, "Head", PrimitiveType::Sphere, {0, 0.82f, 0.26f}, {0.28f, 0.28f, 0.3f}, helmet);
  Box(s, rider, "Visor", {0, 0.82f, 0.41f}, {0.22f, 0.08f, 0.02f}, kGlass);
  for (float side : {-1.0f, 1.0f}) {
    // Shoulder high and back, hand low and forward on the bar.
    Part(s, rider, side < 0 ? "ArmL" : "ArmR", PrimitiveType::Capsule, {side * 0.22f, 0.45f, 0.45f}, {0.1f, 0.55f, 0.1f},
         kRiderSuit, {-55, 0, 0});
    Part(s, rider, side < 0 ? "ThighL" : "ThighR", PrimitiveType::Capsule, {side * 0.16f, 0.02f, 0.22f}, {0.14f, 0.45f, 0.14f},
         kRiderSuit, {80, 0, 0});
    Part(s, rider, side < 0 ? "ShinL" : "ShinR", PrimitiveType::Capsule, {side * 0.18f, -0.2f, 0.4f}, {0.12f, 0.42f, 0.12f},
         kRiderSuit, {-10, 0, 0});
  }
  // The rider's animation states; the poses come with the rider animation's own work.
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->name = "Rider";
  // The states are added by name only, with no motion attached.
  for (const char* state : {"Ride", "Stand", "Back", "Left", "Right"}) controller->AddState(state);
  rider->AddComponent<engine::Animator>()->runtimeAnimatorController = controller;
}

struct BikeLook {
  Color paint;
  Color helmet;
  float seatY;    // m above ground
  float tankY;
  bool trail;     // high mudguards and a tall seat
  bool fairing;   // a sports fairing
};

// Most parts are placed from the seat and tank heights, so one function serves all three bikes.
// The swingarm keeps a fixed 0.33 m, close to the wheel centres at 0.3 to 0.34 m. The fork and
// handlebars are not here: Build adds them once the front wheel exists.
void BikeBody(Kit& s, SceneObject* b, const BikeLook& look) {
  const Color& paint = look.paint;
  Box(s, b, "Frame", {0, look.seatY - 0.25f, -0.05f}, {0.16f, 0.12f, 1.0f}, kDark, {-8, 0, 0});
  Box(s, b, "Engine", {0, look.seatY - 0.42f, 0.05f}, {0.3f, 0.3f, 0.42f}, kChrome);
  Box(s, b, "Tank", {0, look.tankY, 0.18f}, {0.34f, 0.22f, 0.5f}, paint);
  Box(s, b, "Seat", {0, look.seatY, -0.32f}, {0.28f, 0.08f, 0.6f}, kDark);
  Box(s, b, "Tail", {0, look.seatY + 0.02f, -0.7f}, {0.22f, 0.12f, 0.3f}, paint, {-10, 0, 0});
  Box(s, b, "TailLight", {0, look.seatY + 0.03f, -0.86f}, {0.12f, 0.05f, 0.02f}, kTailLight);
  Box(s, b, "Swingarm", {0, 0.33f, -0.4f}, {0.2f, 0.06f, 0.6f}, kDark);
  if (look.fairing) {
    Box(s, b, "Fairing", {0, look.tankY + 0.02f, 0.58f}, {0.42f, 0.42f, 0.36f}, paint, {-30, 0, 0});
    Box(s, b, "Screen", {0, look.tankY + 0.26f, 0.64f}, {0.3f, 0.2f, 0.02f}, kGlass, {-35, 0, 0});
    Box(s, b, "Belly", {0, look.seatY - 0.45f, 0.15f}, {0.36f, 0.2f, 0.6f}, paint);
  }
  if (look.trail) {
    Box(s, b, "NumberBoard", {0, look.tankY + 0.1f, 0.62f}, {0.3f, 0.24f, 0.04f}, kWhite, {-20, 0, 0});
    Box(s, b, "RearGuard", {0, look.seatY + 0.05f, -0.95f}, {0.16f, 0.03f, 0.4f}, paint, {-15, 0, 0});
  }
  Box(s, b, "Headlight", {0, look.tankY + 0.05f, 0.74f}, {0.14f, 0.12f, 0.04f}, kHeadlight);
  // The seat is 0.08 m thick, so 0.04 above its centre is its top.
  Rider(s, b, look.seatY + 0.04f, -0.35f, look.helmet);
}

// --- The roster ---------------------------------------------------------------------------------

std::vector<WheelDef> FourWheels(float halfTrack, float front, float rear, float radius, float width, bool frontDrive,
                                 bool rearDrive) {
  // The order is relied on: front before rear and left before right. Build takes the first two and
  // last two colliders as axles, the left one first, and measures the wheelbase from the first
  // wheel to the last. Front wheels steer and rear ones take the handbrake.
  return {{"FL", -halfTrack, front, radius, width, true, frontDrive, false},
          {"FR", halfTrack, front, radius, width, true, frontDrive, false},
          {"RL", -halfTrack, rear, radius, width, false, rearDrive, true},
          {"RR", halfTrack, rear, radius, width, false, rearDrive, true}};
}

// An x of 0 marks a wheel in the middle, which makes AddWheel put the brake pad beside the wheel
// instead of inside it.
std::vector<WheelDef> TwoWheels(float front, float rear, float radius, float width) {
  return {{"Front", 0, front, radius, width, true, false, false}, {"Rear", 0, rear, radius, width, false, true, true}};
}

const std::vector<VehicleDef>& Definitions() {
  // Built on the first call and kept for the program's life, so the returned reference stays
  // valid. A vehicle's position in this list is the index BuildVehicleTemplate takes, and Roster
  // and the manager's list follow the same order; inserting one in the middle renumbers those
  // after it.
  static const std::vector<VehicleDef> defs = [] {
    std::vector<VehicleDef> d;
    // 0: a small car; front drive, 170 km/h, about 11 s to 100 km/h.
    d.push_back({{"Hatchback", VehicleClass::SmallCar, {0.15f, 0.38f, 0.85f, 1}, 1100},
                 0.2f, 2600, 0.45f, 0.15f,
                 FourWheels(0.74f, 1.25f, -1.25f, 0.31f, 0.2f, true, false),
                 {47.0f, 10.0f, 1700, 0.8f, 4000, 1.0f, 1.0f, 0.6f, 0.35f, 35, 0.15f, 0.3f, true, 0.5f, false},
                 4000, 6.3f, 2.0f, {-0.38f, 1.15f, -0.05f}, {-2.0f, 1.1f, 0.1f}, {0.38f, 0.75f, -0.05f},
                 0, 0, 0, 1, false,
                 [](Kit& s, SceneObject* b, const Color& c) { HatchbackBody(s, b, c); }});
    // 1: a 125 cc scooter-class road bike, 120 km/h.
    d.push_back({{"City Scooter", VehicleClass::SmallMotorbike, {0.92f, 0.3f, 0.25f, 1}, 230},
                 0.14f, 1400, 0.4f, 0.0f,
                 TwoWheels(0.68f, -0.67f, 0.3f, 0.12f),
                 {33.0f, 6.0f, 1150, 0.8f, 1800, 1.15f, 0.0f, 0.9f, 1.0f, 30, 0.05f, 0.0f, true, 0.5f, true},
                 0, 4.6f, 1.8f, {0, 1.35f, -0.15f}, {-1.3f, 1.1f, 0}, {0, 0.9f, -0.6f},
                 0, 0, 0, 0.5f, false,
                 [](Kit& s, SceneObject* b, const Color& c) {
                   BikeBody(s, b, {c, kWhite, 0.78f, 0.78f, false, false});
                 }});
    // 2: a trail bike: tall, light, 130 km/h.
    d.push_back({{"Trail Bike", VehicleClass::SmallMotorbike, {0.55f, 0.22f, 0.75f, 1}, 210},
                 0.16f, 1300, 0.45f, 0.0f,
                 TwoWheels(0.72f, -0.7f, 0.34f, 0.11f),
                 {36.0f, 6.0f, 1150, 0.8f, 1800, 1.1f, 0.0f, 0.9f, 1.0f, 30, 0.05f, 0.0f, true, 0.5f, true},
                 0, 4.6f, 1.9f, {0, 1.5f, -0.15f}, {-1.3f, 1.1f, 0}, {0, 1.0f, -0.6f},
                 150, 0, 0, 0.5f, false,
                 [](Kit& s, SceneObject* b, const Color& c) {
                   BikeBody(s, b, {c, {1.0f, 0.85f, 0.1f, 1}, 0.92f, 0.88f, true, false});
                 }});
    // 3: a sports bike, 250 km/h, about 3 s to 100 km/h.
    d.push_back({{"Sport Bike", VehicleClass::SportsMotorbike, {0.98f, 0.82f, 0.1f, 1}, 280},
                 0.13f, 1700, 0.4f, -0.05f,
                 TwoWheels(0.7f, -0.7f, 0.31f, 0.16f),
                 {70.0f, 6.0f, 2600, 0.85f, 2500, 1.2f, 0.0f, 0.9f, 1.0f, 28, 0.12f, 0.05f, true, 0.5f, true},
                 0, 4.8f, 1.8f, {0, 1.3f, -0.05f}, {-1.3f, 1.1f, 0}, {0, 0.95f, -0.6f},
                 600, 0, 0, 0.5f, false,
                 [](Kit& s, SceneObject* b, const Color& c) {
                   BikeBody(s, b, {c, kDark, 0.8f, 0.82f, false, true});
                 }});
    // 4: a sports car, rear drive, 260 km/h, about 4.5 s to 100 km/h.
    d.push_back({{"Roadster", VehicleClass::SportsCar, {0.1f, 0.62f, 0.25f, 1}, 1400},
                 0.16f, 3400, 0.4f, -0.1f,
                 FourWheels(0.8f, 1.35f, -1.3f, 0.33f, 0.26f, false, true),
                 {72.0f, 10.0f, 4600, 0.85f, 5000, 1.1f, 0.0f, 0.6f, 0.4f, 33, 0.25f, 0.6f, true, 0.5f, true},
                 5600, 6.3f, 1.8f, {-0.38f, 0.98f, -0.5f}, {-2.0f, 1.1f, -0.3f}, {0.38f, 0.6f, -0.5f},
                 0, 20, 0, 1, false,
                 [](Kit& s, SceneObject* b, const Color& c) { RoadsterBody(s, b, c); }});
    // 5: a police car, rear drive, 210 km/h, about 8 s to 100 km/h; a siren.
    d.push_back({{"Police Cruiser", VehicleClass::EmergencyCar, {0.08f, 0.09f, 0.13f, 1}, 1750},
                 0.2f, 3600, 0.5f, 0.1f,
                 FourWheels(0.8f, 1.45f, -1.45f, 0.34f, 0.23f, false, true),
                 {58.0f, 10.0f, 3600, 0.8f, 6000, 1.0f, 0.0f, 0.6f, 0.4f, 33, 0.25f, 0.3f, true, 0.5f, true},
                 6000, 6.8f, 2.0f, {-0.4f, 1.25f, 0.0f}, {-2.0f, 1.1f, 0.1f}, {0.4f, 0.8f, 0.0f},
                 0, 0, 3, 1, true,
                 [](Kit& s, SceneObject* b, const Color& c) { PoliceBody(s, b, c); }});
    // 6: an ambulance van, rear drive, 160 km/h; a siren.
    d.push_back({{"Ambulance", VehicleClass::EmergencyCar, {0.96f, 0.96f, 0.96f, 1}, 3200},
                 0.22f, 6000, 0.75f, 0.3f,
                 FourWheels(0.92f, 1.95f, -1.6f, 0.38f, 0.26f, false, true),
                 {45.0f, 8.0f, 5200, 0.8f, 10000, 1.0f, 0.0f, 0.6f, 0.5f, 33, 0.35f, 0.2f, true, 0.5f, true},
                 14000, 8.5f, 2.6f, {-0.45f, 1.75f, 1.65f}, {-2.2f, 1.1f, 1.7f}, {0.45f, 1.3f, 1.65f},
                 1200, 0, 0, 1.5f, true,
                 [](Kit& s, SceneObject* b, const Color& c) { AmbulanceBody(s, b, c); }});
    // 7: a fire truck, 15 t, three axles with the rear two driven, 110 km/h; siren, hose, water.
    VehicleDef truck{{"Fire Truck", VehicleClass::FireTruck, {0.82f, 0.06f, 0.05f, 1}, 15000},
                     0.26f, 36000, 1.25f, -0.6f,
                     {{"FL", -1.05f, 2.6f, 0.52f, 0.34f, true, false, false},
                      {"FR", 1.05f, 2.6f, 0.52f, 0.34f, true, false, false},
                      {"ML", -1.05f, -1.55f, 0.52f, 0.4f, false, true, true},
                      {"MR", 1.05f, -1.55f, 0.52f, 0.4f, false, true, true},
                      {"RL", -1.05f, -2.75f, 0.52f, 0.4f, false, true, true},
                      {"RR", 1.05f, -2.75f, 0.52f, 0.4f, false, true, true}},
                     {30.5f, 6.0f, 5600, 0.8f, 25000, 0.7f, 0.0f, 0.5f, 0.6f, 38, 1.2f, 0.0f, true, 0.5f, true},
                     60000, 12.0f, 2.8f, {-0.6f, 2.35f, 3.0f}, {-2.5f, 1.1f, 2.6f}, {0.6f, 1.9f, 2.6f},
                     2500, 0, 0, 3, true,
                     [](Kit& s, SceneObject* b, const Color& c) { FireTruckBody(s, b, c); }};
    // Its six wheels are written out because FourWheels covers only two axles. They keep the same
    // left-right pairs, front to rear, and Build picks the middle axle by its positions 2 and 3.
    d.push_back(truck);
    return d;
  }();
  return defs;
}

// --- Building one template ----------------------------------------------------------------------

struct Built {
  // None of these pointers own anything; the objects belong to the scene. `colliders` is in the
  // order of the definition's wheels.
  SceneObject* root = nullptr;
  VehicleHandler* handler = nullptr;
  Controller* controller = nullptr;
  std::vector<engine::WheelCollider*> colliders;
};

// Treats the vehicle as a beam resting on its foremost and rearmost axles. For the hatchback, with
// axles at 1.25 and -1.25 and the centre of mass at 0.15, the front carries 1.4 / 2.5 = 0.56, or
// 0.28 per front wheel and 0.22 per rear one.
float SprungShare(const VehicleDef& def, const WheelDef& w) {
  // The share of the weight this wheel carries, from the centre of mass between the axles.
  float front = -1e9f, rear = 1e9f;
  int nFront = 0, nRear = 0;
  for (const WheelDef& o : def.wheels) {
    front = std::max(front, o.z);
    rear = std::min(rear, o.z);
  }
  for (const WheelDef& o : def.wheels) {
    // A wheel exactly level with the centre of mass counts as rear. The return below uses the same
    // test; if the two differed, the shares would no longer add up to 1.
    if (o.z > def.comZ) ++nFront;
    else ++nRear;
  }
  // With all wheels at one z there is no beam to divide by, so each end gets half. On the fire
  // truck the front gets 2.15 / 5.35 = 0.40, about 0.20 a wheel, and the four wheels behind share
  // the rest at about 0.15 each.
  const float frontShare = front > rear ? (def.comZ - rear) / (front - rear) : 0.5f;
  return w.z > def.comZ ? frontShare / static_cast<float>(std::max(1, nFront))
                        : (1 - frontShare) / static_cast<float>(std::max(1, nRear));
}

// Makes two branches under the root: the collider at its mount, and the visible caliper with the
// wheel as its child. Steering the caliper therefore turns the wheel too, while spinning the wheel
// leaves the pad still. The controller must already be on the root, since the wheel is also added
// to its list.
void AddWheel(Kit& s, Built& v, const VehicleDef& def, const WheelDef& w) {
  const float mount = MountHeight(w, def.travel);
  SceneObject* colliderObject = Child(s, v.root, "WheelCollider_" + std::string(w.name), {w.x, mount, w.z});
  colliderObject->SetLayer(kPlayerLayer);
  auto* collider = colliderObject->AddComponent<engine::WheelCollider>();
  collider->radius = w.radius;
  collider->suspensionDistance = def.travel;
  // Twice the load over the travel: the shaping's rest point, half way (see the spring curve).
  const float load = def.entry.mass * SprungShare(def, w) * 9.81f;
  // For a hatchback front wheel the load is 1100 * 0.28 * 9.81 = 3021 N, which makes the rate 2 *
  // 3021 / 0.2 = about 30,200 N/m. Pressed in by half the travel, 0.1 m, a spring of that rate
  // pushes back with 3021 N again.
  collider->suspensionSpring = engine::JointSpring{2 * load / def.travel, def.damper, 0.5f};
  collider->mass = 20;
  v.colliders.push_back(collider);

  // Caliper at the wheel centre, turning with the steering; the wheel spins under it.
  const float inward = w.x < 0 ? 1.0f : (w.x > 0 ? -1.0f : 0.0f);
  // Starts at the wheel centre, half the travel below the collider's mount: 0.31 m against 0.41 m
  // on the hatchback.
  SceneObject* caliper = Child(s, v.root, "Caliper_" + std::string(w.name), {w.x, w.radius, w.z});
  // The pad sits inside the rim (a motorbike's beside it), behind and above the axle.
  const float padX = w.x == 0 ? w.width * 0.5f + 0.03f : inward * (w.width * 0.5f + 0.01f);
  // The hatchback's left pad sits 0.1 + 0.01 = 0.11 m towards the middle of the car. The scooter's
  // is at 0.06 + 0.03 = 0.09 m, just outside its 0.12 m wide tyre.
  Box(s, caliper, "Pad", {padX, w.radius * 0.35f, -w.radius * 0.3f}, {0.05f, w.radius * 0.45f, w.radius * 0.45f},
      kCaliperRed);
  SceneObject* wheel = Child(s, caliper, "Wheel_" + std::string(w.name));
  // The 90 degree roll that lays the cylinder along the axle is on the tyre and rim, not on the
  // wheel object. The wheel starts unrotated, so it can be spun about its own x axis.
  Part(s, wheel, "Tyre", PrimitiveType::Cylinder, {}, {w.radius * 2, w.width, w.radius * 2}, kTyre, {0, 0, 90});
  // 0.02 m wider than the tyre, so the rim shows by 0.01 m on each side instead of being buried in
  // it.
  Part(s, wheel, "Rim", PrimitiveType::Cylinder, {}, {w.radius * 1.3f, w.width + 0.02f, w.radius * 1.3f}, kRim, {0, 0, 90});
  // A spoke, so the spin shows.
  Box(s, wheel, "Spoke", {0, 0, 0}, {w.width + 0.04f, w.radius * 1.25f, w.radius * 0.18f}, kDark);

  Controller::Wheel entry;
  entry.wheelCollider = collider;
  entry.wheelTransform = wheel->transform();
  entry.caliperTransform = caliper->transform();
  entry.steer = w.steer;
  entry.drive = w.drive;
  // Every wheel has the foot brake, whereas the drive, steering and handbrake follow the
  // definition.
  entry.brake = true;
  entry.handbrake = w.handbrake;
  v.controller->wheels.push_back(entry);
}

// Copies the definition into the controller, leaving its wheel list to AddWheel. A field added to
// HandlingDef has no effect until it is copied here.
void ConfigureController(Controller& c, const VehicleDef& def, engine::Transform* centreOfMass, bool bike) {
  const HandlingDef& h = def.handling;
  c.isBike = bike;
  // The mode and the transform go together: the centre of mass is taken from a child object placed
  // by the definition, not worked out from the colliders.
  c.centerOfMassMode = Controller::CenterOfMassMode::Transform;
  c.centerOfMassTransform = centreOfMass;
  c.maxSpeedForward = h.maxSpeedForward;
  c.maxSpeedReverse = h.maxSpeedReverse;
  c.maxDriveForce = h.maxDriveForce;
  c.forceCurveShape = h.forceCurveShape;
  c.maxBrakeForce = h.maxBrakeForce;
  c.tireFriction = h.tireFriction;
  c.driveBalance = h.driveBalance;
  c.brakeBalance = h.brakeBalance;
  c.antiRoll = h.antiRoll;
  c.maxSteerAngle = h.maxSteerAngle;
  c.aeroDrag = h.aeroDrag;
  c.aeroDownforce = h.aeroDownforce;
  c.steeringLimit = h.steeringLimit;
  c.steeringLimitRatio = h.steeringLimitRatio;
  c.tractionControl = h.tractionControl;
  c.tractionControlRatio = 0.5f;
  // More excess force before the wheels spin or lock fully, for the heavier vehicles.
  c.driveForceToMaxSlip = std::max(1000.0f, h.maxDriveForce * 0.5f);
  // Both limits are half the matching force but at least 1000. The hatchback's drive limit would
  // be 850 and is raised to 1000; the fire truck's brake limit is 12,500.
  c.brakeForceToMaxSlip = std::max(1000.0f, h.maxBrakeForce * 0.5f);
  c.processContacts = true;
}

void ConfigureSuspension(SuspensionLeech& leech) {
  // Factor 2 at the rest point: the springs hold the load half way down their travel, stiffer
  // as they compress and softer as they extend.
  leech.springCurve = engine::AnimationCurve({{-0.5f, 2.2f, 1.6f, 1.6f}, {0.0f, 3.0f, 2.4f, 2.4f}, {0.5f, 5.0f, 5.6f, 5.6f}});
  // A flat 1 over the whole range, so damping does not vary with the wheel's position in its
  // travel.
  leech.dampCurvel = engine::AnimationCurve::Constant(-1, 1, 1);
}

struct SirenLight {
  Vector3 at;
  Color color;
};

// Needs VehicleAudio on the root and `v.handler` set, both used unchecked, so Build must have
// added them first. `lights` gives one lamp per entry, in the root's space.
void AddSirens(Kit& s, Built& v, const std::vector<SirenLight>& lights) {
  Assets& assets = s.assets;
  // The three clips are made together, so testing one is enough. Rosters build several siren
  // vehicles from one kit, and the later ones reuse these clips.
  if (!assets.stinger) {
    assets.stinger = SynthesiseSound(SoundManager::SoundList::SirenStinger);
    assets.wail = SynthesiseSound(SoundManager::SoundList::SirenWail);
    assets.yelp = SynthesiseSound(SoundManager::SoundList::SirenYelp);
  }
  // Unlike the engine loops these keep the source's default volume and minimum distance, but they
  // too do not play on awake.
  auto source = [&](const char* name, const engine::AudioClipPtr& clip) {
    SceneObject* o = Child(s, v.root, name, {0, 1.5f, 0});
    auto* src = o->AddComponent<engine::AudioSource>();
    src->clip = clip;
    src->loop = true;
    src->playOnAwake = false;
    src->spatialBlend = 1;
    src->outputAudioMixerGroup = assets.mixer;
    return src;
  };
  auto* audio = v.root->GetComponent<Tandrel::VehicleAudio>();
  audio->StingerSiren = source("StingerSiren", assets.stinger);
  audio->WailSiren = source("WailSiren", assets.wail);
  audio->YelpSiren = source("YelpSiren", assets.yelp);

  auto* siren = v.root->AddComponent<SirenHandler>();
  int i = 0;
  for (const SirenLight& l : lights) {
    SceneObject* light = Box(s, v.root, "SirenLight" + std::to_string(i++), l.at, {0.32f, 0.12f, 0.22f}, l.color);
    // Lamps start dark, to be lit once the siren runs.
    light->SetActive(false);
    siren->SirenLights.emplace_back(light);
    // Neighbours take turns: lit for a quarter second each in a half-second cycle.
    const float offset = (i % 2 == 0) ? 0.0f : 0.25f;
    // The three lists run parallel to SirenLights and need one entry per lamp. `i` was already
    // raised when the lamp was named, so the first lamp has i = 1 and waits 0.25 s, is lit 0.25 s
    // and rests 0 s; the second has 0, 0.25 and 0.25. Each adds up to the same half second, which
    // keeps them in step.
    siren->SirenTimingsStart.push_back(offset);
    siren->SirenTimingsEnd.push_back(0.25f);
    siren->SirenTimingsWait.push_back(0.25f - offset);
  }
  // The only place the siren is set, so vehicles without one keep the handler's default here.
  v.handler->data.Siren = siren;
}

// Assembles one template from its definition. Components come first because AddWheel,
// ConfigureController and AddSirens use them; the body comes before the bike block, which searches
// it for the rider; the effects come last. The returned pointers refer to objects in the scene.
Built Build(Kit& s, const VehicleDef& def) {
  Built v;
  const bool bike = def.entry.type == VehicleClass::SmallMotorbike || def.entry.type == VehicleClass::SportsMotorbike;
  v.root = s.scene.CreateTemplate(def.entry.name);
  v.root->SetLayer(kPlayerLayer);

  auto* body = v.root->AddComponent<engine::Rigidbody>();
  body->SetMass(def.entry.mass);
  body->SetAngularDrag(bike ? 0.5f : 0.1f);
  v.controller = v.root->AddComponent<Controller>();
  v.root->AddComponent<Tandrel::VehicleStandardInput>();
  // The shaping runs first in a step, so the controller's own first step never runs twice.
  auto* leech = v.root->AddComponent<SuspensionLeech>();
  leech->executionOrder = -10;
  ConfigureSuspension(*leech);
  AddVehicleSounds(s.scene, *v.root, *v.root->AddComponent<Tandrel::VehicleAudio>(), *s.assets.sounds, s.assets.mixer, bike);
  v.root->AddComponent<Tandrel::VehicleDamage>();
  v.root->AddComponent<Tandrel::VehicleTireEffects>();
  v.root->AddComponent<WaterCollisionHandler>();
  v.handler = v.root->AddComponent<VehicleHandler>();

  // Made before the controller is configured, which needs its transform.
  SceneObject* com = Child(s, v.root, "CentreOfMass", {0, def.comHeight, def.comZ});
  ConfigureController(*v.controller, def, com->transform(), bike);
  for (const WheelDef& w : def.wheels) AddWheel(s, v, def, w);

  // Looks: a bike's body and rider lean as one visual body.
  SceneObject* looks = Child(s, v.root, bike ? "FakeBike" : "Body");
  // The looks object's name, "Body" or "FakeBike", is what FitVehicleEffects searches for, so it
  // cannot be changed here alone.
  def.body(s, looks, def.entry.paint);

  VehicleData& data = v.handler->data;
  data.BikeName = def.entry.name;
  data.myIcon = bike ? "icon_bike" : "icon_car";
  data.isBike = bike;
  data.defaultCameraDistance = def.cameraDistance;
  data.defaultCameraHeight = def.cameraHeight;
  data.CarScript = v.handler;
  data.rigidBody = body;
  // The wheelbase, which relies on the wheels being listed front to rear: 1.25 + 1.25 = 2.5 m for
  // the hatchback. It sets how far the hitch stands behind the rear axle, there 1.125 m, at z =
  // -2.375.
  const float length = def.wheels.front().z - def.wheels.back().z;
  // One metre above the camera height and the full camera distance behind: for the hatchback, 3 m
  // up and 6.3 m back.
  data.Camera3rdPersonTransform = Child(s, v.root, "CameraTarget", {0, def.cameraHeight + 1, -def.cameraDistance})->transform();
  data.Camera1stPersonTransform = Child(s, v.root, "DriverEye", def.firstPerson)->transform();
  data.ExitTransform = Child(s, v.root, "ExitPoint", def.exitPoint)->transform();
  data.cashNeededToUse = def.cash;
  data.MilageNeededToUse = def.miles;
  data.JobsNeededToUse = def.jobs;
  data.WaterCapacity = def.waterCapacity;
  // One requirement above zero is enough to lock it: the roadster asks for 20 miles and no cash or
  // jobs, and starts locked.
  data.IsUnlocked = def.cash <= 0 && def.miles <= 0 && def.jobs <= 0;
  Child(s, v.root, "PassengerSeat", def.seat)->AddComponent<SittingPos>();
  // Mount points: the wing sets and a trailer's hitch.
  SceneObject* wingMount = Child(s, v.root, "WingMount", {0, bike ? 0.9f : 1.0f, 0});
  AddWingSets(s.scene, v.root, wingMount, def.entry.name, bike);
  if (!bike) Child(s, v.root, "TrailerHitch", {0, 0.45f, def.wheels.back().z - length * 0.45f});

  if (bike) {
    VehicleHandler& h = *v.handler;
    // Both the fake and the real bike are the one looks object here; the physics root is separate
    // and holds the colliders.
    h.centreOfMassObject = com;
    h.fakeBike = looks;
    h.realBike = looks;
    // The body leans to the rider's target; the visual bike leans as far again about the ground.
    h.fakeBikeAngle = 1.0f;
    // Pitch settles quickly, so hard braking and throttle do not rock the bike off a wheel.
    h.lerpDampingX = 0.85f;
    // Not checked for null: BikeBody must have made a child called "Rider" with an Animator, which
    // it does in the `def.body` call above.
    h.myAnim = looks->transform()->Find("Rider")->sceneObject()->GetComponent<engine::Animator>();
    // The front fork follows the front wheel's suspension and steering.
    engine::Transform* frontCaliper = v.root->transform()->Find("Caliper_Front");
    // A child of the looks, so it leans with them. The mimic is given the looks as the space for
    // its position, and the caliper as its source.
    SceneObject* fork = Child(s, looks, "Fork");
    Box(s, fork, "Legs", {0, 0.3f, 0.03f}, {0.22f, 0.6f, 0.06f}, kChrome, {-20, 0, 0});
    Box(s, fork, "Bars", {0, 0.62f, -0.08f}, {0.7f, 0.04f, 0.04f}, kDark);
    auto* mimic = fork->AddComponent<WheelMimic>();
    mimic->posSourceTransform = frontCaliper;
    mimic->posSourceRelative = looks->transform();
    mimic->rotationSourceTransform = frontCaliper;
    // A bike's only shell box. It spans 0.5 to 1.2 m in height and 0.25 m to each side, so a bike
    // tipping about the ground line can lean about 63 degrees before the box's lower edge meets
    // the road.
    Shell(s, v.root, "Shell", {0, 0.85f, -0.1f}, {0.5f, 0.7f, 1.5f});
  }

  const VehicleClass type = def.entry.type;
  if (!bike) {
    // Axle bars: the front pair, the rear pair (the last two wheels).
    const std::size_t n = v.colliders.size();
    // The hatchback's four wheels give axles 0 and 2; the truck's six give 0 and 4, which leaves 2
    // for its own case below. `n` is unsigned, so a vehicle here needs at least two wheels or n -
    // 2 would wrap round.
    for (std::size_t axle : {std::size_t(0), n - 2}) {
      auto* bar = v.root->AddComponent<CarAntiRollBar>();
      bar->WheelL = v.colliders[axle];
      bar->WheelR = v.colliders[axle + 1];
      bar->AntiRoll = def.antiRollBar;
    }
  }
  // Picks the collision boxes by class. They are written out apart from the body functions, so a
  // change to a body's size has to be repeated here.
  switch (type) {
    case VehicleClass::SmallCar:
      Shell(s, v.root, "ShellLower", {0, 0.5f, 0}, {1.66f, 0.55f, 3.85f});
      Shell(s, v.root, "ShellCabin", {0, 1.05f, -0.35f}, {1.5f, 0.6f, 2.3f});
      break;
    case VehicleClass::SportsCar:
      Shell(s, v.root, "ShellLower", {0, 0.45f, 0}, {1.86f, 0.5f, 4.3f});
      Shell(s, v.root, "ShellCockpit", {0, 0.8f, -0.55f}, {1.45f, 0.3f, 1.2f});
      break;
    case VehicleClass::EmergencyCar:
      // The cruiser and the ambulance share a class, so the name tells them apart. Renaming the
      // ambulance in Definitions without changing this string would give it the cruiser's shell
      // and lamps.
      if (def.entry.name == "Ambulance") {
        Shell(s, v.root, "ShellCab", {0, 1.0f, 1.95f}, {1.96f, 1.2f, 2.2f});
        Shell(s, v.root, "ShellBox", {0, 1.45f, -0.75f}, {2.2f, 2.3f, 3.5f});
        AddSirens(s, v, {{{-0.6f, 1.66f, 2.2f}, kSirenRed}, {{0.6f, 1.66f, 2.2f}, kSirenBlue},
                         {{-0.8f, 2.66f, -2.3f}, kSirenRed}, {{0.8f, 2.66f, -2.3f}, kSirenBlue}});
      } else {
        Shell(s, v.root, "ShellLower", {0, 0.55f, 0}, {1.84f, 0.6f, 4.9f});
        Shell(s, v.root, "ShellCabin", {0, 1.15f, -0.25f}, {1.64f, 0.58f, 2.4f});
        AddSirens(s, v, {{{-0.35f, 1.6f, -0.1f}, kSirenBlue}, {{0.35f, 1.6f, -0.1f}, kSirenRed}});
      }
      break;
    case VehicleClass::FireTruck:
      Shell(s, v.root, "ShellCab", {0, 1.75f, 2.6f}, {2.5f, 2.1f, 2.2f});
      Shell(s, v.root, "ShellBody", {0, 1.65f, -1.4f}, {2.5f, 1.9f, 5.6f});
      // On the left side, 0.05 m outside the 1.25 m half width and between the two rear axles.
      // Other vehicles do not have this point set here.
      data.HoseConnectionPoint = Child(s, v.root, "HoseConnection", {-1.3f, 1.1f, -2.0f})->transform();
      AddSirens(s, v, {{{-0.6f, 2.97f, 2.6f}, kSirenRed}, {{0.6f, 2.97f, 2.6f}, kSirenRed}});
      {
        // The middle axle's bar too.
        auto* bar = v.root->AddComponent<CarAntiRollBar>();
        // The loop above covers only the first and last axles. This pair stands 1.2 m ahead of the
        // last one and gets a bar of the same strength.
        bar->WheelL = v.colliders[2];
        bar->WheelR = v.colliders[3];
        bar->AntiRoll = def.antiRollBar;
      }
      break;
    case VehicleClass::SmallMotorbike:
    case VehicleClass::SportsMotorbike:
      // The motorbikes already have their shell from the bike block above.
      break;
  }
  // Must stay last: it finds the looks and the shell boxes by name, so anything added after it
  // would be missed.
  FitVehicleEffects(s.scene, v.root);
  return v;
}

}  // namespace

const std::vector<RosterEntry>& Roster() {
  // Copies the entries out of the definitions once, so callers can list names, classes, paints and
  // masses without building anything. Index i here is index i in BuildVehicleTemplate.
  static const std::vector<RosterEntry> roster = [] {
    std::vector<RosterEntry> r;
    for (const VehicleDef& def : Definitions()) r.push_back(def.entry);
    return r;
  }();
  return roster;
}

// Builds a single vehicle outside a roster. An index outside the list gives null before anything
// is created. The kit is local, so each call makes its own meshes and clips and shares none with
// earlier calls.
engine::SceneObject* BuildVehicleTemplate(engine::Scene& scene, int index) {
  const std::vector<VehicleDef>& defs = Definitions();
  if (index < 0 || index >= static_cast<int>(defs.size())) return nullptr;
  // Set in both entry points, since either can be called without the other.
  engine::Layers::SetName(kPlayerLayer, "Player");
  Kit kit(scene);
  return Build(kit, defs[static_cast<std::size_t>(index)]).root;
}

void BuildVehicleRoster(engine::Scene& scene, VehicleManager& manager) {
  engine::Layers::SetName(kPlayerLayer, "Player");
  Kit kit(scene);
  // Empties the list first, so a second call does not leave two rosters in it and entry i still
  // matches definition i. One kit serves the whole loop, and the templates share its meshes and
  // sounds.
  manager.sourceVehicles.clear();
  for (const VehicleDef& def : Definitions()) manager.sourceVehicles.emplace_back(Build(kit, def).handler);
}

// Creates the readouts under `hud` and stores them in the manager. With no parent it returns at
// once and leaves the manager's readout pointers as they were.
void BuildVehicleHud(engine::Scene& scene, engine::Transform* hud, VehicleManager& manager) {
  if (!hud) return;
  SceneObject* root = scene.CreateObject("VehicleHUDReadouts", hud);
  // Bottom middle, just above the speed plate and between the joystick and the pedals, on a
  // dark backing that keeps the text readable over road markings; pinned to the window's bottom
  // edge with the plate, so the two keep their distance in any window.
  SceneObject* backing = scene.CreateObject("ReadoutBacking", root->transform());
  backing->transform()->SetLocalPosition({0, -200, 0});
  auto* backingSprite = backing->AddComponent<engine::UISprite>();
  backingSprite->SetSpriteName("white");
  backingSprite->SetDimensions(270, 110);
  backingSprite->SetColor({0, 0, 0, 0.35f});
  // Depths stack the pieces: backing 3, track 4, labels and inner bar 5, warning text 6. Lowering
  // one below its neighbour would hide it.
  backingSprite->SetDepth(3);
  PinToWindow(*backingSprite, UiRootOf(hud), Pin::Bottom);
  auto label = [&](const char* name, Vector3 at, int width) {
    SceneObject* o = scene.CreateObject(name, backing->transform());
    o->transform()->SetLocalPosition(at);
    auto* l = o->AddComponent<engine::UILabel>();
    l->SetDimensions(width, 40);
    l->SetDepth(5);
    return l;
  };
  // Labels are 40 high and centred at 35 and -35, so they reach exactly to the backing's edges at
  // 55 and -55. The gap from -15 to 15 between them holds the 14 high bar.
  manager.IngameSpeedometerLabel = label("Speedometer", {0, 35, 0}, 240);
  manager.IngameTotalDriveDistanceLabel = label("TotalDistance", {0, -35, 0}, 240);

  // The bar: a track and an inner bar anchored to it, whose right side follows the speed.
  SceneObject* track = scene.CreateObject("SpeedometerTrack", backing->transform());
  track->transform()->SetLocalPosition({0, 0, 0});
  auto* trackSprite = track->AddComponent<engine::UISprite>();
  trackSprite->SetSpriteName("white");
  trackSprite->SetDimensions(240, 14);
  trackSprite->SetColor({0, 0, 0, 0.45f});
  trackSprite->SetDepth(4);
  SceneObject* inner = scene.CreateObject("SpeedometerInnerBar", track->transform());
  auto* innerSprite = inner->AddComponent<engine::UISprite>();
  innerSprite->SetSpriteName("white");
  innerSprite->SetColor({0.3f, 0.85f, 0.35f, 1});
  innerSprite->SetDepth(5);
  innerSprite->SetAnchor(track->transform());
  // The right side is tied to the track's left edge, so the bar starts empty. A value of 0.5 would
  // fill half of the 240 wide track and 1 all of it, which is why the bar is given no size of its
  // own.
  innerSprite->rightAnchor.relative = 0;
  manager.IngameSpeedometerInnerBar = innerSprite;

  // Hung on the readouts' root instead of the backing, so it is not moved by the pinning to the
  // window's bottom edge.
  SceneObject* angry = scene.CreateObject("AngryComment", root->transform());
  angry->transform()->SetLocalPosition({0, 200, 0});
  auto* text = angry->AddComponent<engine::UILabel>();
  text->SetDimensions(600, 50);
  text->SetDepth(6);
  // The amount is only text here; nothing in this function takes the cash. The bracketed codes
  // colour the words red.
  text->SetText("[FF4444]Watch it! -10 cash[-]");
  // Hidden until the manager shows it.
  angry->SetActive(false);
  manager.AngryComment = angry;
}

// Sets up everything vehicle-related in a loaded scene. Without a manager it logs a warning and
// stops, so neither the HUD nor the flight content is built.
void BuildVehicles(engine::Scene& scene) {
  auto* manager = scene.FindObjectOfType<VehicleManager>(true);
  if (!manager) {
    engine::Log::Warning("content", "no vehicle manager; no roster built");
    return;
  }
  BuildVehicleRoster(scene, *manager);
  // The screens are inactive, which a scene search passes over.
  SceneObject* ui = scene.Find("UI Root");
  // Walks down from the root one name at a time; a missing step gives null, which the following
  // lines pass on.
  engine::Transform* ingame = ui ? ui->transform()->Find("Ingame") : nullptr;
  engine::Transform* hud = ingame ? ingame->Find("VehicleHUD") : nullptr;
  // Falls back to the "Ingame" screen when there is no "VehicleHUD". If both are missing it passes
  // null and no readouts are made, but the flight content is still built.
  BuildVehicleHud(scene, hud ? hud : ingame, *manager);
  BuildFlight(scene);
  // The trailer buttons the framework's HUD already has.
  if (hud) {
    // A button that is not found leaves the manager's pointer unchanged. They are looked up only
    // under "VehicleHUD", not under the fallback parent.
    if (engine::Transform* repair = hud->Find("RepairTrailerButton")) manager->RepairTrailerButton = repair->sceneObject();
    if (engine::Transform* unlink = hud->Find("UnlinkTrailerButton")) manager->UnlinkTrailerButton = unlink->sceneObject();
  }
}

}  // namespace content
