/*
 * Turns driving events into tip changes and short notes on the tip display. A hit takes its
 * penalty when its own timer is at 0 and then reopens that timer, while fast frames collect a
 * bonus that is paid as one sum when the fast stretch ends. Update collects first, then counts
 * down a single timer per frame, pedestrian before car, building and speed. Voice plays for the
 * passenger that hasPed stored, so hasPed is called before it.
 */
#include "game/jobs/StuntManager.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Time.h"
#include "game/jobs/FireGroupHandler.h"
#include "game/jobs/MishMan.h"
#include "game/jobs/PedSounds.h"
#include "game/jobs/PedestrianTransporter.h"
#include "game/jobs/TipUpdate.h"
#include "game/vehicles/VehicleManager.h"
#include "game/world/Pedestrian.h"

engine::Ref<StuntManager> StuntManager::Instance;

void StuntManager::Awake() { Instance = this; }

// --- Hits --------------------------------------------------------------------------------------
void StuntManager::Hit(float penalty, float window, float& timer) {
  MishMan* jobs = mishMan();
  if (!jobs || !jobs->canDoTips()) return;
  // The exact comparison works because ShowWindow clamps a timer to 0. With a window of 1.4, a
  // second hit after 0.5 s finds about 0.9, costs nothing and sets it to 1.4 again.
  if (timer == 0) {
    jobs->subtractTip(penalty);
    if (hasPed()) Voice(SOUNDTYPE::OUCH);
  }
  timer = window;
}

void StuntManager::HitPedestrian() { Hit(4, 1.4f, hitPedestrianTime); }
void StuntManager::HitAnotherCar() { Hit(2, 1, hitAnotherCarTime); }
void StuntManager::HitBuilding() { Hit(2, 1, hitBuildingTime); }

// A bonus not yet paid is dropped here, and zeroing the total gives back the full cap.
void StuntManager::Clear() {
  hitAnotherCarTime = 0;
  hitBuildingTime = 0;
  currSpeedTimer = 0;
  currSpeedAccumulator = 0;
  totalSpeedAccumulator = 0;
}

bool StuntManager::hasPed() {
  MishMan* jobs = mishMan();
  FireGroupHandler* site = jobs ? jobs->ActiveFireGroup.get() : nullptr;
  if (!site || !site->pedestrianTransporter || !jobs->basePedestrian) return false;
  lastCarriedPedestrian = jobs->basePedestrian;
  return true;
}

void StuntManager::Voice(SOUNDTYPE kind) {
  Pedestrian* ped = lastCarriedPedestrian.get();
  PedSounds* voices = pedSounds();
  if (ped && voices) voices->PlayClip(ped->transform(), kind, ped->isFemale);
}

bool StuntManager::PassengerAboard() const {
  MishMan* jobs = MishMan::Instance.get();
  return jobs && jobs->canDoTips();
}

// --- Per frame ---------------------------------------------------------------------------------
void StuntManager::Update() {
  VehicleManager* vehicles = vehMan();
  if (!vehicles || !vehicles->hasActiveVehicle()) return;
  CountSpeed();
  // Lower branches stand still while a higher one runs: with 1.4 s and 1 s opened together, the
  // car window closes after about 2.4 s.
  if (hitPedestrianTime > 0) ShowWindow(hitPedestrianTime, "Pedestrian", "-$1");
  else if (hitAnotherCarTime > 0) ShowWindow(hitAnotherCarTime, "Crash", "-$1");
  else if (hitBuildingTime > 0) ShowWindow(hitBuildingTime, "Crash", "-$2");
  else if (currSpeedTimer > 0) ShowSpeed();
}

// Runs in every job state, so fast driving to the pickup uses up the cap the second leg needs.
void StuntManager::CountSpeed() {
  // At 0.01 a frame the cap is reached after about 500 fast frames. From then on the timer is not
  // renewed, so the stretch runs out even at high speed.
  if (vehMan()->GetSpeed() <= kFastMph || totalSpeedAccumulator >= kBonusCap) return;
  currSpeedTimer = 1;
  currSpeedAccumulator += kBonusPerFrame;
  totalSpeedAccumulator += kBonusPerFrame;
}

void StuntManager::ShowWindow(float& timer, const char* what, const char* amount) {
  // Counted down before the passenger test, so a window also closes with nobody aboard.
  timer = std::max(0.0f, timer - engine::Time::deltaTime());
  if (!PassengerAboard()) return;
  TipUpdate::setAdditionLabel(what);
  TipUpdate::setAdditionValue("[FF4444]" + std::string(amount) + "[-]");
}

void StuntManager::ShowSpeed() {
  currSpeedTimer -= engine::Time::deltaTime();
  if (PassengerAboard()) {
    char amount[32];
    std::snprintf(amount, sizeof amount, "$%.2f", static_cast<double>(currSpeedAccumulator));
    TipUpdate::setAdditionLabel("High Speed");
    TipUpdate::setAdditionValue("[44FF44]" + std::string(amount) + "[-]");
  }
  // The bonus is paid only when the timer has run out: 30 fast frames followed by slow ones pay
  // about 0.30 in one call.
  if (currSpeedTimer > 0) return;
  if (MishMan* jobs = mishMan()) jobs->addTip(currSpeedAccumulator);
  currSpeedTimer = 0;
  currSpeedAccumulator = 0;
  if (PassengerAboard() && hasPed()) Voice(SOUNDTYPE::WOO);
}
