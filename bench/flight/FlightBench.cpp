// One frame with one physics step of the roster's hatchback flying (wings out, in the air:
// controller, flight model and wing set) against the same car driving on the ground with its
// wings folded. Heap allocations are counted per iteration ("allocs"; operator new is replaced
// below); the flight components called alone must allocate nothing.

#include <benchmark/benchmark.h>

#include "bench/support/CountingAllocator.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/worlds/Worlds.h"
#include "game/content/Vehicles.h"
#include "game/framework/save/GameStore.h"
#include "game/vehicles/FlightHandler.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/WingStateHandler.h"
#include "game/vehicles/physics/VehicleController.h"
#include "game/vehicles/physics/VehicleStandardInput.h"

namespace {

constexpr double kDt = 0.02;  // one physics step per frame

struct Scene {
  engine::Runtime runtime;
  VehicleHandler* vehicle = nullptr;
  engine::Rigidbody* body = nullptr;
  FlightHandler* flight = nullptr;
  WingStateHandler* wings = nullptr;
  bool flying = false;

  explicit Scene(bool fly) : flying(fly) {
    engine::Log::SetStderr(false);
    engine::AttachWorlds(runtime);
    GameStore::Attach(runtime, engine::KeyValueStore::InMemory());
    VehicleManager* vehicles = nullptr;
    runtime.Build([&](engine::Scene& s) {
      engine::SceneObject* ground = s.CreateObject("ground");
      ground->transform()->SetPosition({0, -0.5f, 0});
      ground->AddComponent<engine::BoxCollider>()->SetSize({6000, 1, 6000});
      vehicles = s.CreateObject("VehicleManager")->AddComponent<VehicleManager>();
      content::BuildVehicleRoster(s, *vehicles);
    });
    runtime.Frame(kDt);
    vehicles->SpawnVehicle(0, {0, fly ? 40.0f : 0.3f, 0}, engine::Quaternion::identity);
    vehicle = vehicles->activeVehicle.get();
    body = vehicle->myBody.get();
    flight = vehicle->myFlight.get();
    wings = WingStateHandler::Instance.get();
    // The bench drives the controller and the flight model itself; no input manager is needed.
    runtime.scene().DestroyImmediate(vehicle->GetComponent<Tandrel::VehicleStandardInput>());
    runtime.Frame(kDt);
    if (fly) wings->ToggleWingState(true, false);
    for (int i = 0; i < 100; ++i) Frame();  // settled, moving, and in the air when flying
  }

  void Frame() {
    Tandrel::VehicleController* controller = vehicle->carControl.get();
    controller->throttleInput = 0.4f;
    controller->steerInput = 0.7f;
    runtime.Frame(kDt);
    // Frame inputs come after the frame's update; the flight model reads them next step.
    flight->input_player_x = 0.7f;
    flight->input_player_y = 0.4f;
    // Kept in the air and over the ground: back up when low, back to the middle when far.
    const engine::Vector3 p = body->position();
    if (flying && (p.y < 30 || p.magnitude() > 2000)) body->SetPosition({0, 60, 0});
    if (!flying && p.magnitude() > 2000) body->SetPosition({0, 0.3f, 0});
  }
};

void Report(benchmark::State& state, long long allocations, const Scene& scene) {
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  state.counters["speed_mps"] = scene.body->velocity().magnitude();
  state.counters["grounded"] = scene.vehicle->carControl->groundedWheels;
}

void BM_DrivingFrame(benchmark::State& state) {
  Scene scene(false);
  const long long before = zindle::bench::AllocationCount();
  for (auto _ : state) scene.Frame();
  Report(state, zindle::bench::AllocationCount() - before, scene);
}
BENCHMARK(BM_DrivingFrame);

void BM_FlyingFrame(benchmark::State& state) {
  Scene scene(true);
  const long long before = zindle::bench::AllocationCount();
  for (auto _ : state) scene.Frame();
  Report(state, zindle::bench::AllocationCount() - before, scene);
}
BENCHMARK(BM_FlyingFrame);

/// The flight model and the wing set alone, called as the runtime calls them.
void BM_FlightComponentsOnly(benchmark::State& state) {
  Scene scene(true);
  engine::Behaviour* parts[] = {scene.flight, scene.wings};
  const long long before = zindle::bench::AllocationCount();
  for (auto _ : state) {
    for (engine::Behaviour* b : parts) b->FixedUpdate();
    for (engine::Behaviour* b : parts) b->Update();
  }
  Report(state, zindle::bench::AllocationCount() - before, scene);
}
BENCHMARK(BM_FlightComponentsOnly);

}  // namespace
