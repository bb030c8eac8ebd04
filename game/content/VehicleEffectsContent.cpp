#include "game/content/VehicleEffectsContent.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/InputDevices.h"
#include "engine/input/KeyCode.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/framework/MonoBase.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/vehicles/physics/VehicleController.h"
#include "game/vehicles/physics/VehicleDamage.h"
#include "game/vehicles/physics/VehicleTireEffects.h"
#include "game/vehicles/physics/VehicleVisualEffects.h"

namespace content {
namespace {

using engine::SceneObject;
using engine::Transform;
using engine::Vector3;

// The parts that are knocked loose rather than dented: bumpers, bars, spoilers, headlights.
bool IsLoosePart(const std::string& name) {
  static const char* const kParts[] = {"Bumper", "RearBumper", "PushBar", "Spoiler", "LightBar", "HeadlightL",
                                       "HeadlightR", "Headlight", "NumberBoard", "RearGuard", "Screen"};
  return std::find(std::begin(kParts), std::end(kParts), name) != std::end(kParts);
}

// Meshes under `looks`, the rider's figure aside (a rider is not a panel).
void CollectLooks(Transform* t, Tandrel::VehicleDamage& damage) {
  if (t->name() == "Rider") return;
  SceneObject* o = t->sceneObject();
  if (IsLoosePart(t->name())) damage.nodes.emplace_back(t);
  else if (auto* filter = o->GetComponent<engine::MeshFilter>()) damage.meshes.emplace_back(filter);
  for (int i = 0; i < t->childCount(); ++i) CollectLooks(t->GetChild(i), damage);
}

// The box of a shell as a convex collision mesh, so it dents: its corners inset by the hull's
// collision margin, so the hull keeps the box's size.
std::shared_ptr<engine::CollisionMesh> ShellMesh(Vector3 centre, Vector3 size) {
  constexpr float kMargin = 0.04f;
  const Vector3 h = Vector3::Max(size * 0.5f - Vector3(kMargin, kMargin, kMargin), Vector3(0.01f, 0.01f, 0.01f));
  auto mesh = std::make_shared<engine::CollisionMesh>();
  for (int i = 0; i < 8; ++i)
    mesh->vertices.push_back(centre + Vector3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z));
  // Two triangles per face (the hull needs only the corners; the triangles keep the mesh whole).
  mesh->triangles = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                     2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
  return mesh;
}

void DentableShells(engine::Scene& scene, SceneObject* root, Tandrel::VehicleDamage& damage) {
  for (int i = 0; i < root->transform()->childCount(); ++i) {
    SceneObject* o = root->transform()->GetChild(i)->sceneObject();
    if (o->name().rfind("Shell", 0) != 0) continue;
    auto* box = o->GetComponent<engine::BoxCollider>();
    if (!box) continue;
    const Vector3 centre = box->center(), size = box->size();
    scene.DestroyImmediate(box);
    auto* hull = o->AddComponent<engine::MeshCollider>();
    hull->SetConvex(true);
    hull->SetSharedMesh(ShellMesh(centre, size));
    damage.colliders.emplace_back(hull);
  }
}

SceneObject* Lamp(engine::Scene& scene, SceneObject* parent, const Transform& tail,
                  const std::shared_ptr<engine::Mesh>& cube, const std::shared_ptr<engine::Material>& glow) {
  SceneObject* o = scene.CreateObject("Brake" + tail.name(), parent->transform());
  // Just behind the tail light and a little larger, so it shows over it.
  o->transform()->SetPosition(tail.position() - tail.forward() * 0.012f);
  o->transform()->SetRotation(tail.rotation());
  o->transform()->SetLocalScale(Vector3::Scale(tail.localScale(), Vector3(1.15f, 1.3f, 0.6f)));
  o->AddComponent<engine::MeshFilter>()->sharedMesh = cube;
  o->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(glow);
  return o;
}

void BrakeLights(engine::Scene& scene, SceneObject* root, Transform* looks, Tandrel::VehicleVisualEffects& fx) {
  std::vector<Transform*> tails;
  for (engine::MeshFilter* f : looks->sceneObject()->GetComponentsInChildren<engine::MeshFilter>(true))
    if (f->sceneObject()->name().rfind("TailLight", 0) == 0) tails.push_back(f->transform());
  if (tails.empty()) return;
  SceneObject* lights = scene.CreateObject("BrakeLights", looks);
  lights->transform()->SetLocalPosition(Vector3::zero);
  auto cube = engine::Mesh::CreatePrimitive(engine::PrimitiveType::Cube);
  auto glow = std::make_shared<engine::Material>();
  glow->name = "BrakeLight";
  glow->color = {1.0f, 0.12f, 0.08f, 1};
  for (Transform* tail : tails) Lamp(scene, lights, *tail, cube, glow);
  lights->SetActive(false);
  fx.brakeLightObject = lights;
  (void)root;
}

// A small wheel in front of the driver's eye: a rim and a spoke on a hub that turns about its
// own z, the axis towards the driver.
void SteeringWheel(engine::Scene& scene, SceneObject* root, Tandrel::VehicleVisualEffects& fx) {
  Transform* eye = root->transform()->Find("DriverEye");
  if (!eye) return;
  SceneObject* hub = scene.CreateObject("SteeringWheel", root->transform());
  hub->transform()->SetLocalPosition(eye->localPosition() + Vector3(0, -0.3f, 0.42f));
  hub->transform()->SetLocalEulerAngles({-25, 0, 0});
  auto dark = std::make_shared<engine::Material>();
  dark->name = "SteeringWheel";
  dark->color = {0.1f, 0.1f, 0.11f, 1};
  auto part = [&](const char* name, engine::PrimitiveType type, Vector3 scale, Vector3 euler) {
    SceneObject* o = scene.CreateObject(name, hub->transform());
    o->transform()->SetLocalEulerAngles(euler);
    o->transform()->SetLocalScale(scale);
    o->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::CreatePrimitive(type);
    o->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(dark);
  };
  part("Rim", engine::PrimitiveType::Cylinder, {0.36f, 0.015f, 0.36f}, {90, 0, 0});
  part("Spoke", engine::PrimitiveType::Cube, {0.34f, 0.04f, 0.03f}, {0, 0, 0});
  fx.steeringWheel = hub->transform();
}

}  // namespace

void RepairPadButton::Update() {
  if (!engine::Input::GetKeyDown(engine::JoystickButton(0, button))) return;
  const ScreenManager* screens = MonoBase::screenMan();
  if (screens && !screens->IsIngame()) return;
  if (auto* damage = GetComponent<Tandrel::VehicleDamage>()) damage->Repair();
}

void FitVehicleEffects(engine::Scene& scene, SceneObject* root) {
  if (!root) return;
  auto* controller = root->GetComponent<Tandrel::VehicleController>();
  const bool bike = controller && controller->isBike;
  Transform* looks = root->transform()->Find(bike ? "FakeBike" : "Body");

  if (auto* damage = root->GetComponent<Tandrel::VehicleDamage>()) {
    // Kerbs and light knocks leave the body alone; a crash at town speed dents it by a hand's
    // breadth around the impact.
    damage->minVelocity = 3.0f;
    damage->multiplier = 6.0f;
    damage->damageRadius = 1.2f;
    damage->maxDisplacement = 0.25f;
    damage->maxVertexFracture = 0.05f;
    damage->vertexRepairRate = 0.25f;
    if (looks) CollectLooks(looks, *damage);
    DentableShells(scene, root, *damage);
    root->AddComponent<RepairPadButton>();
  }
  if (auto* tyres = root->GetComponent<Tandrel::VehicleTireEffects>()) tyres->tireWidth = bike ? 0.12f : 0.22f;

  auto* fx = root->AddComponent<Tandrel::VehicleVisualEffects>();
  if (looks) BrakeLights(scene, root, looks, *fx);
  if (!bike) SteeringWheel(scene, root, *fx);
}

}  // namespace content
