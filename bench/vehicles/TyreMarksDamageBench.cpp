// The frame costs of the vehicles' visible consequences, against a 16.7 ms frame:
// - a frame in which one tyre lays a mark that adds a segment to a full ring of 1,024 (the
//   fade of the oldest half and the one upload of the mesh included), against the same frame
//   without a mark;
// - an impact that dents a 2,000-vertex body mesh and a 2,000-vertex convex collision mesh,
//   with the physics shape rebuilt from it, against the same physics step without one.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/worlds/Worlds.h"
#include "game/vehicles/physics/TireMarksRenderer.h"
#include "game/vehicles/physics/VehicleController.h"
#include "game/vehicles/physics/VehicleDamage.h"

namespace {

using engine::Vector3;

// --- Tyre marks ----------------------------------------------------------------------------------

struct MarksScene {
  engine::Runtime runtime;
  Tandrel::TireMarksRenderer* marks = nullptr;
  int last = -1;
  float z = 0;

  MarksScene() {
    engine::Log::SetStderr(false);
    engine::AttachWorlds(runtime);
    runtime.Build([&](engine::Scene& s) { marks = s.CreateObject("marks")->AddComponent<Tandrel::TireMarksRenderer>(); });
    // A full ring, so every new segment overwrites the oldest and the whole fade range runs.
    for (int i = 0; i < 1200; ++i) Lay();
    runtime.Frame(1.0 / 60);
  }
  void Lay() {
    z += 0.3f;
    last = marks->AddMark({std::sin(z * 0.05f) * 20, 0, z}, Vector3::up, 0.8f, 1.0f, 0.22f, last);
  }
};

void BM_Frame_MarkSegmentAdded(benchmark::State& state) {
  MarksScene scene;
  for (auto _ : state) {
    scene.Lay();
    scene.runtime.Frame(1.0 / 60);
  }
  state.counters["segments"] = scene.marks->segmentCount();
}
BENCHMARK(BM_Frame_MarkSegmentAdded)->Unit(benchmark::kMicrosecond);

void BM_Frame_NoMark(benchmark::State& state) {
  MarksScene scene;
  for (auto _ : state) scene.runtime.Frame(1.0 / 60);
}
BENCHMARK(BM_Frame_NoMark)->Unit(benchmark::kMicrosecond);

// --- Damage --------------------------------------------------------------------------------------

constexpr int kRings = 40, kSegments = 50;  // 2,000 vertices

/// A 4 x 1.4 x 1.8 m ellipsoid around the car's origin, as vertices and triangles.
void Body(std::vector<Vector3>& vertices, std::vector<int>& triangles) {
  for (int r = 0; r < kRings; ++r) {
    const float phi = 3.14159265f * (static_cast<float>(r) + 0.5f) / kRings;
    for (int s = 0; s < kSegments; ++s) {
      const float theta = 6.2831853f * static_cast<float>(s) / kSegments;
      vertices.emplace_back(0.9f * std::sin(phi) * std::cos(theta), 0.6f + 0.7f * std::cos(phi),
                            2.0f * std::sin(phi) * std::sin(theta));
    }
  }
  for (int r = 0; r + 1 < kRings; ++r)
    for (int s = 0; s < kSegments; ++s) {
      const int a = r * kSegments + s, b = r * kSegments + (s + 1) % kSegments, c = a + kSegments, d = b + kSegments;
      triangles.insert(triangles.end(), {a, c, d, a, d, b});
    }
}

struct DamageScene {
  engine::Runtime runtime;
  engine::PhysicsWorld* world = nullptr;
  engine::Rigidbody* body = nullptr;
  Tandrel::VehicleController* controller = nullptr;
  Tandrel::VehicleDamage* damage = nullptr;
  engine::Collision hit;

  DamageScene() {
    using namespace engine;
    Log::SetStderr(false);
    world = &AttachWorlds(runtime);
    runtime.Build([&](Scene& s) {
      SceneObject* road = s.CreateObject("road");
      road->transform()->SetPosition({0, -0.5f, 0});
      auto* ground = road->AddComponent<BoxCollider>();
      ground->SetSize({200, 1, 200});
      SceneObject* car = s.CreateObject("vehicle");
      car->transform()->SetPosition({0, 0.42f, 0});
      body = car->AddComponent<Rigidbody>();
      body->SetMass(1200);
      controller = car->AddComponent<Tandrel::VehicleController>();
      controller->impactInterval = 0;
      controller->impactIntervalRandom = 0;
      const float xs[] = {-0.75f, 0.75f, -0.75f, 0.75f}, zs[] = {1.25f, 1.25f, -1.25f, -1.25f};
      for (int i = 0; i < 4; ++i) {
        SceneObject* w = s.CreateObject("wheel" + std::to_string(i), car->transform());
        w->transform()->SetLocalPosition({xs[i], 0, zs[i]});
        auto* wc = w->AddComponent<WheelCollider>();
        wc->radius = 0.32f;
        wc->suspensionDistance = 0.2f;
        wc->suspensionSpring = JointSpring{40000, 4000, 0.5f};
        Tandrel::VehicleController::Wheel wheel;
        wheel.wheelCollider = wc;
        controller->wheels.push_back(wheel);
      }
      damage = car->AddComponent<Tandrel::VehicleDamage>();
      damage->maxDisplacement = 1000;  // every dent keeps moving vertices
      std::vector<Vector3> vertices;
      std::vector<int> triangles;
      Body(vertices, triangles);
      SceneObject* panels = s.CreateObject("panels", car->transform());
      auto mesh = std::make_shared<Mesh>();
      mesh->SetVertices(vertices);
      mesh->SetTriangles(triangles);
      mesh->RecalculateNormals();
      panels->AddComponent<MeshFilter>()->sharedMesh = mesh;
      damage->meshes.emplace_back(panels->GetComponent<MeshFilter>());
      SceneObject* shell = s.CreateObject("shell", car->transform());
      auto hull = std::make_shared<CollisionMesh>();
      hull->vertices = vertices;
      hull->triangles = triangles;
      auto* collider = shell->AddComponent<MeshCollider>();
      collider->SetConvex(true);
      collider->SetSharedMesh(hull);
      damage->colliders.emplace_back(collider);

      hit.collider = ground;
      hit.sceneObject = road;
      hit.transform = road->transform();
      hit.relativeVelocity = {-12, 0, 0};
      ContactPoint p;
      p.point = {0.9f, 0.6f, 0};
      p.normal = {-1, 0, 0};
      p.otherCollider = ground;
      hit.contacts.push_back(p);
    });
    controller->SetEnabled(false);
    world->Flush();
    for (int i = 0; i < 50; ++i) Step();
  }
  void Step() {
    controller->PublicFixedUpdate();
    world->FixedPreStep(runtime);
    world->FixedStep(runtime);
    world->FixedPostStep(runtime);
  }
};

void BM_Step_DentWithColliderRebuilt(benchmark::State& state) {
  DamageScene scene;
  for (auto _ : state) {
    static_cast<engine::Behaviour*>(scene.controller)->OnCollisionEnter(scene.hit);
    scene.Step();  // the impact dents, the world rebuilds the hull before it steps
  }
  state.counters["meshDamage"] = scene.damage->meshDamage();
}
BENCHMARK(BM_Step_DentWithColliderRebuilt)->Unit(benchmark::kMicrosecond);

void BM_Step_NoImpact(benchmark::State& state) {
  DamageScene scene;
  for (auto _ : state) scene.Step();
}
BENCHMARK(BM_Step_NoImpact)->Unit(benchmark::kMicrosecond);

}  // namespace
