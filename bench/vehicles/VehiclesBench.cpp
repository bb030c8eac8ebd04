// One physics step of one player vehicle (the vehicle controller and its four wheel colliders)
// in a world with 30 kinematic traffic bodies moved every step, against the same scene with the
// wheel colliders alone driving the car and no controller. Heap allocations are counted per
// step (operator new is replaced below) and reported as the "allocs" counter; the aim is none.

#include <benchmark/benchmark.h>

#include "bench/support/CountingAllocator.h"

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/worlds/Worlds.h"
#include "game/vehicles/physics/VehicleController.h"

namespace {

constexpr float kDt = 0.02f;
constexpr int kTraffic = 30;
constexpr float kWheelX[4] = {-0.75f, 0.75f, -0.75f, 0.75f};
constexpr float kWheelZ[4] = {1.25f, 1.25f, -1.25f, -1.25f};

engine::Vector3 TrafficPosition(int car, int step) {
  const float x = 40.0f + static_cast<float>(car % 6) * 10.0f;
  const float z = -80.0f + static_cast<float>(car / 6) * 30.0f + static_cast<float>(step % 1000) * kDt * 2.0f;
  return engine::Vector3(x, 0.8f, z);
}

/// A 1,200 kg car on a flat road among 30 kinematic traffic boxes; it drives in a circle, so
/// it stays on the road however long the benchmark runs.
struct VehicleScene {
  engine::Runtime runtime;
  engine::PhysicsWorld* world = nullptr;
  std::vector<engine::Rigidbody*> traffic;
  engine::Rigidbody* body = nullptr;
  Tandrel::VehicleController* controller = nullptr;
  std::vector<engine::WheelCollider*> wheels;
  int stepIndex = 0;

  explicit VehicleScene(bool withController) {
    using namespace engine;
    Log::SetStderr(false);
    world = &AttachWorlds(runtime);
    runtime.Build([&](Scene& s) {
      SceneObject* road = s.CreateObject("road");
      road->transform()->SetPosition(Vector3(0, -0.5f, 0));
      road->AddComponent<BoxCollider>()->SetSize(Vector3(200, 1, 200));
      for (int i = 0; i < kTraffic; ++i) {
        SceneObject* o = s.CreateObject("traffic");
        o->transform()->SetPosition(TrafficPosition(i, 0));
        o->AddComponent<BoxCollider>()->SetSize(Vector3(1.8f, 1.4f, 4.2f));
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetIsKinematic(true);
        traffic.push_back(rb);
      }
      SceneObject* car = s.CreateObject("vehicle");
      car->transform()->SetPosition(Vector3(0, 0.42f, 0));
      auto* shell = car->AddComponent<BoxCollider>();
      shell->SetSize(Vector3(1.7f, 0.5f, 4.0f));
      shell->SetCenter(Vector3(0, 0.4f, 0));
      body = car->AddComponent<Rigidbody>();
      body->SetMass(1200.0f);
      if (withController) controller = car->AddComponent<Tandrel::VehicleController>();
      for (int i = 0; i < 4; ++i) {
        SceneObject* w = s.CreateObject("wheel" + std::to_string(i), car->transform());
        w->transform()->SetLocalPosition(Vector3(kWheelX[i], 0, kWheelZ[i]));
        auto* wc = w->AddComponent<WheelCollider>();
        wc->radius = 0.32f;
        wc->suspensionDistance = 0.2f;
        wc->suspensionSpring = JointSpring{40000.0f, 4000.0f, 0.5f};
        wheels.push_back(wc);
        if (controller) {
          Tandrel::VehicleController::Wheel wheel;
          wheel.wheelCollider = wc;
          wheel.steer = i < 2;
          wheel.drive = i >= 2;
          wheel.handbrake = i >= 2;
          controller->wheels.push_back(wheel);
        }
      }
    });
    if (controller) {
      // Stepped through its hooks from here on, as the suspension component does in the game.
      controller->SetEnabled(false);
      controller->throttleInput = 0.4f;
      controller->steerInput = 1.0f;
    } else {
      // The wheels' own tyres drive the car round the same kind of circle.
      for (int i = 0; i < 4; ++i) {
        if (i < 2) wheels[static_cast<std::size_t>(i)]->SetSteerAngle(30.0f);
        else wheels[static_cast<std::size_t>(i)]->SetMotorTorque(300.0f);
      }
    }
    world->Flush();
    for (int i = 0; i < 200; ++i) Step();  // settled and moving
  }

  [[gnu::noinline]] void Step() {
    ++stepIndex;
    for (int i = 0; i < kTraffic; ++i) traffic[static_cast<std::size_t>(i)]->MovePosition(TrafficPosition(i, stepIndex));
    if (controller) controller->PublicFixedUpdate();
    world->FixedPreStep(runtime);
    world->FixedStep(runtime);
    world->FixedPostStep(runtime);
    // One frame per step, as at 50 frames a second: steering and wheel poses.
    if (controller) controller->PublicUpdate();
  }
};

void Report(benchmark::State& state, long long allocations) {
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void BM_VehicleStep_WithController(benchmark::State& state) {
  VehicleScene scene(true);
  const long long before = zindle::bench::AllocationCount();
  for (auto _ : state) scene.Step();
  Report(state, zindle::bench::AllocationCount() - before);
  state.counters["speed_mps"] = scene.controller->speed();
  state.counters["from_centre_m"] = scene.body->position().magnitude();
}
BENCHMARK(BM_VehicleStep_WithController);

void BM_VehicleStep_WheelsOnly(benchmark::State& state) {
  VehicleScene scene(false);
  const long long before = zindle::bench::AllocationCount();
  for (auto _ : state) scene.Step();
  Report(state, zindle::bench::AllocationCount() - before);
  state.counters["speed_mps"] = scene.body->velocity().magnitude();
  state.counters["from_centre_m"] = scene.body->position().magnitude();
}
BENCHMARK(BM_VehicleStep_WheelsOnly);

/// The controller's physics-step work alone (no world step), and its per-frame poses.
void BM_ControllerFixedUpdateOnly(benchmark::State& state) {
  VehicleScene scene(true);
  const long long before = zindle::bench::AllocationCount();
  for (auto _ : state) scene.controller->PublicFixedUpdate();
  Report(state, zindle::bench::AllocationCount() - before);
}
BENCHMARK(BM_ControllerFixedUpdateOnly);

void BM_ControllerUpdateOnly(benchmark::State& state) {
  VehicleScene scene(true);
  const long long before = zindle::bench::AllocationCount();
  for (auto _ : state) scene.controller->PublicUpdate();
  Report(state, zindle::bench::AllocationCount() - before);
}
BENCHMARK(BM_ControllerUpdateOnly);

}  // namespace
