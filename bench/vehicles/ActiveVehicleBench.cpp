// One frame with one physics step of the player's active vehicle as the game runs it: the
// hatchback of the roster, spawned by the vehicle manager, its controller stepped by the
// suspension shaping, with its two anti-roll bars and its hub, among 30 kinematic traffic bodies
// moved every step. Against it, the same scene with the same car reduced to its body, shell and
// four wheel colliders driving on their own tyres: the engine's physics alone. Heap allocations
// are counted per step (operator new is replaced below); "allocs" is the count per iteration.
// The engine's own frame allocates in both; the vehicle's share is their difference, and the
// vehicle's components called alone must allocate nothing.

#include <benchmark/benchmark.h>

#include "bench/support/CountingAllocator.h"

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/worlds/Worlds.h"
#include "game/content/Vehicles.h"
#include "game/framework/save/GameStore.h"
#include "game/vehicles/CarAntiRollBar.h"
#include "game/vehicles/SuspensionLeech.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/physics/VehicleController.h"
#include "game/vehicles/physics/VehicleStandardInput.h"

namespace {

constexpr double kDt = 0.02;  // one physics step per frame
constexpr int kTraffic = 30;

// Moves the traffic boxes along their lanes every step, as traffic cars drive.
class TrafficMover : public engine::Behaviour {
  ENGINE_COMPONENT(TrafficMover)
 public:
  std::vector<engine::Ref<engine::Rigidbody>> cars;
  int step = 0;
  TrafficMover() = default;

 protected:
  void FixedUpdate() override {
    ++step;
    for (int i = 0; i < static_cast<int>(cars.size()); ++i) cars[static_cast<std::size_t>(i)]->MovePosition(At(i, step));
  }

 public:
  static engine::Vector3 At(int car, int step) {
    const float x = 40.0f + static_cast<float>(car % 6) * 10.0f;
    const float z = -80.0f + static_cast<float>(car / 6) * 30.0f + static_cast<float>(step % 1000) * 0.04f;
    return {x, 0.8f, z};
  }
};

struct Scene {
  engine::Runtime runtime;
  VehicleManager* vehicles = nullptr;
  VehicleHandler* vehicle = nullptr;
  engine::Rigidbody* body = nullptr;

  explicit Scene(bool game) {
    engine::Log::SetStderr(false);
    engine::AttachWorlds(runtime);
    GameStore::Attach(runtime, engine::KeyValueStore::InMemory());
    runtime.Build([&](engine::Scene& s) {
      for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
          engine::SceneObject* tile = s.CreateObject("road");
          tile->transform()->SetPosition({(i - 0.5f) * 200.0f, -0.5f, (j - 0.5f) * 200.0f});
          tile->AddComponent<engine::BoxCollider>()->SetSize({200, 1, 200});
        }
      auto* mover = s.CreateObject("traffic")->AddComponent<TrafficMover>();
      for (int i = 0; i < kTraffic; ++i) {
        engine::SceneObject* o = s.CreateObject("car");
        o->transform()->SetPosition(TrafficMover::At(i, 0));
        o->AddComponent<engine::BoxCollider>()->SetSize({1.8f, 1.4f, 4.2f});
        auto* rb = o->AddComponent<engine::Rigidbody>();
        rb->SetIsKinematic(true);
        mover->cars.emplace_back(rb);
      }
      vehicles = s.CreateObject("VehicleManager")->AddComponent<VehicleManager>();
      content::BuildVehicleRoster(s, *vehicles);
    });
    runtime.Frame(kDt);
    vehicles->SpawnVehicle(0, {0, 0.3f, 0}, engine::Quaternion::identity);
    vehicle = vehicles->activeVehicle.get();
    body = vehicle->myBody.get();
    // The bench drives the controller itself; no input manager is needed.
    runtime.scene().DestroyImmediate(vehicle->GetComponent<Tandrel::VehicleStandardInput>());
    Tandrel::VehicleController* controller = vehicle->carControl.get();
    if (game) {
      controller->throttleInput = 0.4f;
      controller->steerInput = 0.7f;
    } else {
      // The car reduced to what the engine steps: body, shell and wheel colliders on their own tyres.
      engine::SceneObject* o = vehicle->sceneObject();
      for (auto* bar : o->GetComponents<CarAntiRollBar>()) runtime.scene().DestroyImmediate(bar);
      runtime.scene().DestroyImmediate(o->GetComponent<SuspensionLeech>());
      runtime.scene().DestroyImmediate(vehicle);
      std::vector<engine::WheelCollider*> wheels;
      for (const auto& w : controller->wheels) wheels.push_back(w.wheelCollider.get());
      runtime.scene().DestroyImmediate(controller);
      for (std::size_t i = 0; i < wheels.size(); ++i) {
        engine::WheelCollider& wc = *wheels[i];
        wc.forwardFriction.stiffness = 1;
        wc.sidewaysFriction.stiffness = 1;
        if (i < 2) wc.SetSteerAngle(25);
        else wc.SetMotorTorque(250);
      }
      vehicle = nullptr;
    }
    for (int i = 0; i < 200; ++i) runtime.Frame(kDt);  // settled and moving
  }
};

void Report(benchmark::State& state, long long allocations, const Scene& scene) {
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  state.counters["speed_mps"] = scene.body->velocity().magnitude();
}

void BM_ActiveVehicleFrame(benchmark::State& state) {
  Scene scene(true);
  const long long before = zindle::bench::AllocationCount();
  for (auto _ : state) scene.runtime.Frame(kDt);
  Report(state, zindle::bench::AllocationCount() - before, scene);
}
BENCHMARK(BM_ActiveVehicleFrame);

void BM_EnginePhysicsAloneFrame(benchmark::State& state) {
  Scene scene(false);
  const long long before = zindle::bench::AllocationCount();
  for (auto _ : state) scene.runtime.Frame(kDt);
  Report(state, zindle::bench::AllocationCount() - before, scene);
}
BENCHMARK(BM_EnginePhysicsAloneFrame);

/// The vehicle's own components alone, called as the runtime calls them, without the world step:
/// shaping with the controller's step, anti-roll bars, the hub, then the frame's poses.
void BM_ActiveVehicleComponentsOnly(benchmark::State& state) {
  Scene scene(true);
  std::vector<engine::Behaviour*> parts;
  for (engine::Behaviour* b : scene.vehicle->sceneObject()->GetComponents<engine::Behaviour>())
    if (dynamic_cast<SuspensionLeech*>(b) || dynamic_cast<CarAntiRollBar*>(b) || dynamic_cast<VehicleHandler*>(b))
      parts.push_back(b);
  const long long before = zindle::bench::AllocationCount();
  for (auto _ : state) {
    for (engine::Behaviour* b : parts) b->FixedUpdate();
    for (engine::Behaviour* b : parts) b->Update();
    for (engine::Behaviour* b : parts) b->LateUpdate();
  }
  Report(state, zindle::bench::AllocationCount() - before, scene);
}
BENCHMARK(BM_ActiveVehicleComponentsOnly);

}  // namespace
