// The traffic's cars: body shapes and paints, wheels and wheel colliders, hazard lights, horn and
// fire sound; the collision sparks, smoke, fire and explosion; the hit sounds; and the settings
// of the traffic manager that go with them.
#include <array>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSynth.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "game/content/Traffic.h"
#include "game/world/AICarHandler.h"
#include "game/world/TrafficLaneManager.h"
#include "game/world/VehicleRefData.h"

namespace content {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vector3;

// Shared by every clip made here. The horn adds two tones sample by sample, which needs both at
// the same rate.
constexpr int kRate = 22050;
// Spawned masses are scaled by the player's mass over 6000 kg, so templates carry six times
// the mass a car should end up with.
constexpr float kMassScale = 6;
constexpr float kWheelRadius = 0.35f;
// Half of this travel goes into the mount height: 0.35 + 0.15 = 0.5 m.
constexpr float kSuspension = 0.3f;
// Wheel colliders sit this high above the car's origin: at rest (half compressed) the tyres
// touch the ground at the origin, where the lane places a car.
constexpr float kMountHeight = kWheelRadius + kSuspension * 0.5f;

// Measures of one body, in metres with the origin on the ground at the car's middle and z forward.
// Keep bodyBottom below bodyTop, and bodyTop more than 0.1 below cabinTop, or the glass gets no
// height.
struct Shape {
  const char* name;
  float length, width;
  float bodyBottom, bodyTop;  // m above the ground
  float cabinLength, cabinTop, cabinShift;  // cabin centre forward of the middle, m
  float axle;                 // m from the middle to each axle
  float massKg;
};

// As an example, the cabin is 2.3 m long and centred at -0.2, so it runs from z = -1.35 to 0.95 on
// a body that reaches 2.25 m each way.
constexpr Shape kSedan{"Sedan", 4.5f, 1.8f, 0.3f, 1.0f, 2.3f, 1.45f, -0.2f, 1.4f, 1250};
constexpr Shape kHatchback{"Hatchback", 3.9f, 1.72f, 0.3f, 1.0f, 2.1f, 1.5f, -0.45f, 1.25f, 1050};
constexpr Shape kVan{"Van", 4.9f, 1.95f, 0.32f, 1.2f, 3.7f, 2.15f, -0.45f, 1.6f, 1900};
// The short cabin, shifted forward by 0.75, spans -0.05 to 1.55 and leaves 2.5 m of low body
// behind it.
constexpr Shape kPickup{"Pickup", 5.1f, 1.9f, 0.38f, 1.15f, 1.6f, 1.85f, 0.75f, 1.65f, 1700};

struct CarPaint {
  const Shape* shape;
  const char* colourName;
  Color colour;
};

// Each row becomes one template named from its shape and colour, such as "TrafficCar_Sedan_Red",
// so a pair should not appear twice.
const CarPaint kCars[] = {
    {&kSedan, "Red", {0.78f, 0.1f, 0.1f, 1}},        {&kSedan, "Silver", {0.72f, 0.74f, 0.76f, 1}},
    {&kHatchback, "Blue", {0.12f, 0.3f, 0.75f, 1}},  {&kHatchback, "Yellow", {0.95f, 0.78f, 0.1f, 1}},
    {&kVan, "White", {0.92f, 0.92f, 0.9f, 1}},       {&kVan, "Green", {0.16f, 0.5f, 0.24f, 1}},
    {&kPickup, "Orange", {0.93f, 0.45f, 0.1f, 1}},   {&kPickup, "Navy", {0.1f, 0.14f, 0.32f, 1}},
};

/// Boxes gathered into one mesh (faces wound clockwise as seen, the renderer's front rule).
class BoxMesh {
 public:
  // Adds six faces, each given by its centre, normal and two half edges. For the winding to come
  // out right, the cross product of the second half edge with the first must point along the
  // normal; the signs below are chosen for that. The factors darken the colour by face: full on
  // top, 0.85 front and back, 0.75 at the sides and 0.6 underneath.
  void Box(Vector3 centre, Vector3 size, const Color& color) {
    const Vector3 h = size * 0.5f;
    Face(centre + Vector3(0, h.y, 0), {0, 1, 0}, {h.x, 0, 0}, {0, 0, h.z}, color);
    Face(centre - Vector3(0, h.y, 0), {0, -1, 0}, {-h.x, 0, 0}, {0, 0, h.z}, Shade(color, 0.6f));
    Face(centre - Vector3(0, 0, h.z), {0, 0, -1}, {h.x, 0, 0}, {0, h.y, 0}, Shade(color, 0.85f));
    Face(centre + Vector3(0, 0, h.z), {0, 0, 1}, {-h.x, 0, 0}, {0, h.y, 0}, Shade(color, 0.85f));
    Face(centre + Vector3(h.x, 0, 0), {1, 0, 0}, {0, 0, h.z}, {0, h.y, 0}, Shade(color, 0.75f));
    Face(centre - Vector3(h.x, 0, 0), {-1, 0, 0}, {0, 0, -h.z}, {0, h.y, 0}, Shade(color, 0.75f));
  }
  // Hands its arrays over by move, so call it once, after the last box has been added.
  std::shared_ptr<engine::Mesh> Build(const std::string& name) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = name;
    mesh->SetVertices(std::move(m_vertices));
    mesh->SetNormals(std::move(m_normals));
    mesh->SetColors(std::move(m_colors));
    mesh->SetTriangles(std::move(m_triangles));
    mesh->RecalculateBounds();
    return mesh;
  }

 private:
  static Color Shade(const Color& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }
  // Faces share no vertices, so each keeps its own normal and shade and the edges stay sharp. The
  // corners run around the face, and the two triangles meet along the diagonal from the first to
  // the third. A box adds 24 vertices and 36 indices.
  void Face(Vector3 c, Vector3 n, Vector3 u, Vector3 v, const Color& color) {
    const int base = static_cast<int>(m_vertices.size());
    for (const Vector3& p : {c - u - v, c - u + v, c + u + v, c + u - v}) {
      m_vertices.push_back(p);
      m_normals.push_back(n);
      m_colors.push_back(color);
    }
    m_triangles.insert(m_triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  std::vector<Vector3> m_vertices, m_normals;
  std::vector<Color> m_colors;
  std::vector<int> m_triangles;
};

// Makes a new material at each call, so hold on to the result where several parts should share
// one.
std::shared_ptr<engine::Material> Paint(const std::string& name, const Color& color) {
  auto material = std::make_shared<engine::Material>();
  material->name = name;
  material->color = color;
  return material;
}

// Puts a mesh in a child object on the traffic layer. The renderer is returned because the car's
// handler needs the one of the painted body.
engine::MeshRenderer* MeshPart(engine::Scene& scene, SceneObject* parent, const std::string& name,
                               std::shared_ptr<engine::Mesh> mesh, std::shared_ptr<engine::Material> material) {
  SceneObject* part = scene.CreateObject(name, parent->transform());
  part->SetLayer(kTrafficLayer);
  part->AddComponent<engine::MeshFilter>()->sharedMesh = std::move(mesh);
  auto* renderer = part->AddComponent<engine::MeshRenderer>();
  renderer->SetSharedMaterial(std::move(material));
  return renderer;
}

engine::AudioClipPtr Horn() {
  auto low = engine::AudioSynth::Tone("low", 370, 0.45f, engine::Waveform::Square, 0.22f, kRate);
  auto high = engine::AudioSynth::Tone("high", 466, 0.45f, engine::Waveform::Square, 0.18f, kRate);
  // Both buffers take the length of the low tone, which fits the high one because duration and
  // rate are the same.
  std::vector<float> a(static_cast<std::size_t>(low->samples())), b(a.size());
  low->GetData(a, 0);
  high->GetData(b, 0);
  // The amplitudes 0.22 and 0.18 add up to 0.4 at most, so the sum stays within the sample range
  // of -1 to 1.
  for (std::size_t i = 0; i < a.size(); ++i) a[i] += b[i];
  auto clip = engine::AudioClip::Create("Horn", low->samples(), 1, kRate);
  clip->SetData(a, 0);
  engine::AudioSynth::ApplyEnvelope(*clip, 0.01f, 0.05f, 0.9f, 0.08f);
  return clip;
}

// Noise under an envelope whose later times scale with the length, so short and long hits keep a
// similar form: 0.7 s gives 0.105 and 0.42, 0.2 s gives 0.03 and 0.12. The looped burning sound is
// made here as well.
engine::AudioClipPtr Crash(const std::string& name, float seconds, float amplitude, std::uint32_t seed) {
  auto clip = engine::AudioSynth::Noise(name, seconds, amplitude, seed, kRate);
  engine::AudioSynth::ApplyEnvelope(*clip, 0.002f, seconds * 0.15f, 0.35f, seconds * 0.6f);
  return clip;
}

// A silent, fully spatial source in an object of its own. A null parent puts that object at the
// top of the scene, and a null clip leaves the source without one, as the hit source uses it.
engine::AudioSource* Source(engine::Scene& scene, SceneObject* parent, const std::string& name,
                            engine::AudioClipPtr clip, bool loop) {
  SceneObject* o = scene.CreateObject(name, parent ? parent->transform() : nullptr);
  auto* source = o->AddComponent<engine::AudioSource>();
  source->clip = std::move(clip);
  source->loop = loop;
  source->playOnAwake = false;
  source->spatialBlend = 1;
  source->minDistance = 5;
  source->maxDistance = 150;
  return source;
}

/// The hazard lights at the four corners: lit (`on`) or unlit.
SceneObject* HazardLights(engine::Scene& scene, SceneObject* car, const Shape& s, bool on) {
  SceneObject* group = scene.CreateObject(on ? "HazardLightsOn" : "HazardLightsOff", car->transform());
  BoxMesh lights;
  const Color amber = on ? Color(1.0f, 0.75f, 0.1f, 1) : Color(0.45f, 0.3f, 0.08f, 1);
  // One lamp per corner, set 0.12 m in from the side. Its centre is 0.01 m beyond the end of the
  // body and it is 0.04 m thick, so it stands out by 0.03 m and is not buried in the paint.
  for (float x : {-1.0f, 1.0f})
    for (float z : {-1.0f, 1.0f})
      lights.Box({x * (s.width * 0.5f - 0.12f), s.bodyTop - 0.18f, z * (s.length * 0.5f + 0.01f)}, {0.22f, 0.12f, 0.04f},
                 amber);
  MeshPart(scene, group, "Lamps", lights.Build("HazardLamps"), Paint("Hazard", Color::white));
  // The lit lamps start hidden where the handler parks a light that is off.
  if (on) group->transform()->SetLocalPosition({0, -10000, 0});
  return group;
}

// Builds one complete car: physics body, painted meshes, wheels, sounds and lights, then the
// references to them in the handler and the vehicle data. The two clips come from the caller and
// are shared between cars, so they must not be altered for one car alone.
SceneObject* CarTemplate(engine::Scene& scene, const CarPaint& paint, const engine::AudioClipPtr& horn,
                         const engine::AudioClipPtr& burning) {
  const Shape& s = *paint.shape;
  SceneObject* car = scene.CreateTemplate(std::string("TrafficCar_") + s.name + "_" + paint.colourName);
  car->SetLayer(kTrafficLayer);
  auto* body = car->AddComponent<engine::Rigidbody>();
  // The sedan's 1250 kg becomes 7500 here; a player of 1000 kg scales that back by a sixth to
  // 1250.
  body->SetMass(s.massKg * kMassScale);
  // A kinematic body without gravity is neither pushed by forces nor falls, so a fresh car stays
  // where it is placed until these two settings are changed.
  body->SetIsKinematic(true);
  body->SetUseGravity(false);
  body->SetCenterOfMass({0, s.bodyBottom + 0.25f, 0});
  // The body's box starts above the wheel mounts, so the suspension casts begin outside it.
  const float boxBottom = kMountHeight + 0.1f;
  auto* box = car->AddComponent<engine::BoxCollider>();
  // For the sedan the box runs from 0.6 m to the roof at 1.45 m, centred at 1.025. It has the full
  // body length at that height, so it also covers the space above the bonnet and boot.
  box->SetCenter({0, (boxBottom + s.cabinTop) * 0.5f, 0});
  box->SetSize({s.width, s.cabinTop - boxBottom, s.length});

  // Paint: the lower body and the roof; glass and trim in their own meshes.
  BoxMesh bodyMesh, glassMesh, trimMesh;
  const float bodyHeight = s.bodyTop - s.bodyBottom;
  // The body boxes are white and take their colour from the paint material. Glass and trim do the
  // reverse, with the colour in the vertices and a white material, which lets one trim mesh hold
  // bumpers, headlights and tail lights.
  bodyMesh.Box({0, s.bodyBottom + bodyHeight * 0.5f, 0}, {s.width, bodyHeight, s.length}, Color::white);
  bodyMesh.Box({0, s.cabinTop - 0.05f, s.cabinShift}, {s.width - 0.12f, 0.1f, s.cabinLength}, Color::white);
  // Fills the gap between the body and the underside of the 0.1 m roof slab, 1.0 to 1.35 m on the
  // sedan. It is slightly narrower and shorter than the roof, so their sides do not coincide and
  // flicker.
  glassMesh.Box({0, (s.bodyTop + s.cabinTop - 0.1f) * 0.5f, s.cabinShift},
                {s.width - 0.16f, s.cabinTop - 0.1f - s.bodyTop, s.cabinLength - 0.1f}, {0.16f, 0.2f, 0.26f, 1});
  const float front = s.length * 0.5f, bumper = s.bodyBottom + 0.12f;
  trimMesh.Box({0, bumper, front}, {s.width + 0.04f, 0.2f, 0.12f}, {0.12f, 0.12f, 0.12f, 1});
  trimMesh.Box({0, bumper, -front}, {s.width + 0.04f, 0.2f, 0.12f}, {0.12f, 0.12f, 0.12f, 1});
  for (float x : {-1.0f, 1.0f}) {
    trimMesh.Box({x * (s.width * 0.5f - 0.3f), s.bodyTop - 0.2f, front + 0.01f}, {0.34f, 0.14f, 0.04f}, {1, 1, 0.9f, 1});
    trimMesh.Box({x * (s.width * 0.5f - 0.3f), s.bodyTop - 0.2f, -front - 0.01f}, {0.3f, 0.14f, 0.04f}, {0.8f, 0.05f, 0.05f, 1});
  }
  engine::MeshRenderer* paintRenderer =
      MeshPart(scene, car, "Paint", bodyMesh.Build(std::string("Body") + s.name), Paint(paint.colourName, paint.colour));
  MeshPart(scene, car, "Glass", glassMesh.Build("Glass"), Paint("Glass", Color::white));
  MeshPart(scene, car, "Trim", trimMesh.Build("Trim"), Paint("Trim", Color::white));

  auto* handler = car->AddComponent<AICarHandler>();
  auto* parts = car->AddComponent<VehicleRefData>();
  auto tyreMaterial = Paint("Tyre", {0.08f, 0.08f, 0.08f, 1});
  const char* names[4] = {"FL", "FR", "RL", "RR"};
  // Even indices are on the left and odd ones on the right, with the first two in front, matching
  // the order of the names. On the sedan, wheel 0 sits at x = -0.72, z = 1.4.
  for (int i = 0; i < 4; ++i) {
    const float x = (i % 2 == 0 ? -1.0f : 1.0f) * (s.width * 0.5f - 0.18f);
    const float z = (i < 2 ? 1.0f : -1.0f) * s.axle;
    // The visual wheel spins about its own x axis; the tyre mesh lies along it.
    SceneObject* wheel = scene.CreateObject(std::string("Wheel_") + names[i], car->transform());
    // One radius above the origin, so the tyre just touches the ground when the car stands at lane
    // height.
    wheel->transform()->SetLocalPosition({x, kWheelRadius, z});
    SceneObject* tyre = engine::CreatePrimitive(scene, engine::PrimitiveType::Cylinder, "Tyre", wheel->transform());
    // The cylinder stands along y; a quarter turn about z lays it along the axle. Its y scale
    // therefore sets the tyre's width, and the other two its diameter.
    tyre->transform()->SetLocalEulerAngles({0, 0, 90});
    tyre->transform()->SetLocalScale({kWheelRadius * 2, 0.12f, kWheelRadius * 2});
    tyre->GetComponent<engine::MeshRenderer>()->SetSharedMaterial(tyreMaterial);
    parts->Wheels.emplace_back(wheel->transform());
    handler->Config.WheelTransforms.emplace_back(wheel->transform());

    // The collider has its own object beside the visual wheel, so that turning the wheel does not
    // turn the collider. It is 0.15 m higher than the wheel's centre, half the suspension travel.
    SceneObject* mount = scene.CreateObject(std::string("WheelCollider_") + names[i], car->transform());
    mount->SetLayer(kTrafficLayer);
    mount->transform()->SetLocalPosition({x, kMountHeight, z});
    auto* collider = mount->AddComponent<engine::WheelCollider>();
    collider->radius = kWheelRadius;
    collider->suspensionDistance = kSuspension;
    collider->suspensionSpring.spring = 45000;
    collider->suspensionSpring.damper = 5000;
    collider->forwardFriction.stiffness = 1;
    collider->sidewaysFriction.stiffness = 1;
    (i < 2 ? handler->Config.FrontWheels : handler->Config.RearWheels).emplace_back(collider);
  }
  handler->Config.CenterOfMass = {0, -0.1f, 0};
  handler->Config.ForwardStiffness = 1;
  handler->Config.SidewaysStiffness = 1.2f;
  handler->VehicleBodyRenderer = paintRenderer;
  handler->BurningAudioSource = Source(scene, car, "BurningSound", burning, true);

  parts->HornAudio = Source(scene, car, "Horn", horn, false);
  parts->Rigidbody = body;
  parts->CarHandlerScript = handler;
  parts->ColliderObj = car;
  // Two separate groups with lamps at the same offsets, differing in colour and in where the group
  // starts.
  parts->HazardLightsOff = HazardLights(scene, car, s, false)->transform();
  parts->HazardLightsOn = HazardLights(scene, car, s, true)->transform();
  return car;
}

// Makes a particle template with the settings the effects share, then lets the callback set the
// rest. The callback runs last, so it can override what is set here. It is a plain function
// pointer, so the lambdas passed in cannot capture anything.
SceneObject* Effect(engine::Scene& scene, const std::string& name, const Color& color,
                    void (*configure)(engine::ParticleSystem&)) {
  SceneObject* o = scene.CreateTemplate(name);
  auto* particles = o->AddComponent<engine::ParticleSystem>();
  particles->main.startColor = color;
  particles->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
  particles->material = Paint(name, Color::white);
  configure(*particles);
  return o;
}

}  // namespace

// Fills in the manager's templates, effects, sounds and layer masks. Old car templates are cleared
// first, so a second call does not double the list. The horn and burning clips are made once and
// shared by all the cars.
void BuildTrafficCars(engine::Scene& scene, TrafficLaneManager& manager) {
  const engine::AudioClipPtr horn = Horn();
  const engine::AudioClipPtr burning = Crash("Burning", 1.5f, 0.25f, 17);
  manager.CarTemplates.clear();
  for (const CarPaint& paint : kCars) {
    VehicleTrafficData entry;
    entry.VehicleObj = CarTemplate(scene, paint, horn, burning);
    manager.CarTemplates.push_back(std::move(entry));
  }

  // A short burst that does not repeat: 220 particles a second for 0.15 s make about 33 sparks.
  manager.HitParticle = Effect(scene, "TrafficSpark", {1.0f, 0.82f, 0.35f, 1}, [](engine::ParticleSystem& p) {
    p.main.loop = false;
    p.main.duration = 0.15f;
    p.main.startLifetime = 0.35f;
    p.main.startSpeed = 7;
    p.main.startSize = 0.12f;
    p.main.gravityModifier = 1;
    p.main.playOnAwake = false;
    p.emission.rateOverTime = 220;
    p.shape.angle = 70;
    p.shape.radius = 0.1f;
  });
  // Negative gravity lets the smoke drift upwards. Looping is left at the particle system's
  // default, unlike the sparks and the explosion, which turn it off.
  manager.SmokeParticlesTemplate = Effect(scene, "TrafficSmoke", {0.6f, 0.6f, 0.6f, 0.8f}, [](engine::ParticleSystem& p) {
    p.main.startLifetime = 2.5f;
    p.main.startSpeed = 1.2f;
    p.main.startSize = 1.3f;
    p.main.gravityModifier = -0.08f;
    p.emission.rateOverTime = 0.5f;
    p.shape.angle = 20;
    p.shape.radius = 0.4f;
  });
  manager.FireParticlesTemplate = Effect(scene, "TrafficFire", {1.0f, 0.5f, 0.1f, 0.9f}, [](engine::ParticleSystem& p) {
    p.main.startLifetime = 0.6f;
    p.main.startSpeed = 3;
    p.main.startSize = 0.9f;
    p.emission.rateOverTime = 5;
    p.shape.angle = 15;
    p.shape.radius = 0.6f;
  });
  manager.ExplosionParticlesTemplate =
      Effect(scene, "TrafficExplosion", {1.0f, 0.62f, 0.15f, 1}, [](engine::ParticleSystem& p) {
        p.main.loop = false;
        p.main.duration = 0.3f;
        p.main.startLifetime = 1.1f;
        p.main.startSpeed = 9;
        p.main.startSize = 1.8f;
        // Over the 0.3 s duration this comes to about 120 particles.
        p.emission.rateOverTime = 400;
        p.shape.angle = 80;
        p.shape.radius = 1;
      });

  SceneObject* sounds = scene.CreateObject("TrafficHitSource", manager.transform());
  // The source starts without a clip; the big and small hit sounds are kept apart in the manager's
  // own fields.
  manager.HitSource = Source(scene, sounds, "HitSource", nullptr, false);
  manager.BigHitSound = Crash("BigHit", 0.7f, 0.9f, 23);
  manager.SmallHitSound = Crash("SmallHit", 0.2f, 0.6f, 29);
  manager.BurntMaterial = Paint("Burnt", {0.08f, 0.07f, 0.07f, 1});

  manager.TrafficActionWhenHit = TrafficLaneManager::ActionWhenHit::SmartAIDynamicallyRejoin;
  // The layer fields hold bit masks, not layer numbers: layer 10 becomes 1024. A bare kRoadLayer
  // would select layers 1 and 3 instead.
  manager.RoadLayer = 1 << kRoadLayer;
  // Layer 0 plus the player and the traffic, 1 + 2048 + 4096 = 6145. The road layer is left out,
  // so the surface the cars drive on does not count as an obstacle.
  manager.ObstacleLayer = 1 | (1 << kPlayerLayer) | (1 << kTrafficLayer);
  manager.PlayerLayer = 1 << kPlayerLayer;
  manager.AILayer = 1 << kTrafficLayer;
}

}  // namespace content
