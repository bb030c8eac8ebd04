#pragma once
// A scene with the framework, the jobs content of both maps (HUD, passengers, voices, sites) and
// a stand-in vehicle: a weightless body the test places and sets moving, registered as the vehicle
// manager's active vehicle. Sounds, messages and voice lines are recorded.

#include <functional>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/content/FrameworkContent.h"
#include "game/content/JobsContent.h"
#include "game/framework/GameManager.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/jobs/ControllerStopTimer.h"
#include "game/jobs/FireGroupHandler.h"
#include "game/jobs/MishMan.h"
#include "game/jobs/PedSounds.h"
#include "game/jobs/StuntManager.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"
#include "tests/support/GameFixture.h"
#include "tests/support/GameRecorders.h"

namespace zindle::test {

/// Voice lines as "Voice <kind> female|male"; they still play.
class RecordingVoices : public PedSounds, public Recorder {
  ENGINE_COMPONENT(RecordingVoices)
 public:
  RecordingVoices() = default;
  void PlayClip(engine::Transform* at, SOUNDTYPE kind, bool isFemale) override {
    static const char* const kNames[] = {"GREET", "LETSGO", "OUCH", "THANKS", "WOO", "FAIL", "POLICE"};
    Record(std::string("Voice ") + kNames[static_cast<int>(kind)] + (isFemale ? " female" : " male"));
    PedSounds::PlayClip(at, kind, isFemale);
  }
};

/// The vehicle manager with a speed the test sets.
class SpeedVehicles : public VehicleManager {
  ENGINE_COMPONENT(SpeedVehicles)
 public:
  float mph = 0;
  SpeedVehicles() = default;
  float GetSpeed() const override { return mph; }
};

class JobsFixture : public GameFixture {
 protected:
  using S = SoundManager::SoundList;

  content::FrameworkScene fw;
  MishMan* jobs = nullptr;
  SpeedVehicles* vehicles = nullptr;
  engine::SceneObject* car = nullptr;
  engine::Rigidbody* body = nullptr;
  RecordingVoices* voices = nullptr;

  /// Builds the scene, runs the first frame and enters play on map 1 (the city).
  void BuildScene(const std::function<void(engine::Scene&)>& extra = nullptr) {
    Build([&](engine::Scene& s) {
      fw = content::BuildFramework(s);
      engine::Transform* managers = fw.managers->transform();
      vehicles = s.CreateObject("Vehicles", managers)->AddComponent<SpeedVehicles>();
      AddRecorder<RecordingSound>(s, "Sound", managers);
      AddRecorder<RecordingMessages>(s, "Messages", managers);
      voices = AddRecorder<RecordingVoices>(s, "PedSounds", managers);
      jobs = s.CreateObject("MishMan", managers)->AddComponent<MishMan>();
      content::BuildJobs(s);
      car = s.CreateObject("Car");
      car->transform()->SetPosition({0, 0.5f, 0});
      body = car->AddComponent<engine::Rigidbody>();
      body->SetUseGravity(false);
      body->SetDrag(0);
      car->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
      car->AddComponent<VehicleHandler>();
      if (extra) extra(s);
    });
    vehicles->activeVehicle = car->GetComponent<VehicleHandler>();
    Step(1);
    fw.screens->SetScreen(ScreenManager::ScreenType::Ingame, true);
    fw.game->IsInVehicleMode = true;
    Step(1);
  }

  GameManager& game() { return *fw.game; }

  /// Puts the car at `position` moving at `velocity` (m/s).
  void Place(engine::Vector3 position, engine::Vector3 velocity = engine::Vector3::zero) {
    car->transform()->SetPosition(position);
    body->SetPosition(position);
    body->SetVelocity(velocity);
    body->SetAngularVelocity(engine::Vector3::zero);
  }

  FireGroupHandler* Pickup() const {
    return jobs->FireGroups[static_cast<std::size_t>(jobs->LastPromptedPickupID)].get();
  }
  FireGroupHandler* Dropoff() const {
    return jobs->FireGroups[static_cast<std::size_t>(jobs->LastPromptedDropId)].get();
  }

  /// Offers a job and accepts it with the car `distance` metres beside the pickup.
  void AcceptAt(float distance) {
    jobs->PromptMission();
    Place(Pickup()->MedianPosition() + engine::Vector3(distance, 0, 0));
    jobs->AcceptMission();
  }

  /// Steps until the job reaches `state` or `seconds` of game time pass; true when it did.
  bool StepUntilState(int state, double seconds = 10) {
    for (int i = 0; i < static_cast<int>(seconds / frameTime) && jobs->JobState != state; ++i) Step(1);
    return jobs->JobState == state;
  }

  /// Accepts a job, parks on the pickup and waits for the passenger to board.
  void BoardPassenger() {
    AcceptAt(0);
    ASSERT_TRUE(StepUntilState(MishMan::STATE_DELIVER_PED_6));
  }

  /// Parks on the drop-off and waits for the arrival.
  void ParkAtDropoff() {
    Place(Dropoff()->MedianPosition());
    ASSERT_TRUE(StepUntilState(MishMan::STATE_FADE_BACK_IN_8));
  }
};

}  // namespace zindle::test
