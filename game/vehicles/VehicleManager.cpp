#include "game/vehicles/VehicleManager.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Rigidbody.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UIWidget.h"
#include "game/controls/CameraManager.h"
#include "game/controls/InputManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/feedback/IngameLabelManager.h"
#include "game/framework/save/AnalyticsStore.h"
#include "game/framework/save/GameStore.h"
#include "game/framework/save/SaveDataManager.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/jobs/CashManager.h"
#include "game/jobs/ExtraTimeHandler.h"
#include "game/jobs/FuelManager.h"
#include "game/jobs/GarageManager.h"
#include "game/jobs/MishMan.h"
#include "game/jobs/PedSounds.h"
#include "game/jobs/StuntManager.h"
#include "game/vehicles/PlayerHandler.h"
#include "game/vehicles/SirenHandler.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/physics/VehicleAudio.h"
#include "game/vehicles/physics/VehicleTireEffects.h"
#include "game/world/Pedestrian.h"
#include "game/world/TrafficLaneManager.h"

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

engine::Ref<VehicleManager> VehicleManager::Instance;

namespace {

constexpr const char* kTag = "vehicles";
constexpr const char* kTotalKey = "DriveDistance";
constexpr const char* kVehicleKey = "DriveDistance_";
constexpr const char* kUnlockedKey = "vehicle_unlocked_";
constexpr float kAngryCommentTime = 5;   // s on screen
constexpr float kFineInterval = 20;      // s after the comment is hidden
constexpr int kFine = 10;                // cash
constexpr float kHoseWaterPerSecond = 0.05f;

std::string MileageKey(int id) { return kVehicleKey + std::to_string(id); }

bool Finite(float v) { return std::isfinite(v); }

// "F0" and "F2" formatting: fixed decimals, halves rounded away from zero.
std::string Fixed(float value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  const double rounded = std::round(static_cast<double>(value) * scale) / scale;
  char text[48];
  std::snprintf(text, sizeof(text), "%.*f", decimals, rounded);
  return text;
}

}  // namespace

// --- Lifecycle ----------------------------------------------------------------------------------

void VehicleManager::Awake() {
  if (!Instance) Instance = this;
  // The bought-key cache has kMaxVehicles slots: a longer roster would index past it.
  if (static_cast<int>(sourceVehicles.size()) > kMaxVehicles) {
    engine::Log::Error(kTag, "the roster has " + std::to_string(sourceVehicles.size()) + " entries; only " +
                                 std::to_string(kMaxVehicles) + " fit, entry " + std::to_string(kMaxVehicles + 1) +
                                 " and later are refused");
    sourceVehicles.resize(kMaxVehicles);
  }
  const float stored = GameStore::Get().GetFloat(kTotalKey, 0.0f);
  TotalDriveDistance = Finite(stored) ? stored : 0.0f;
}

void VehicleManager::Start() {
  ResetPlayerPosition();
  engine::KeyValueStore& store = GameStore::Get();
  bool repaired = false;
  for (int id = 0; id < static_cast<int>(sourceVehicles.size()); ++id) {
    VehicleHandler* entry = RosterEntry(id);
    if (!entry) continue;
    float miles = store.GetFloat(MileageKey(id), 0.0f);
    if (!Finite(miles)) {
      miles = 0;
      repaired = true;
    }
    entry->data.SetMileage(miles);
  }
  if (repaired) SaveDriveDistance();
}

void VehicleManager::OnApplicationPause(bool /*paused*/) { SaveDriveDistance(); }
void VehicleManager::OnApplicationQuit() { SaveDriveDistance(); }

// --- Roster -------------------------------------------------------------------------------------

bool VehicleManager::ValidId(int id) const { return id >= 0 && id < static_cast<int>(sourceVehicles.size()); }

VehicleHandler* VehicleManager::RosterEntry(int id) const {
  return ValidId(id) ? sourceVehicles[static_cast<std::size_t>(id)].get() : nullptr;
}

engine::Rigidbody* VehicleManager::ActiveBody() const {
  VehicleHandler* vehicle = activeVehicle.get();
  if (!vehicle) return nullptr;
  if (engine::Rigidbody* body = vehicle->data.rigidBody.get()) return body;
  return vehicle->GetComponent<engine::Rigidbody>();
}

// --- Spawning -----------------------------------------------------------------------------------

void VehicleManager::LoadSavedVehicleSelection() {
  AnalyticsStore* record = settings();
  SimpleSpawn("LoadSavedVehicleSelection", SpawnLoc::AUTO, record ? record->LastSelectedVehicleID : -1);
}

void VehicleManager::SimpleSpawn(const std::string& /*logSource*/, SpawnLoc inLoc, int overrideID) {
  const int id = overrideID == -1 ? ActiveVehicleId : overrideID;
  bool garage = inLoc == SpawnLoc::GARAGE;
  if (inLoc == SpawnLoc::AUTO) {
    const ScreenManager* screens = screenMan();
    garage = !(screens && screens->IsIngame());
  }
  Vector3 position = lastWorldPosition;
  Quaternion rotation = lastWorldRotation;
  if (garage) {
    const GarageManager* garageManager = GarageManager::Instance.get();
    const engine::SceneObject* point = garageManager ? garageManager->spawnPoint.get() : nullptr;
    if (point) {
      position = point->transform()->position();
      rotation = point->transform()->rotation();
    } else {
      engine::Log::Warning(kTag, "no garage spawn point; the vehicle spawns at the world pose");
    }
  }
  SpawnVehicle(id, position, rotation);
}

void VehicleManager::HideAllVehicles(const std::string& /*callLog*/) {
  VehicleHandler* vehicle = activeVehicle.get();
  if (!vehicle) return;
  if (TrafficLaneManager* traffic = TrafficLaneManager::Instance.get())
    traffic->RemoveMonitoredTransform(vehicle->transform());
  scene().Destroy(vehicle->sceneObject());
  activeVehicle = nullptr;
}

void VehicleManager::SpawnVehicle(int id, const Vector3& position, const Quaternion& rotation) {
  VehicleHandler* entry = RosterEntry(id);
  if (!entry) {
    engine::Log::Error(kTag, "no roster entry " + std::to_string(id) + " to spawn");
    return;
  }
  HideAllVehicles("SpawnVehicle");

  engine::SceneObject* clone = scene().Instantiate(entry->sceneObject(), position, rotation);
  VehicleHandler* vehicle = clone ? clone->GetComponent<VehicleHandler>() : nullptr;
  if (!vehicle) {
    engine::Log::Error(kTag, "roster entry " + std::to_string(id) + " cloned without its VehicleHandler");
    if (clone) scene().Destroy(clone);
    return;
  }
  ActiveVehicleId = id;
  activeVehicle = vehicle;
  if (TrafficLaneManager* traffic = TrafficLaneManager::Instance.get()) traffic->AddMonitoredTransform(clone->transform());

  SaveDriveDistance();
  if (AnalyticsStore* record = settings()) {
    record->LastSelectedVehicleID = id;
    if (SaveDataManager* save = SaveDataManager::Instance.get())
      save->SaveSingle(SaveDataManager::SaveDataTypes::SavedData_Analytics);
  }

  clone->transform()->SetPositionAndRotation(position, rotation);
  engine::Rigidbody* body = ActiveBody();
  if (body) {
    body->SetPosition(position);
    body->SetRotation(rotation);
  }
  if (CameraManager* camera = camMan()) camera->ActiveFollowTarget = body;
  if (body) StartRoutine(bugFix(clone, body));
}

// A fresh clone stays put until its first physics step after the end of its spawn frame, so it
// does not fall or collide from a pose that is still being set.
engine::Routine VehicleManager::bugFix(engine::Ref<engine::SceneObject> clone, engine::Ref<engine::Rigidbody> body) {
  body->SetIsKinematic(true);
  body->SetUseGravity(false);
  co_await engine::Wait::EndOfFrame();
  co_await engine::Wait::FixedStep();
  if (!clone || !body) co_return;
  body->SetIsKinematic(false);
  body->SetUseGravity(true);
}

void VehicleManager::RecordPlayerPosition() {
  VehicleHandler* vehicle = activeVehicle.get();
  if (!vehicle) return;
  lastWorldPosition = vehicle->transform()->position();
  lastWorldRotation = vehicle->transform()->rotation();
}

void VehicleManager::ResetPlayerPosition() {
  const GameManager* game = gm();
  if (!game) return;
  const int map = game->ActiveMapID;
  if (map < 0 || map >= static_cast<int>(game->SpawnPositions.size()) || !game->SpawnPositions[map]) {
    engine::Log::Warning(kTag, "no spawn point for map " + std::to_string(map));
    return;
  }
  const engine::Transform* spawn = game->SpawnPositions[static_cast<std::size_t>(map)].get();
  lastWorldPosition = spawn->position();
  lastWorldRotation = spawn->rotation();
}

// --- Availability -------------------------------------------------------------------------------

VStatus VehicleManager::GetCarStatus(int id) {
  const VehicleHandler* entry = RosterEntry(id);
  if (!entry) {
    engine::Log::Warning(kTag, "status of a vehicle not in the roster: " + std::to_string(id));
    return VStatus::cannotAfford;
  }
  const GameManager* game = gm();
  if (game && game->IsPremiumBuild) return VStatus::usable;
  const VehicleData& data = entry->data;
  if (data.MilageNeededToUse > 0) return TotalDriveDistance < data.MilageNeededToUse ? VStatus::needsMiles : VStatus::usable;
  if (data.JobsNeededToUse >= 1) {
    // Locked only while the completed jobs fall short of the requirement.
    const AnalyticsStore* record = settings();
    const int done = record ? record->missionsCompleted : 0;
    return done < data.JobsNeededToUse ? VStatus::needsJobs : VStatus::usable;
  }
  if (data.cashNeededToUse <= 0 || GetBoughtWithInGameCash(id)) return VStatus::usable;
  return data.cashNeededToUse <= static_cast<float>(CashManager::playerCash()) ? VStatus::canAfford
                                                                                : VStatus::cannotAfford;
}

int VehicleManager::CashNeededVehicle(int id) const {
  const VehicleHandler* entry = RosterEntry(id);
  return entry ? static_cast<int>(std::ceil(entry->data.cashNeededToUse)) : 0;
}

bool VehicleManager::UnlocksWithCash(int id) const { return CashNeededVehicle(id) > 0; }

bool VehicleManager::HasEnoughCash(int id) const { return CashManager::playerCash() >= CashNeededVehicle(id); }

const std::string& VehicleManager::UnlockKey(int id) {
  std::string& key = lookupTable[static_cast<std::size_t>(id)];
  if (key.empty()) key = kUnlockedKey + std::to_string(id);
  return key;
}

bool VehicleManager::GetBoughtWithInGameCash(int id) {
  if (id < 0 || id >= kMaxVehicles) return false;
  return GameStore::Get().GetInt(UnlockKey(id), 0) > 0;
}

void VehicleManager::SetBoughtWithIngameCash(int id) {
  if (id < 0 || id >= kMaxVehicles) {
    engine::Log::Error(kTag, "cannot mark vehicle " + std::to_string(id) + " bought: no such slot");
    return;
  }
  engine::KeyValueStore& store = GameStore::Get();
  store.SetInt(UnlockKey(id), 1);
  store.Save();
}

bool VehicleManager::hasBoughtIfRequired(int id) { return !UnlocksWithCash(id) || GetBoughtWithInGameCash(id); }

// --- Mileage, fuel and HUD ----------------------------------------------------------------------

float VehicleManager::GetSpeed() const {
  const VehicleHandler* vehicle = activeVehicle.get();
  return vehicle ? vehicle->GetSpeed() * kMph : 0.0f;
}

void VehicleManager::SaveDriveDistance() {
  // A total of 0 means nothing was driven; a broken one must not overwrite good keys.
  if (!(TotalDriveDistance > 0) || !Finite(TotalDriveDistance)) return;
  engine::KeyValueStore& store = GameStore::Get();
  store.SetFloat(kTotalKey, TotalDriveDistance);
  for (int id = 0; id < static_cast<int>(sourceVehicles.size()); ++id) {
    const VehicleHandler* entry = RosterEntry(id);
    if (!entry) continue;
    const float miles = entry->data.Mileage();
    store.SetFloat(MileageKey(id), Finite(miles) ? miles : 0.0f);
  }
  store.Save();
}

void VehicleManager::Update() {
  const ScreenManager* screens = screenMan();
  if (!screens || !screens->IsIngame()) return;
  CountMileage();
}

void VehicleManager::CountMileage() {
  VehicleHandler* vehicle = activeVehicle.get();
  const float dt = engine::Time::deltaTime();
  const float mph = GetSpeed();
  if (vehicle && vehicle->data.CarScript) {
    // Speed times the frame's time, so a flush covers exactly the frames it measured.
    if (Finite(mph)) DriveDistanceSinceLastFlush += Mathf::Abs(mph) * dt;
    const GameManager* game = gm();
    if (game && game->Player && game->Player->IsHoseActive) WaterAmountSinceLastFlush += dt * kHoseWaterPerSecond;

    InputManager* input = InputManager::Instance.get();
    if (input && input->GetAcceleration(InputManager::MovementType::Both) < 0) lastReverseTime = engine::Time::time();

    if (CameraManager* camera = camMan()) {
      const Tandrel::VehicleTireEffects* tyres = vehicle->SelfVehicleTireEffects.get();
      engine::Transform* chase = vehicle->data.Camera3rdPersonTransform.get();
      if (tyres && tyres->IsTiresSkidding() && engine::Time::time() - lastReverseTime > 3.0f)
        camera->EnableOverrideVelocity(chase ? chase->forward() : vehicle->transform()->forward(), true);
      else
        camera->DisableOverrideVelocity(true);
    }
    if (FramesSinceLastFlush >= 3) FlushMileage(mph);
  }
  ++FramesSinceLastFlush;
}

void VehicleManager::FlushMileage(float mph) {
  VehicleHandler* vehicle = activeVehicle.get();
  const GameManager* game = gm();
  if (game && game->IsInVehicleMode) {
    UpdateSpeedLabel(Mathf::Abs(mph));
    UpdateSpeedBar(Mathf::Abs(mph), vehicle ? vehicle->GetMaxSpeed() : 0.0f);
  }

  // mph s to miles.
  const float miles = DriveDistanceSinceLastFlush / 3600.0f;
  DriveDistanceSinceLastFlush = miles;
  if (Finite(miles) && miles >= 0) {
    TotalDriveDistance += miles;
    TotalDriveDistanceSession += miles;
    // The roster entry keeps the vehicle's miles: the clone goes with the next spawn.
    if (VehicleHandler* entry = RosterEntry(ActiveVehicleId)) entry->data.SetMileage(entry->data.Mileage() + miles);
    UpdateDriveDistanceLabel(TotalDriveDistance);
    DrainFuel(miles);
  }
  UpdateAngryComment(engine::Time::deltaTime() * 3);

  DriveDistanceSinceLastFlush = 0;
  WaterAmountSinceLastFlush = 0;
  FramesSinceLastFlush = 0;
}

void VehicleManager::DrainFuel(float miles) {
  const GameManager* game = gm();
  if (game && (game->IsAndroidTVBuild || game->IsPremiumBuild)) return;
  FuelManager* fuel = fuelMan();
  if (!fuel) return;
  // A job never empties the tank.
  const MishMan* jobs = mishMan();
  if (jobs && jobs->IsInMission && fuel->RemainingFuel <= 0.1f * fuel->MaxFuelFreeplay) return;
  const AnalyticsStore* record = settings();
  fuel->DrainFuel(record && record->usingDoubleFuel ? miles * 0.5f : miles);
  fuel->DrainWater(WaterAmountSinceLastFlush);
}

void VehicleManager::UpdateAngryComment(float dt) {
  if (IsAngryOnScreen) {
    AngryOnScreenTime += dt;
    if (AngryOnScreenTime >= kAngryCommentTime) {
      if (AngryComment) AngryComment->SetActive(false);
      IsAngryOnScreen = false;
      AngryOnScreenTime = 0;
      TimeSinceAngryOnScreen = 0;
    }
  } else {
    TimeSinceAngryOnScreen += dt;
  }
}

void VehicleManager::UpdateSpeedLabel(float mph) {
  engine::UILabel* label = IngameSpeedometerLabel.get();
  if (!label) return;
  lastSpeed = mph;
  label->SetText(Fixed(mph, 0) + " mph");
}

void VehicleManager::UpdateSpeedBar(float speed, float max) {
  engine::UIWidget* bar = IngameSpeedometerInnerBar.get();
  if (!bar) return;
  bar->rightAnchor.relative = max > 0 ? Mathf::Clamp01(speed / max) : (speed > 0 ? 1.0f : 0.0f);
  bar->ResetAndUpdateAnchors();
}

void VehicleManager::UpdateDriveDistanceLabel(float miles) {
  engine::UILabel* label = IngameTotalDriveDistanceLabel.get();
  if (!label || Mathf::Abs(miles - lastDistance) <= 0.1f) return;
  lastDistance = miles;
  label->SetText(Fixed(miles, 2) + "mi");
}

void VehicleManager::UpdateHoseLengthLabel(const std::string& length) {
  if (engine::UILabel* label = IngameHoseLengthLabel.get()) label->SetText(length + "m");
}

void VehicleManager::UpdateHoseLengthBar(float length, float max) {
  engine::UIWidget* bar = IngameHoseLengthInnerBar.get();
  if (!bar) return;
  bar->rightAnchor.relative = max > 0 ? Mathf::Clamp01(length / max) : (length > 0 ? 1.0f : 0.0f);
  bar->ResetAndUpdateAnchors();
}

void VehicleManager::SetTrailerRepairButton(bool active) {
  if (RepairTrailerButton) RepairTrailerButton->SetActive(active);
  if (UnlinkTrailerButton) UnlinkTrailerButton->SetActive(!active);
}

void VehicleManager::SetSpecialActionButtonSprite(const std::string& sprite) {
  if (engine::UISprite* button = SpecialActionButton.get()) button->SetSpriteName(sprite);
}

// --- Velocity snapshot --------------------------------------------------------------------------

void VehicleManager::FixedUpdate() {
  const ScreenManager* screens = screenMan();
  if (!screens || !screens->IsIngame()) return;
  if (const engine::Rigidbody* body = ActiveBody()) {
    LastVelocity = body->velocity();
    LastAngularVelocity = body->angularVelocity();
  }
}

void VehicleManager::RestoreLastPlayerVelocities() {
  if (engine::Rigidbody* body = ActiveBody()) {
    body->SetVelocity(LastVelocity);
    body->SetAngularVelocity(LastAngularVelocity);
  }
}

// --- Collisions with traffic and pedestrians ----------------------------------------------------

void VehicleManager::PlayerCollisionRegistered(engine::SceneObject* other) {
  const Pedestrian* walker = other ? other->GetComponent<Pedestrian>() : nullptr;
  const bool female = walker ? walker->isFemale : engine::Random::value() > 0.5f;
  const SOUNDTYPE kind = engine::Random::value() > 0.5f ? SOUNDTYPE::OUCH : SOUNDTYPE::POLICE;
  if (PedSounds* voices = pedSounds()) voices->PlayClip(other ? other->transform() : nullptr, kind, female);

  if (TimeSinceAngryOnScreen < kFineInterval || IsAngryOnScreen || ExtraTimeHandler::isShowing) return;
  const int cash = CashManager::playerCash();
  CashManager::SetplayerCash(cash > kFine ? cash - kFine : 0);
  if (StuntManager* stunts = StuntManager::Instance.get()) stunts->HitAnotherCar();
  if (AngryComment) AngryComment->SetActive(true);
  IsAngryOnScreen = true;
  AngryOnScreenTime = 0;
  TimeSinceAngryOnScreen = 0;
}

// --- Sirens -------------------------------------------------------------------------------------

bool VehicleManager::HasActiveVehicleGotSiren() {
  const VehicleHandler* vehicle = activeVehicle.get();
  const Tandrel::VehicleAudio* audio = vehicle ? vehicle->vehicleAudio.get() : nullptr;
  return audio && audio->StingerSiren;
}

bool VehicleManager::IsActiveVehicleSirenOn() const {
  const VehicleHandler* vehicle = activeVehicle.get();
  return vehicle && vehicle->data.activeSirenType != SirenTypes::None;
}

void VehicleManager::StopSirens(VehicleHandler& vehicle, SirenTypes keep) {
  Tandrel::VehicleAudio* audio = vehicle.vehicleAudio.get();
  if (!audio) return;
  const std::pair<SirenTypes, engine::AudioSource*> sources[] = {{SirenTypes::Stinger, audio->StingerSiren.get()},
                                                                 {SirenTypes::Wail, audio->WailSiren.get()},
                                                                 {SirenTypes::Yelp, audio->YelpSiren.get()}};
  for (const auto& [type, source] : sources)
    if (source && type != keep && source->isPlaying()) source->Stop();
}

void VehicleManager::ChangeSirenType(SirenTypes type) {
  const SirenTypes effective = HasActiveVehicleGotSiren() ? type : SirenTypes::None;
  VehicleHandler* vehicle = activeVehicle.get();
  if (vehicle) vehicle->data.activeSirenType = effective;
  if (IngameLabelManager* labels = IngameLabelManager::Instance.get())
    labels->UpdateLabel(IngameLabelManager::LabelType::Siren, "");
  if (!vehicle) return;

  // One siren at a time: the new type replaces the old sound, None silences it.
  StopSirens(*vehicle, effective);
  SirenHandler* lights = vehicle->data.Siren.get();
  if (effective == SirenTypes::None) {
    if (lights) lights->SetSirenState(false);
    return;
  }
  Tandrel::VehicleAudio* audio = vehicle->vehicleAudio.get();
  engine::AudioSource* source = nullptr;
  if (audio) {
    if (effective == SirenTypes::Stinger) source = audio->StingerSiren.get();
    else if (effective == SirenTypes::Wail) source = audio->WailSiren.get();
    else source = audio->YelpSiren.get();
  }
  if (!source) return;
  if (!source->isPlaying()) source->Play();
  if (lights) lights->SetSirenState(true);
}

void VehicleManager::NextSiren() {
  const VehicleHandler* vehicle = activeVehicle.get();
  const SirenTypes now = vehicle ? vehicle->data.activeSirenType : SirenTypes::None;
  ChangeSirenType(static_cast<SirenTypes>((static_cast<int>(now) + 1) % 4));
}

// --- Repair and flip ----------------------------------------------------------------------------

void VehicleManager::RepairVehicle() {
  if (VehicleHandler* vehicle = activeVehicle.get()) vehicle->RepairVehicle();
}

void VehicleManager::FlipVehicle() {
  if (!activeVehicle) return;
  if (GameManager* game = gm()) game->CleanupLevel(true);
}

// --- Developer roster tools ---------------------------------------------------------------------

void VehicleManager::TargetUp() {
  ++shuffleTarg;
  if (shuffleTarg >= static_cast<int>(sourceVehicles.size())) shuffleTarg = 0;
  const VehicleHandler* entry = RosterEntry(shuffleTarg);
  engine::Log::Info(kTag, "Target " + (entry ? entry->data.BikeName : std::string()));
}

void VehicleManager::TargetDown() {
  if (shuffleTarg > 0) --shuffleTarg;
  const VehicleHandler* entry = RosterEntry(shuffleTarg);
  engine::Log::Info(kTag, "Target " + (entry ? entry->data.BikeName : std::string()));
}

void VehicleManager::MoveUp() {
  if (shuffleTarg + 1 >= static_cast<int>(sourceVehicles.size())) {
    engine::Log::Info(kTag, "Nope!");
    return;
  }
  SwapVehicle(shuffleTarg, shuffleTarg + 1);
  ++shuffleTarg;
  engine::Log::Info(kTag, "Shuffled " + std::to_string(shuffleTarg) + " up to " + std::to_string(shuffleTarg + 1));
}

void VehicleManager::MoveDown() {
  if (shuffleTarg <= 0) {
    engine::Log::Info(kTag, "Nope!");
    return;
  }
  SwapVehicle(shuffleTarg, shuffleTarg - 1);
  --shuffleTarg;
  engine::Log::Info(kTag, "Shuffled " + std::to_string(shuffleTarg) + " down to " + std::to_string(shuffleTarg - 1));
}

void VehicleManager::InsertAtZero() {
  if (static_cast<int>(sourceVehicles.size()) >= kMaxVehicles) {
    engine::Log::Error(kTag, "the roster is full (" + std::to_string(kMaxVehicles) + " entries); nothing inserted");
    return;
  }
  sourceVehicles.insert(sourceVehicles.begin(), engine::Ref<VehicleHandler>());
}

void VehicleManager::SwapVehicle(int a, int b) {
  if (!ValidId(a) || !ValidId(b)) return;
  std::swap(sourceVehicles[static_cast<std::size_t>(a)], sourceVehicles[static_cast<std::size_t>(b)]);
}
