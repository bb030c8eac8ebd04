// The vehicle's sound model on a test car with the framework's screens around it: the simulated
// engine's gears and revolutions, the turbo dump, and the impact one-shots with their take-off rule.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSynth.h"
#include "engine/core/Time.h"
#include "engine/physics/Collision.h"
#include "game/content/FrameworkContent.h"
#include "game/vehicles/FlightHandler.h"
#include "game/vehicles/WingStateHandler.h"
#include "game/vehicles/physics/VehicleAudio.h"
#include "tests/game/vehicles/physics/VehicleRig.h"
#include "tests/support/GameFixture.h"

using namespace engine;
using Tandrel::VehicleAudio;
using Tandrel::VehicleController;

namespace zindle::test {
namespace {

class VehicleAudioTest : public GameFixture {
 protected:
  VehicleAudioTest() { frameTime = 0.02; }

  /// A car on a road in play. With `stepped` the controller runs (contacts, impacts); without,
  /// it holds the wheel spins the test writes.
  void Car(bool stepped, const std::function<void(VehicleAudio&)>& configure = nullptr) {
    Build([&](Scene& s) {
      fw = content::BuildFramework(s);
      road = s.CreateObject("road");
      road->transform()->SetPosition({0, -0.5f, 0});
      road->AddComponent<BoxCollider>()->SetSize({40, 1, 200});
      car = s.CreateObject("car");
      car->transform()->SetPosition({0, 0.45f, 0});
      auto* shell = car->AddComponent<BoxCollider>();
      shell->SetSize({1.7f, 0.5f, 4.0f});
      shell->SetCenter({0, 0.4f, 0});
      car->AddComponent<Rigidbody>()->SetMass(1200);
      controller = car->AddComponent<VehicleController>();
      controller->impactIntervalRandom = 0;
      for (int i = 0; i < 4; ++i) {
        SceneObject* w = s.CreateObject("wheel" + std::to_string(i), car->transform());
        w->transform()->SetLocalPosition({i % 2 ? 0.75f : -0.75f, 0, i < 2 ? 1.25f : -1.25f});
        auto* collider = w->AddComponent<WheelCollider>();
        collider->radius = 0.32f;
        collider->suspensionDistance = 0.2f;
        collider->suspensionSpring = {40000, 4000, 0.5f};
        VehicleController::Wheel wheel;
        wheel.wheelCollider = collider;
        wheel.steer = i < 2;
        wheel.drive = i >= 2;
        controller->wheels.push_back(wheel);
      }
      if (stepped) car->AddComponent<ControllerStepper>()->controller = controller;
      audio = car->AddComponent<VehicleAudio>();
      audio->impacts.hardImpactAudioClip = AudioSynth::Tone("bang", 200, 0.5f);
      audio->engineExtras.turboDumpClip = AudioSynth::Noise("pssh", 0.4f);
      if (configure) configure(*audio);
    });
    fw.screens->SetScreen(ScreenManager::ScreenType::Ingame);
    Step(1);
    if (!stepped) controller->SetEnabled(false);
  }

  /// Every driven wheel spins at `wheelsRpm` in the engine's own reckoning (rad/s x 57.3 / 6).
  void SpinWheels(float wheelsRpm) {
    for (VehicleController::WheelData& wd : controller->wheelData())
      wd.angularVelocity = wd.wheel->drive ? wheelsRpm * 6.0f / 57.29578f : 0.0f;
  }

  int OneShots() const {
    int n = 0;
    for (int i = 0; i < car->transform()->childCount(); ++i)
      if (car->transform()->GetChild(i)->sceneObject()->name() == "One shot audio") ++n;
    return n;
  }

  /// A hard contact as the physics reports it: 5 m/s into the car's right side.
  void Hit() {
    Collision c;
    c.collider = road->GetComponent<Collider>();
    c.sceneObject = road;
    c.transform = road->transform();
    c.relativeVelocity = {-5, 0, 0};
    ContactPoint p;
    p.point = car->transform()->TransformPoint({0.8f, 0.4f, 0});
    p.normal = {-1, 0, 0};
    p.otherCollider = c.collider;
    c.contacts.push_back(p);
    static_cast<Behaviour*>(controller)->OnCollisionEnter(c);
  }

  content::FrameworkScene fw;
  SceneObject* road = nullptr;
  SceneObject* car = nullptr;
  VehicleController* controller = nullptr;
  VehicleAudio* audio = nullptr;
};

TEST_F(VehicleAudioTest, GearAndRevolutionsFollowTheWheels) {
  // Defaults: wheels-to-engine 16, idle 600, gear down 2500, up 5000, max 6000, 5 gears.
  struct Case {
    float wheelsRpm;
    int gears;
    float idleRpm;
    int gear;
    float engineRpm;
    const char* why;
  };
  const Case cases[] = {
      {0, 5, 600, 0, 600, "at rest: neutral at idle"},
      {100, 5, 600, 1, 2200, "first gear spans idle to the up-shift point"},
      {300, 5, 600, 2, 2900, "second starts at the down-shift point"},
      {500, 5, 600, 3, 3600, "third"},
      {800, 5, 600, 5, 3400, "top gear"},
      {900, 5, 600, 5, 5000, "past the top gear the revolutions keep rising"},
      {1100, 5, 600, 5, 6000, "up to the limit"},
      {-100, 5, 600, -1, 2200, "reverse"},
      {900, 1, 600, 2, 6000, "fewer than 2 gears become 2"},
      {0, 5, 0, 0, 10, "the target never falls below 10"},
  };
  Car(false);
  for (const Case& c : cases) {
    audio->engine.gears = c.gears;
    audio->engine.idleRpm = c.idleRpm;
    // Enabling again starts the engine model over and checks the gear count.
    audio->SetEnabled(false);
    audio->SetEnabled(true);
    SpinWheels(c.wheelsRpm);
    StepSeconds(6);
    EXPECT_EQ(audio->simulatedGear(), c.gear) << c.why;
    EXPECT_NEAR(audio->simulatedEngineRpm(), c.engineRpm, 1) << c.why;
  }
}

TEST_F(VehicleAudioTest, NoEngineSoundWithoutDrivenWheelsAndSilenceOutOfPlay) {
  Car(false, [](VehicleAudio& a) {
    a.engine.audioSource = a.sceneObject()->AddComponent<AudioSource>();
    a.engine.audioSource->playOnAwake = false;
    a.engine.audioSource->clip = AudioSynth::Tone("engine", 55, 1);
  });
  SpinWheels(200);
  Step(2);
  AudioSource& engineSource = *audio->engine.audioSource;
  EXPECT_TRUE(engineSource.isPlaying());
  EXPECT_TRUE(engineSource.loop);

  fw.screens->SetScreen(ScreenManager::ScreenType::Pause);
  Step(1);
  EXPECT_FALSE(engineSource.isPlaying()) << "no sound but the sirens outside play";
  fw.screens->SetScreen(ScreenManager::ScreenType::Ingame);
  Step(1);
  EXPECT_TRUE(engineSource.isPlaying());

  for (VehicleController::Wheel& w : controller->wheels) w.drive = false;
  Step(1);
  EXPECT_FALSE(engineSource.isPlaying()) << "no driven wheel, no engine";
}

TEST_F(VehicleAudioTest, TurboDumpNeedsARealReleaseAndSurvivesAFrameOfNoTime) {
  Car(false);
  SpinWheels(1100);
  controller->throttleInput = 1;
  StepSeconds(6);
  ASSERT_GT(audio->simulatedEngineRpm(), 5000);

  // Lifting to part throttle (below 0.2 counts as not pressed at all).
  // A frame of no time has no rate of release: no dump, and nothing breaks.
  Time::SetTimeScale(0);
  controller->throttleInput = 0.3f;
  Step(1);
  EXPECT_EQ(OneShots(), 0);
  Time::SetTimeScale(1);
  Step(1);
  EXPECT_EQ(OneShots(), 0) << "the release was in the frame of no time";

  controller->throttleInput = 1;
  StepSeconds(0.5);
  controller->throttleInput = 0.3f;
  Step(1);
  EXPECT_EQ(OneShots(), 1) << "a quick lift after more than 0.3 s on the pedal";
  controller->throttleInput = 1;
  StepSeconds(0.5);
  controller->throttleInput = 0.3f;
  Step(1);
  EXPECT_EQ(OneShots(), 0) << "the first has ended, and 2 s have not passed for a second";
}

TEST_F(VehicleAudioTest, ImpactOneShotsAndTheTakeOffRule) {
  struct Case {
    bool wings;
    float pedal;
    float timeOffGround;
    float volume;  // min and max, no randomness
    float pitch;
    int sounds;
    const char* why;
  };
  const Case cases[] = {
      {false, 1, 0, 0.8f, 1, 1, "a plain impact"},
      {true, 1, 1, 0.8f, 1, 0, "wings out, pedal down, just off the ground: silent"},
      {true, 0, 1, 0.8f, 1, 1, "the same landing without throttle is heard"},
      {true, 1, 6, 0.8f, 1, 1, "long in the air: heard"},
      {false, 1, 0, 0.005f, 1, 0, "too quiet to play"},
      {false, 1, 0, 0.8f, 0.005f, 0, "too low a pitch to play"},
  };
  WingStateHandler* wingSet = nullptr;
  FlightHandler* flight = nullptr;
  Car(true, [&](VehicleAudio& a) {
    SceneObject* wings = a.sceneObject()->scene().CreateObject("Wings", a.transform());
    wingSet = wings->AddComponent<WingStateHandler>();
    flight = wings->AddComponent<FlightHandler>();
  });
  WingStateHandler::Instance = wingSet;
  FlightHandler::Instance = flight;
  for (const Case& c : cases) {
    audio->impacts.minVolume = audio->impacts.maxVolume = c.volume;
    audio->impacts.minPitch = audio->impacts.maxPitch = c.pitch;
    audio->impacts.randomVolume = audio->impacts.randomPitch = 0;
    wingSet->IsWingsDeployed = c.wings;
    fw.input->SetAxis("Vertical_TouchInput", c.pedal);
    StepSeconds(0.5);
    // The flight model counts its own time off the ground; the rig holds it still for the hit.
    flight->SetEnabled(false);
    flight->timeOffGround = c.timeOffGround;
    Hit();
    Step(2);
    EXPECT_EQ(OneShots(), c.sounds) << c.why;
    // Destroyed after the clip's length over its pitch.
    StepSeconds(0.4);
    EXPECT_EQ(OneShots(), c.sounds) << c.why;
    StepSeconds(0.2);
    EXPECT_EQ(OneShots(), 0) << c.why;
  }
}

}  // namespace
}  // namespace zindle::test
