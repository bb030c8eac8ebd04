// The vehicle manager: spawning and the settling of a fresh clone, availability, mileage and its
// stored keys, the fuel drain, the collision voice and fine, sirens, the HUD read-outs, the speed
// and the velocity snapshot.

#include <cmath>
#include <limits>
#include <set>

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIWidget.h"
#include "game/framework/save/SaveDataManager.h"
#include "game/jobs/CashManager.h"
#include "game/jobs/ExtraTimeHandler.h"
#include "game/vehicles/SirenHandler.h"
#include "game/vehicles/physics/VehicleAudio.h"
#include "game/world/Pedestrian.h"
#include "tests/game/vehicles/VehicleScene.h"

namespace zindle::test {
namespace {

using engine::Vector3;
using Siren = VehicleManager::SirenTypes;

class VehicleManagerTest : public VehicleScene {};

TEST_F(VehicleManagerTest, SpawnsAtTheGarageOrTheWorldPoseAndSettlesTheFreshClone) {
  BuildScene();
  // At start the world pose is the active map's spawn point.
  EXPECT_EQ(vehicles->lastWorldPosition, fw.game->SpawnPositions[0]->position());
  vehicles->lastWorldPosition = {30, 0.5f, 50};
  const int car = Id("Hatchback"), bike = Id("City Scooter");

  // From the menu, AUTO is the garage's spawn point.
  vehicles->SimpleSpawn("menu", SpawnLoc::AUTO, car);
  VehicleHandler* first = active();
  ASSERT_TRUE(first);
  EXPECT_EQ(vehicles->ActiveVehicleId, car);
  EXPECT_EQ(first->data.BikeName, "Hatchback");
  EXPECT_EQ(first->transform()->position(), garage->spawnPoint->transform()->position());
  EXPECT_EQ(fw.save->PlayerAnalytics.LastSelectedVehicleID, car);
  EXPECT_EQ(camera->ActiveFollowTarget.get(), first->myBody.get());
  ASSERT_EQ(traffic->TrafficMonitoredTransforms.size(), 1u);
  EXPECT_EQ(traffic->TrafficMonitoredTransforms[0].get(), first->transform());

  // Weightless and kinematic until the first physics step after the end of its spawn frame.
  engine::Rigidbody* body = first->myBody.get();
  EXPECT_TRUE(body->isKinematic());
  EXPECT_FALSE(body->useGravity());
  Step(1);
  EXPECT_TRUE(body->isKinematic()) << "the spawn frame's end comes first";
  Step(1);
  EXPECT_FALSE(body->isKinematic());
  EXPECT_TRUE(body->useGravity());

  // In play, AUTO is the world pose; -1 respawns the current vehicle; the old clone goes.
  Play();
  vehicles->SimpleSpawn("play", SpawnLoc::AUTO, -1);
  VehicleHandler* second = active();
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_EQ(vehicles->ActiveVehicleId, car);
  EXPECT_EQ(second->transform()->position(), Vector3(30, 0.5f, 50));
  engine::Ref<VehicleHandler> old = first;
  Step(1);
  EXPECT_FALSE(old) << "destroyed at the end of the frame";
  ASSERT_EQ(traffic->TrafficMonitoredTransforms.size(), 1u);
  EXPECT_EQ(traffic->TrafficMonitoredTransforms[0].get(), second->transform());

  // GARAGE and WORLD by name; another roster entry.
  vehicles->SimpleSpawn("garage", SpawnLoc::GARAGE, bike);
  EXPECT_EQ(active()->data.BikeName, "City Scooter");
  EXPECT_EQ(active()->transform()->position(), garage->spawnPoint->transform()->position());
  vehicles->SimpleSpawn("world", SpawnLoc::WORLD, bike);
  EXPECT_EQ(active()->transform()->position(), Vector3(30, 0.5f, 50));

  // Not in the roster: refused, the vehicle stays.
  VehicleHandler* kept = active();
  vehicles->SimpleSpawn("bad", SpawnLoc::WORLD, 99);
  EXPECT_EQ(active(), kept);
  EXPECT_TRUE(log.Contains("no roster entry 99"));
}

TEST_F(VehicleManagerTest, AvailabilityFollowsMilesJobsPriceAndPremium) {
  BuildScene();
  struct Row {
    const char* what;
    float price, miles;
    int jobs, cash;
    bool bought;
    float driven;
    int done;
    bool premium;
    VStatus want;
  };
  const Row rows[] = {
      {"free", 0, 0, 0, 0, false, 0, 0, false, VStatus::usable},
      {"priced, cash to spare", 99.5f, 0, 0, 150, false, 0, 0, false, VStatus::canAfford},
      {"priced at the cash", 100, 0, 0, 100, false, 0, 0, false, VStatus::canAfford},
      {"priced above the cash", 100, 0, 0, 99, false, 0, 0, false, VStatus::cannotAfford},
      {"bought with cash", 100, 0, 0, 0, true, 0, 0, false, VStatus::usable},
      {"miles short", 0, 20, 0, 0, false, 19.9f, 0, false, VStatus::needsMiles},
      {"miles met, the price does not count", 500, 20, 0, 0, false, 20, 0, false, VStatus::usable},
      {"jobs short", 0, 0, 3, 0, false, 0, 2, false, VStatus::needsJobs},
      {"jobs met", 0, 0, 3, 0, false, 0, 3, false, VStatus::usable},
      {"more jobs than needed", 0, 0, 3, 0, false, 0, 7, false, VStatus::usable},
      {"premium build, miles short", 0, 20, 0, 0, false, 0, 0, true, VStatus::usable},
      {"premium build, priced", 100, 0, 0, 0, false, 0, 0, true, VStatus::usable},
  };
  for (const Row& r : rows) {
    VehicleData& data = entry(0);
    data.cashNeededToUse = r.price;
    data.MilageNeededToUse = r.miles;
    data.JobsNeededToUse = r.jobs;
    CashManager::SetplayerCash(r.cash);
    store().SetInt("vehicle_unlocked_0", r.bought ? 1 : 0);
    vehicles->TotalDriveDistance = r.driven;
    fw.save->PlayerAnalytics.missionsCompleted = r.done;
    fw.game->IsPremiumBuild = r.premium;
    EXPECT_EQ(vehicles->GetCarStatus(0), r.want) << r.what;
  }
  // The price as the garage reads it: rounded up; buying stores the key and flushes.
  entry(0).cashNeededToUse = 99.5f;
  EXPECT_EQ(vehicles->CashNeededVehicle(0), 100);
  store().DeleteKey("vehicle_unlocked_0");
  vehicles->SetBoughtWithIngameCash(0);
  EXPECT_EQ(store().GetInt("vehicle_unlocked_0", 0), 1);
  EXPECT_FALSE(store().HasUnsavedChanges());
  EXPECT_TRUE(vehicles->hasBoughtIfRequired(0));
  vehicles->SetBoughtWithIngameCash(VehicleManager::kMaxVehicles);
  EXPECT_TRUE(log.Contains("cannot mark vehicle 20 bought"));
}

TEST_F(VehicleManagerTest, TheRosterOffersEveryStatus) {
  BuildScene();
  CashManager::SetplayerCash(200);
  std::set<VStatus> seen;
  for (int id = 0; id < static_cast<int>(vehicles->sourceVehicles.size()); ++id) seen.insert(vehicles->GetCarStatus(id));
  EXPECT_EQ(seen.size(), 5u) << "usable, canAfford, cannotAfford, needsMiles and needsJobs";
}

TEST_F(VehicleManagerTest, ARosterLongerThanTheKeyCacheIsCutWithAnError) {
  BuildScene([&](engine::Scene&) {
    while (vehicles->sourceVehicles.size() < 21) vehicles->sourceVehicles.push_back(vehicles->sourceVehicles[0]);
  });
  EXPECT_EQ(vehicles->sourceVehicles.size(), 20u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "entry 21 and later are refused"));
}

TEST_F(VehicleManagerTest, MileageCountsTheFramesItMeasuredAndDrainsFuel) {
  // The flight tutorials would freeze play (past 45 mph, and when the premium row makes every
  // vehicle available); this player has seen them.
  store().SetInt("_didShowTutorial1", 1);
  store().SetInt("_didShowTutorial3", 1);
  BuildScene(nullptr, true);
  Play();
  const int car = Id("Hatchback");
  vehicles->SpawnVehicle(car, {0, 0.3f, 0}, engine::Quaternion::identity);
  EXPECT_FALSE(store().HasKey("DriveDistance")) << "nothing is stored while the total is 0";
  Step(1);

  // 60 mph for 6 s is a tenth of a mile, reversing counting as much as driving, whatever the
  // lengths of the frames between two flushes; a flush is at most four frames behind.
  // A long frame in every three, as the flushes come: one frame's time would stand for three.
  const double frames[] = {0.01, 0.01, 0.04};
  double driven = 0;
  for (int i = 0; driven < 6.0 - 1e-9; ++i) {
    steadyVehicles->mph = driven < 3 ? 60.0f : -60.0f;
    const double dt = frames[i % 3];
    runtime.Frame(dt);
    driven += dt;
  }
  const float flushSlack = 4 * 0.04f * 60 / 3600;
  EXPECT_NEAR(vehicles->TotalDriveDistance, 0.1f, flushSlack);
  EXPECT_FLOAT_EQ(vehicles->TotalDriveDistanceSession, vehicles->TotalDriveDistance);
  EXPECT_FLOAT_EQ(entry(car).Mileage(), vehicles->TotalDriveDistance);
  EXPECT_NEAR(tank->drained, vehicles->TotalDriveDistance, 1e-6f);

  // Each rule of the drain, over another two seconds each.
  struct Row {
    const char* what;
    bool doubleFuel, premium, androidTV, job;
    float fuelLeft;  // share of the tank
    float share;     // of the miles driven that is drained
  };
  const Row rows[] = {
      {"double fuel halves the drain", true, false, false, false, 1, 0.5f},
      {"premium build", false, true, false, false, 1, 0},
      {"TV build", false, false, true, false, 1, 0},
      {"a job with 8 % left keeps the tank", false, false, false, true, 0.08f, 0},
      {"a job with half a tank drains", false, false, false, true, 0.5f, 1},
  };
  for (const Row& r : rows) {
    fw.save->PlayerAnalytics.usingDoubleFuel = r.doubleFuel;
    fw.game->IsPremiumBuild = r.premium;
    fw.game->IsAndroidTVBuild = r.androidTV;
    jobs->IsInMission = r.job;
    tank->RemainingFuel = r.fuelLeft * tank->MaxFuelFreeplay;
    const float before = vehicles->TotalDriveDistance, drainedBefore = tank->drained;
    Step(102);
    const float driven = vehicles->TotalDriveDistance - before;
    EXPECT_GT(driven, 0) << r.what << ": mileage counts either way";
    EXPECT_NEAR(tank->drained - drainedBefore, driven * r.share, 1e-6f) << r.what;
  }

  // Stored with a flush: the total and every vehicle's own key.
  vehicles->SaveDriveDistance();
  EXPECT_FALSE(store().HasUnsavedChanges());
  EXPECT_FLOAT_EQ(store().GetFloat("DriveDistance", -1), vehicles->TotalDriveDistance);
  EXPECT_FLOAT_EQ(store().GetFloat("DriveDistance_" + std::to_string(car), -1), entry(car).Mileage());
  EXPECT_FLOAT_EQ(store().GetFloat("DriveDistance_7", -1), 0);

  // A speed that is not a number adds nothing; a broken total is never stored.
  const float total = vehicles->TotalDriveDistance;
  steadyVehicles->mph = std::numeric_limits<float>::quiet_NaN();
  Step(30);
  EXPECT_FLOAT_EQ(vehicles->TotalDriveDistance, total);
  vehicles->TotalDriveDistance = std::numeric_limits<float>::infinity();
  vehicles->SaveDriveDistance();
  EXPECT_FLOAT_EQ(store().GetFloat("DriveDistance", -1), total);
}

TEST_F(VehicleManagerTest, StoredMileageIsReadAtStartAndBrokenKeysAreRepaired) {
  store().SetFloat("DriveDistance", 12.5f);
  store().SetFloat("DriveDistance_1", 4);
  store().SetFloat("DriveDistance_2", std::numeric_limits<float>::quiet_NaN());
  BuildScene();
  EXPECT_FLOAT_EQ(vehicles->TotalDriveDistance, 12.5f);
  EXPECT_FLOAT_EQ(entry(1).Mileage(), 4);
  EXPECT_FLOAT_EQ(entry(2).Mileage(), 0);
  EXPECT_FLOAT_EQ(store().GetFloat("DriveDistance_2", -1), 0) << "saved at once";
  // Pause and quit notifications store it too.
  entry(1).SetMileage(5);
  runtime.scene().ForEachActiveBehaviour([](engine::Behaviour& b) { b.OnApplicationPause(true); });
  EXPECT_FLOAT_EQ(store().GetFloat("DriveDistance_1", -1), 5);
}

TEST_F(VehicleManagerTest, CollisionsAlwaysSpeakButFineAtMostOnceIn25Seconds) {
  BuildScene();
  Play();
  vehicles->SpawnVehicle(Id("Hatchback"), {0, 0.3f, 0}, engine::Quaternion::identity);
  CashManager::SetplayerCash(25);
  engine::SceneObject* walker = runtime.scene().CreateObject("Walker");
  walker->AddComponent<Pedestrian>()->isFemale = false;

  // 16 s are counted at creation: the first fine needs 4 s more of play.
  vehicles->PlayerCollisionRegistered(walker);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0] == "Voice OUCH male" || calls[0] == "Voice POLICE male") << calls[0];
  EXPECT_EQ(CashManager::playerCash(), 25);
  StepSeconds(4.1);
  vehicles->PlayerCollisionRegistered(walker);
  EXPECT_EQ(CashManager::playerCash(), 15);
  EXPECT_TRUE(calls.Has("Stunts.HitAnotherCar"));
  EXPECT_TRUE(vehicles->AngryComment->activeSelf());

  // Two seconds later: a voice, no fine; the comment goes after 5 s.
  StepSeconds(2);
  vehicles->PlayerCollisionRegistered(nullptr);
  EXPECT_EQ(CashManager::playerCash(), 15);
  StepSeconds(3.1);
  EXPECT_FALSE(vehicles->AngryComment->activeSelf());
  EXPECT_FALSE(vehicles->IsAngryOnScreen);
  // 15 s after the fine it is still too soon; 25.2 s after, cash of 15 drops to 5.
  StepSeconds(10);
  vehicles->PlayerCollisionRegistered(walker);
  EXPECT_EQ(CashManager::playerCash(), 15);
  StepSeconds(10.2);
  // Not while the extra-time offer shows.
  ExtraTimeHandler::isShowing = true;
  vehicles->PlayerCollisionRegistered(walker);
  EXPECT_EQ(CashManager::playerCash(), 15);
  ExtraTimeHandler::isShowing = false;
  vehicles->PlayerCollisionRegistered(walker);
  EXPECT_EQ(CashManager::playerCash(), 5);
  EXPECT_EQ(calls.Count("Stunts.HitAnotherCar"), 2);
  EXPECT_EQ(static_cast<int>(calls.size()) - calls.Count("Stunts.HitAnotherCar"), 6) << "a voice at every hit";

  // Cash of 7 becomes 0.
  CashManager::SetplayerCash(7);
  StepSeconds(25.2);
  vehicles->PlayerCollisionRegistered(walker);
  EXPECT_EQ(CashManager::playerCash(), 0);
}

TEST_F(VehicleManagerTest, OneSirenSoundsAtATimeAndNoneSilencesIt) {
  BuildScene();
  Play();
  vehicles->SpawnVehicle(Id("Police Cruiser"), {0, 0.3f, 0}, engine::Quaternion::identity);
  ASSERT_TRUE(vehicles->HasActiveVehicleGotSiren());
  Tandrel::VehicleAudio& audio = *active()->vehicleAudio;
  SirenHandler& lights = *active()->data.Siren;
  auto playing = [&] {
    return std::string(audio.StingerSiren->isPlaying() ? "S" : "-") + (audio.WailSiren->isPlaying() ? "W" : "-") +
           (audio.YelpSiren->isPlaying() ? "Y" : "-");
  };

  vehicles->ChangeSirenType(Siren::Stinger);
  EXPECT_EQ(playing(), "S--");
  EXPECT_TRUE(vehicles->IsActiveVehicleSirenOn());
  EXPECT_TRUE(lights.SirenActive);
  EXPECT_EQ(labels->SirenLabel->text(), "Stinger");
  vehicles->ChangeSirenType(Siren::Wail);
  EXPECT_EQ(playing(), "-W-") << "the new type replaces the old";
  vehicles->ChangeSirenType(Siren::None);
  EXPECT_EQ(playing(), "---");
  EXPECT_FALSE(lights.SirenActive);
  EXPECT_EQ(labels->SirenLabel->text(), "None");

  // None, Stinger, Wail, Yelp, None.
  const char* cycle[] = {"S--", "-W-", "--Y", "---"};
  for (const char* want : cycle) {
    vehicles->NextSiren();
    EXPECT_EQ(playing(), want);
  }

  // A vehicle without a siren refuses every type.
  vehicles->SpawnVehicle(Id("Hatchback"), {0, 0.3f, 0}, engine::Quaternion::identity);
  EXPECT_FALSE(vehicles->HasActiveVehicleGotSiren());
  vehicles->ChangeSirenType(Siren::Yelp);
  EXPECT_EQ(active()->data.activeSirenType, Siren::None);
  EXPECT_FALSE(vehicles->IsActiveVehicleSirenOn());
}

TEST_F(VehicleManagerTest, HudShowsSpeedDistanceAndBarWithinLimits) {
  BuildScene();
  vehicles->UpdateSpeedLabel(12.5f);
  EXPECT_EQ(vehicles->IngameSpeedometerLabel->text(), "13 mph");
  EXPECT_FLOAT_EQ(vehicles->lastSpeed, 12.5f);
  vehicles->UpdateSpeedLabel(0.4f);
  EXPECT_EQ(vehicles->IngameSpeedometerLabel->text(), "0 mph");

  struct Bar {
    float speed, max, right;
  };
  for (const Bar& b : {Bar{200, 47, 1}, Bar{0, 47, 0}, Bar{23.5f, 47, 0.5f}, Bar{-5, 47, 0}}) {
    vehicles->UpdateSpeedBar(b.speed, b.max);
    EXPECT_FLOAT_EQ(vehicles->IngameSpeedometerInnerBar->rightAnchor.relative, b.right) << b.speed;
  }

  // The distance label moves only for changes of more than a tenth of a mile.
  engine::UILabel& miles = *vehicles->IngameTotalDriveDistanceLabel;
  const std::string shown = miles.text();
  vehicles->UpdateDriveDistanceLabel(0.1f);
  EXPECT_EQ(miles.text(), shown);
  vehicles->UpdateDriveDistanceLabel(0.15f);
  EXPECT_EQ(miles.text(), "0.15mi");
  vehicles->UpdateDriveDistanceLabel(0.2f);
  EXPECT_EQ(miles.text(), "0.15mi");
  vehicles->UpdateDriveDistanceLabel(1.254f);
  EXPECT_EQ(miles.text(), "1.25mi");
}

TEST_F(VehicleManagerTest, SpeedIsSignedMilesPerHourAndASnapshotUndoesAKnock) {
  BuildScene();
  Play();
  EXPECT_EQ(vehicles->GetSpeed(), 0) << "no vehicle";
  vehicles->SpawnVehicle(Id("Hatchback"), {0, 0.3f, 0}, engine::Quaternion::identity);
  StepSeconds(2);
  engine::Rigidbody* body = activeBody();
  body->SetVelocity(body->transform()->forward() * -5.0f);
  Step(1);
  const float mps = active()->carControl->speed();
  EXPECT_LT(mps, -4.5f);
  EXPECT_FLOAT_EQ(vehicles->GetSpeed(), mps * 2.23694f);

  // The snapshot of the last in-game physics step comes back after a knock.
  const Vector3 before = vehicles->LastVelocity;
  EXPECT_GT(before.magnitude(), 4.5f);
  body->SetVelocity({40, 3, 0});
  body->SetAngularVelocity({0, 5, 0});
  vehicles->RestoreLastPlayerVelocities();
  EXPECT_EQ(body->velocity(), before);
  EXPECT_EQ(body->angularVelocity(), vehicles->LastAngularVelocity);
}

}  // namespace
}  // namespace zindle::test
