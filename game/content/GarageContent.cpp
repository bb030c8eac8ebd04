// The garage set: a workshop hall the vehicle stands in while the player chooses, lit by the
// sun through its open roof lights. Built from boxes; the floor collides so a vehicle rests on it.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "game/content/EconomyContent.h"
#include "game/framework/GameManager.h"
#include "game/jobs/GarageManager.h"

namespace content {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vector3;

constexpr float kHalf = 11;    // m, half the hall's width and depth
constexpr float kHeight = 6;   // m, up to the roof
constexpr float kWall = 0.4f;  // m
const Vector3 kSpawnOnTurntable{0, 0.6f, 0};  // m, local to the hall

// A coloured box of `size` centred at `centre` (local to `parent`).
SceneObject* Block(engine::Scene& scene, SceneObject* parent, const std::string& name, Vector3 centre, Vector3 size,
                   const Color& color, bool collides = false) {
  SceneObject* o = engine::CreatePrimitive(scene, engine::PrimitiveType::Cube, name, parent->transform());
  o->transform()->SetLocalPosition(centre);
  o->transform()->SetLocalScale(size);
  auto material = std::make_shared<engine::Material>();
  material->name = name;
  material->color = color;
  o->GetComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
  if (collides) o->AddComponent<engine::BoxCollider>();
  return o;
}

void FloorAndWalls(engine::Scene& scene, SceneObject* hall) {
  const Color floor{0.34f, 0.35f, 0.38f, 1}, wall{0.78f, 0.74f, 0.66f, 1}, trim{0.9f, 0.55f, 0.12f, 1};
  Block(scene, hall, "Floor", {0, -0.25f, 0}, {2 * kHalf, 0.5f, 2 * kHalf}, floor, true);
  // Floor tiles in a checker, a hand's breadth above the slab.
  for (int x = -5; x < 5; ++x)
    for (int z = -5; z < 5; ++z)
      if ((x + z) % 2 == 0)
        Block(scene, hall, "Tile", {x * 2.0f + 1, 0.005f, z * 2.0f + 1}, {1.98f, 0.01f, 1.98f}, {0.42f, 0.43f, 0.47f, 1});
  // The turntable the vehicle stands on, with its yellow rim.
  Block(scene, hall, "Turntable", {0, 0.02f, 0}, {7, 0.04f, 7}, {0.2f, 0.2f, 0.22f, 1});
  for (float s : {-1.0f, 1.0f}) {
    Block(scene, hall, "TurntableRim", {0, 0.05f, s * 3.5f}, {7, 0.05f, 0.2f}, trim);
    Block(scene, hall, "TurntableRim", {s * 3.5f, 0.05f, 0}, {0.2f, 0.05f, 7}, trim);
  }
  Block(scene, hall, "WallNorth", {0, kHeight / 2, kHalf}, {2 * kHalf, kHeight, kWall}, wall, true);
  Block(scene, hall, "WallSouth", {0, kHeight / 2, -kHalf}, {2 * kHalf, kHeight, kWall}, wall, true);
  Block(scene, hall, "WallEast", {kHalf, kHeight / 2, 0}, {kWall, kHeight, 2 * kHalf}, wall, true);
  Block(scene, hall, "WallWest", {-kHalf, kHeight / 2, 0}, {kWall, kHeight, 2 * kHalf}, wall, true);
  // A band of orange along every wall at bumper height.
  Block(scene, hall, "Stripe", {0, 1, kHalf - 0.25f}, {2 * kHalf, 0.3f, 0.1f}, trim);
  Block(scene, hall, "Stripe", {0, 1, -kHalf + 0.25f}, {2 * kHalf, 0.3f, 0.1f}, trim);
  Block(scene, hall, "Stripe", {kHalf - 0.25f, 1, 0}, {0.1f, 0.3f, 2 * kHalf}, trim);
  Block(scene, hall, "Stripe", {-kHalf + 0.25f, 1, 0}, {0.1f, 0.3f, 2 * kHalf}, trim);
  // Roof beams; the sun comes in between them.
  for (int i = -2; i <= 2; ++i)
    Block(scene, hall, "RoofBeam", {i * 4.5f, kHeight, 0}, {0.5f, 0.5f, 2 * kHalf}, {0.3f, 0.3f, 0.33f, 1});
}

void Props(engine::Scene& scene, SceneObject* hall) {
  // The roller door on the north wall.
  Block(scene, hall, "GarageDoor", {0, 2.2f, kHalf - 0.3f}, {7, 4.4f, 0.15f}, {0.55f, 0.58f, 0.62f, 1});
  for (int i = 0; i < 8; ++i)
    Block(scene, hall, "DoorSlat", {0, 0.3f + i * 0.55f, kHalf - 0.4f}, {7, 0.06f, 0.05f}, {0.4f, 0.42f, 0.45f, 1});
  // Work bench, tool board and a tyre stack by the west wall.
  Block(scene, hall, "WorkBench", {-kHalf + 1, 0.45f, -4}, {1.2f, 0.9f, 4}, {0.45f, 0.3f, 0.18f, 1}, true);
  Block(scene, hall, "ToolBoard", {-kHalf + 0.3f, 2.2f, -4}, {0.1f, 1.6f, 3.6f}, {0.25f, 0.45f, 0.3f, 1});
  for (int i = 0; i < 4; ++i)
    Block(scene, hall, "Tyre", {-kHalf + 1.2f, 0.15f + i * 0.3f, 4}, {1.1f, 0.28f, 1.1f}, {0.1f, 0.1f, 0.1f, 1});
  // Oil drums and a red tool chest by the east wall.
  for (int i = 0; i < 3; ++i)
    Block(scene, hall, "Drum", {kHalf - 1, 0.6f, -6.0f + i * 1.1f}, {0.8f, 1.2f, 0.8f}, {0.15f, 0.35f, 0.7f, 1});
  Block(scene, hall, "ToolChest", {kHalf - 1, 0.7f, 4}, {1, 1.4f, 1.8f}, {0.8f, 0.12f, 0.1f, 1}, true);
  // Lamps hanging from the beams.
  for (float x : {-4.5f, 4.5f})
    for (float z : {-5.0f, 5.0f})
      Block(scene, hall, "Lamp", {x, kHeight - 0.6f, z}, {1.2f, 0.15f, 0.4f}, {1, 0.97f, 0.8f, 1});
}

// The garage's one spawn point: on the turntable while the garage set shows, and on the active
// map's spawn point otherwise, because level entry spawns at the garage spawn point before it
// shows play without the garage.
class GarageSpawnPlacement : public engine::Behaviour {
  ENGINE_COMPONENT(GarageSpawnPlacement)

 public:
  engine::Ref<engine::SceneObject> hall;
  GarageSpawnPlacement() = default;

  void Place() {
    const SceneObject* set = hall.get();
    if (set && set->activeSelf()) {
      transform()->SetPositionAndRotation(set->transform()->TransformPoint(kSpawnOnTurntable),
                                          set->transform()->rotation());
      return;
    }
    const GameManager* game = GameManager::Instance.get();
    if (const engine::Transform* spawn = game ? game->GetSpawnTransform() : nullptr)
      transform()->SetPositionAndRotation(spawn->position(), spawn->rotation());
  }

 protected:
  void Start() override { Place(); }
  void Update() override { Place(); }
};

// On the garage set: its opening moves the spawn point in before the vehicle is placed there.
class GarageSetShown : public engine::Behaviour {
  ENGINE_COMPONENT(GarageSetShown)

 public:
  engine::Ref<GarageSpawnPlacement> placement;
  GarageSetShown() = default;

 protected:
  void OnEnable() override {
    if (GarageSpawnPlacement* p = placement.get()) p->Place();
  }
};

}  // namespace

void BuildGarageSet(engine::Scene& scene, GarageManager& garage) {
  SceneObject* hall = scene.CreateObject("Garage");
  hall->transform()->SetPosition(kGaragePosition);
  FloorAndWalls(scene, hall);
  Props(scene, hall);
  // The vehicle stands in the middle of the turntable, facing the door, while the set shows.
  SceneObject* spawn = scene.CreateObject("GarageSpawnPoint");
  auto* placement = spawn->AddComponent<GarageSpawnPlacement>();
  placement->hall = hall;
  hall->AddComponent<GarageSetShown>()->placement = placement;
  spawn->transform()->SetPosition(hall->transform()->TransformPoint(kSpawnOnTurntable));
  garage.garageObject = hall;
  garage.spawnPoint = spawn;
  // Shown while the garage is open.
  hall->SetActive(false);
}

}  // namespace content
