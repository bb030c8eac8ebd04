/*
 * Gives game behaviours short routes to the managers and to their own transform and rigid body.
 * The manager shortcuts read the published instance on every call and store nothing, so they
 * follow a manager that appears, changes or goes away. The component getters work the other way:
 * they look up once per object and then answer from the cache, and the pose operations go through
 * them.
 */
#include "game/framework/MonoBase.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Primitives.h"
#include "game/ads/AdMob_Manager.h"
#include "game/controls/CameraManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/feedback/IngameMessageManager.h"
#include "game/framework/feedback/MessagePopupManager.h"
#include "game/framework/save/SaveDataManager.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/framework/feedback/SoundManager.h"
#include "game/jobs/FuelManager.h"
#include "game/jobs/MishMan.h"
#include "game/jobs/NagManager.h"
#include "game/jobs/PedSounds.h"
#include "game/vehicles/VehicleManager.h"
#include "game/world/PopulationManager.h"

// --- Manager shortcuts ------------------------------------------------------------------------
GameManager* MonoBase::gm() { return GameManager::Instance.get(); }
AnalyticsStore* MonoBase::settings() {
  // The record is a member of the manager, so the pointer is good only while that manager lives;
  // fetch it anew instead of storing it.
  SaveDataManager* s = SaveDataManager::Instance.get();
  return s ? &s->PlayerAnalytics : nullptr;
}
IngameMessageManager* MonoBase::messageMan() { return IngameMessageManager::Instance.get(); }
IngameMessageManager* MonoBase::imm() { return IngameMessageManager::Instance.get(); }
MessagePopupManager* MonoBase::popupMan() { return MessagePopupManager::Instance.get(); }
PopulationManager* MonoBase::popMan() { return PopulationManager::Instance.get(); }
ScreenManager* MonoBase::screenMan() { return ScreenManager::self.get(); }
PedSounds* MonoBase::pedSounds() { return PedSounds::Instance.get(); }
CameraManager* MonoBase::camMan() { return CameraManager::Instance.get(); }
SoundManager* MonoBase::soundMan() { return SoundManager::Instance.get(); }
AdMob_Manager* MonoBase::ads() { return AdMob_Manager::instance.get(); }
MishMan* MonoBase::mishMan() { return MishMan::Instance.get(); }
VehicleManager* MonoBase::vehMan() { return VehicleManager::Instance.get(); }
FuelManager* MonoBase::fuelMan() { return FuelManager::Instance.get(); }
NagManager* MonoBase::nagMan() { return NagManager::self.get(); }

// --- Cached components ------------------------------------------------------------------------
engine::Transform* MonoBase::trans() {
  if (!checkedTrans) {
    transCache = transform();
    checkedTrans = true;
  }
  return transCache;
}

engine::Rigidbody* MonoBase::rb() {
  // The flag, not the pointer, marks the lookup as done, so a null result is kept too. A body
  // added after the first call is therefore not seen.
  if (!checkedRb) {
    rbCache = GetComponent<engine::Rigidbody>();
    checkedRb = true;
  }
  return rbCache.get();
}

// --- Operations -------------------------------------------------------------------------------
bool MonoBase::SetActive(bool inVal) {
  if (sceneObject()->activeSelf() != inVal) sceneObject()->SetActive(inVal);
  return inVal;
}

void MonoBase::ZeroMe() {
  trans()->SetLocalPosition(engine::Vector3::zero);
  // This is the world rotation, unlike the two local values around it: under a parent turned 90
  // degrees, the object ends up turned -90 degrees relative to that parent.
  trans()->SetRotation(engine::Quaternion::identity);
  trans()->SetLocalScale(engine::Vector3::one);
}

void MonoBase::ZeroMe(engine::Transform* inParent) {
  // The parent must be set first, because the local position and scale written next are relative
  // to it.
  trans()->SetParent(inParent);
  ZeroMe();
}

void MonoBase::TestCube(const engine::Vector3& worldPos) {
  engine::SceneObject* cube = engine::CreatePrimitive(scene(), engine::PrimitiveType::Cube, "TESTCUBE_" + name());
  // The cube is not parented to this object and no pointer to it is kept, so it does not follow
  // later moves.
  cube->AddComponent<engine::BoxCollider>();
  cube->transform()->SetPosition(worldPos);
}
