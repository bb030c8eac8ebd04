/*
 * While the guide is wanted, casts one ray down from each wheel collider per frame and fits a line
 * and a marker to the hit. Start builds the pairs once, hidden and parented to the colliders, in
 * the order of the controller's wheels. Update matches wheel i to lineObjects[i] and
 * bottomObjects[i], so the three lists must keep that order. Awake has to find Car first: without
 * it Start builds nothing and Update only hides.
 */
#include "game/vehicles/GroundCaster.h"

#include <string>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/controls/InputManager.h"
#include "game/vehicles/WingStateHandler.h"
#include "game/vehicles/physics/VehicleController.h"

namespace {
using engine::Quaternion;
using engine::Vector3;

// Accepts null, and calls SetActive only on a real change, so it can run every frame for every
// object.
void SetShown(engine::SceneObject* o, bool shown) {
  if (o && o->activeSelf() != shown) o->SetActive(shown);
}
}  // namespace

void GroundCaster::Awake() { Car = GetComponent<Tandrel::VehicleController>(); }

void GroundCaster::Start() {
  Tandrel::VehicleController* car = Car.get();
  if (!car) return;
  engine::Scene& s = scene();
  auto cube = engine::Mesh::CreatePrimitive(engine::PrimitiveType::Cube);
  int index = 0;
  // A wheel without a collider still gets a pair, with no parent, so the later indices stay in
  // step with the wheels.
  for (const Tandrel::VehicleController::Wheel& w : car->wheels) {
    engine::WheelCollider* collider = w.wheelCollider.get();
    engine::Transform* parent = collider ? collider->transform() : nullptr;
    engine::SceneObject* pair[2] = {nullptr, nullptr};
    for (int k = 0; k < 2; ++k) {
      engine::SceneObject* o = s.CreateObject((k == 0 ? "GroundLine" : "GroundMarker") + std::to_string(index), parent);
      o->transform()->SetLocalPosition(Vector3::zero);
      o->transform()->SetLocalRotation(Quaternion::identity);
      const std::shared_ptr<engine::Mesh>& mesh = k == 0 ? lineMesh : bottomMesh;
      o->AddComponent<engine::MeshFilter>()->sharedMesh = mesh ? mesh : cube;
      auto* renderer = o->AddComponent<engine::MeshRenderer>();
      if (casterMaterial) renderer->SetSharedMaterial(casterMaterial);
      // Guides only show: nothing may touch them.
      for (engine::Collider* c : o->GetComponents<engine::Collider>()) s.DestroyImmediate(c);
      // Pairs start hidden; Update shows them once a ray hits.
      o->SetActive(false);
      pair[k] = o;
    }
    lineObjects.emplace_back(pair[0]);
    bottomObjects.emplace_back(pair[1]);
    ++index;
  }
}

// Every condition must hold in the same frame; a single wheel touching the ground ends the guide,
// and a missing singleton counts as no.
bool GroundCaster::Guiding() const {
  const WingStateHandler* wings = WingStateHandler::Instance.get();
  const Tandrel::VehicleController* car = Car.get();
  InputManager* input = InputManager::Instance.get();
  return wings && wings->IsWingsDeployed && car && car->groundedWheels == 0 && input && input->GetHandbrake() != 0;
}

void GroundCaster::Update() {
  Tandrel::VehicleController* car = Car.get();
  if (!car || !Guiding()) {
    HideAll();
    return;
  }
  // The vehicle's own shell would catch the rays that start inside it.
  const int mask = engine::LayerMasks::kAllLayers & ~(1 << sceneObject()->layer());
  bool anyHit = false;
  for (std::size_t i = 0; i < car->wheels.size() && i < lineObjects.size(); ++i) {
    engine::WheelCollider* collider = car->wheels[i].wheelCollider.get();
    engine::SceneObject* line = lineObjects[i].get();
    engine::SceneObject* marker = bottomObjects[i].get();
    engine::RaycastHit hit;
    const Vector3 from = collider ? collider->transform()->position() : Vector3::zero;
    // A wheel with no collider or no ground within reach hides only its own pair; the other wheels
    // keep theirs.
    if (!collider || !engine::Physics::Raycast(from, Vector3::down, hit, kReach, mask)) {
      SetShown(line, false);
      SetShown(marker, false);
      continue;
    }
    anyHit = true;
    if (line) {
      engine::Transform* t = line->transform();
      t->SetLocalPosition(Vector3::zero);
      // The height difference becomes the length: a wheel at y 12 over ground at y 7.5 gives a y
      // scale of 4.5.
      t->SetLocalScale({1, from.y - hit.point.y, 1});
      // Sets the world rotation, because the parent turns with the vehicle and the line would
      // otherwise lean when it banks.
      t->SetRotation(Quaternion::identity);
      SetShown(line, true);
    }
    if (marker) {
      engine::Transform* t = marker->transform();
      t->SetPosition(hit.point);
      t->SetLocalScale({1, 1, 1});
      // Tilts the marker's up axis onto the surface normal, so it lies flat on a slope.
      t->SetRotation(Quaternion::FromToRotation(Vector3::up, hit.normal));
      SetShown(marker, true);
    }
  }
  // Also reaches pairs beyond the current wheel count, which the loop never visits.
  if (!anyHit) HideAll();
}

void GroundCaster::HideAll() {
  for (auto& o : lineObjects) SetShown(o.get(), false);
  for (auto& o : bottomObjects) SetShown(o.get(), false);
}
