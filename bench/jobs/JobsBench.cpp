// One headless frame of the game's managers and HUD with a passenger job running (the job
// manager's clock, measurement, HUD and transitions, the seated passenger and its rig, the tip
// adjuster and the tip display), against the same scene with no job. The aim for the job's
// frame is at most 0.1 ms.

#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/worlds/Worlds.h"
#include "game/content/FrameworkContent.h"
#include "game/content/JobsContent.h"
#include "game/framework/GameManager.h"
#include "game/framework/save/GameStore.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/jobs/FireGroupHandler.h"
#include "game/jobs/MishMan.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"

namespace {

constexpr double kFrame = 1.0 / 60;

struct JobScene {
  MishMan* jobs = nullptr;
  engine::SceneObject* car = nullptr;
  engine::Rigidbody* body = nullptr;

  void Place(engine::Vector3 at) {
    car->transform()->SetPosition(at);
    body->SetPosition(at);
    body->SetVelocity(engine::Vector3::zero);
  }
};

// The framework, the later managers and the jobs content, with a weightless stand-in car as the
// active vehicle; in play on the city.
JobScene Start(engine::Runtime& runtime) {
  engine::Log::SetStderr(false);
  engine::AttachWorlds(runtime);
  GameStore::Attach(runtime, engine::KeyValueStore::InMemory());
  JobScene out;
  content::FrameworkScene fw;
  runtime.Build([&](engine::Scene& s) {
    fw = content::BuildFramework(s);
    content::BuildLaterManagers(s, fw.managers->transform());
    content::BuildJobs(s);
    out.car = s.CreateObject("Car");
    out.body = out.car->AddComponent<engine::Rigidbody>();
    out.body->SetUseGravity(false);
    out.car->AddComponent<engine::SphereCollider>();
    out.car->AddComponent<VehicleHandler>();
  });
  out.jobs = MishMan::Instance.get();
  VehicleManager::Instance->activeVehicle = out.car->GetComponent<VehicleHandler>();
  runtime.Frame(kFrame);
  fw.screens->SetScreen(ScreenManager::ScreenType::Ingame, true);
  fw.game->IsInVehicleMode = true;
  // No offer may come while the idle scene is measured.
  out.jobs->disabledMissions = true;
  runtime.Frames(10, kFrame);
  return out;
}

void BM_FrameWithoutJob(benchmark::State& state) {
  engine::Runtime runtime;
  Start(runtime);
  for (auto _ : state) runtime.Frame(kFrame);
}
BENCHMARK(BM_FrameWithoutJob)->Unit(benchmark::kMicrosecond);

// The second leg: the passenger aboard, the tip counted and shown every frame.
void BM_FrameWithJobRunning(benchmark::State& state) {
  engine::Runtime runtime;
  JobScene scene = Start(runtime);
  MishMan& jobs = *scene.jobs;
  jobs.PromptMission();
  FireGroupHandler* pickup = jobs.FireGroups[static_cast<std::size_t>(jobs.LastPromptedPickupID)].get();
  FireGroupHandler* dropoff = jobs.FireGroups[static_cast<std::size_t>(jobs.LastPromptedDropId)].get();
  scene.Place(pickup->MedianPosition());
  jobs.AcceptMission();
  for (int i = 0; i < 600 && jobs.JobState != MishMan::STATE_DELIVER_PED_6; ++i) runtime.Frame(kFrame);
  if (jobs.JobState != MishMan::STATE_DELIVER_PED_6) {
    state.SkipWithError("the passenger did not board");
    return;
  }
  // Halfway to the drop-off, where the leg goes on for the whole run.
  scene.Place((pickup->MedianPosition() + dropoff->MedianPosition()) * 0.5f);
  for (auto _ : state) {
    jobs.timeInMission = 0;
    runtime.Frame(kFrame);
  }
}
BENCHMARK(BM_FrameWithJobRunning)->Unit(benchmark::kMicrosecond);

}  // namespace
