#pragma once
// MonoBase: the common base of most game behaviours. Caches the transform and rigid body,
// offers pose shortcuts and static shortcuts to the published managers and to the saved
// progress record. Holds no game logic.

#include <string>

#include "engine/core/Application.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {
class Rigidbody;
}

class GameManager;
class AnalyticsStore;
class IngameMessageManager;
class MessagePopupManager;
class PopulationManager;
class ScreenManager;
class PedSounds;
class CameraManager;
class SoundManager;
class AdMob_Manager;
class MishMan;
class VehicleManager;
class FuelManager;
class NagManager;

class MonoBase : public engine::Behaviour {
 public:
  // --- Manager shortcuts (null until the manager has published itself) ---------------------
  static GameManager* gm();
  /// The saved progress record; null before the save-data manager exists.
  static AnalyticsStore* settings();
  static IngameMessageManager* messageMan();
  static IngameMessageManager* imm();
  static MessagePopupManager* popupMan();
  static PopulationManager* popMan();
  static ScreenManager* screenMan();
  static PedSounds* pedSounds();
  static CameraManager* camMan();
  static SoundManager* soundMan();
  static AdMob_Manager* ads();
  static MishMan* mishMan();
  static VehicleManager* vehMan();
  static FuelManager* fuelMan();
  static NagManager* nagMan();

  // --- Pose shortcuts, through the cached transform ------------------------------------------
  engine::Transform* trans();
  /// The rigid body on this object, looked up once (a missing one included).
  engine::Rigidbody* rb();

  engine::Vector3 pos() { return trans()->position(); }
  void SetPos(const engine::Vector3& v) { trans()->SetPosition(v); }
  engine::Vector3 localPos() { return trans()->localPosition(); }
  void SetLocalPos(const engine::Vector3& v) { trans()->SetLocalPosition(v); }
  engine::Quaternion rot() { return trans()->rotation(); }
  void SetRot(const engine::Quaternion& q) { trans()->SetRotation(q); }
  engine::Quaternion localRot() { return trans()->localRotation(); }
  void SetLocalRot(const engine::Quaternion& q) { trans()->SetLocalRotation(q); }
  /// Degrees.
  engine::Vector3 eulers() { return trans()->eulerAngles(); }
  void SetEulers(const engine::Vector3& e) { trans()->SetEulerAngles(e); }
  engine::Vector3 localEulers() { return trans()->localEulerAngles(); }
  void SetLocalEulers(const engine::Vector3& e) { trans()->SetLocalEulerAngles(e); }
  engine::Vector3 localScale() { return trans()->localScale(); }
  void SetLocalScale(const engine::Vector3& s) { trans()->SetLocalScale(s); }
  engine::Vector3 forward() { return trans()->forward(); }
  /// Turns the object to face `direction`.
  void SetForward(const engine::Vector3& direction) { trans()->SetForward(direction); }
  engine::Vector3 back() { return -trans()->forward(); }
  engine::Vector3 up() { return trans()->up(); }
  engine::Vector3 down() { return -trans()->up(); }
  engine::Vector3 right() { return trans()->right(); }
  engine::Vector3 left() { return -trans()->right(); }
  /// True only inside the desktop editor, which this program never runs in.
  bool isEditor() const { return engine::Application::isEditor(); }

  // --- Operations ---------------------------------------------------------------------------
  /// Switches the object on or off only when its own active flag differs; returns `inVal`.
  virtual bool SetActive(bool inVal);
  /// Local position zero, world rotation identity, local scale one.
  void ZeroMe();
  /// Re-parents under `inParent`, then ZeroMe().
  void ZeroMe(engine::Transform* inParent);
  /// Developer aid: a unit cube named "TESTCUBE_" + this object's name at `worldPos`.
  void TestCube(const engine::Vector3& worldPos);

 protected:
  MonoBase() = default;
  MonoBase(const MonoBase& other) : engine::Behaviour(other) {}

 private:
  bool checkedTrans = false;
  engine::Transform* transCache = nullptr;
  bool checkedRb = false;
  engine::Ref<engine::Rigidbody> rbCache;
};
