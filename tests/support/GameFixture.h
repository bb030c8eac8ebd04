#pragma once
// The base of every test that builds game objects. The game keeps class-wide state (published
// instances, switches, pools, events) that outlives a scene, and saves through the run's
// key-value store, which a run must be given. So every test run of the game starts and ends the
// same way: class-wide state back to its start values, and an in-memory store attached before
// anything can ask for one.
//
//   class CameraTest : public zindle::test::GameFixture {};
//   TEST_F(CameraTest, ReadsTheSavedAngle) {
//     store().SetInt("CameraAngle", 3);
//     Build([](engine::Scene& s) { s.CreateObject("Camera")->AddComponent<CameraManager>(); });
//     Step(1);
//   }
//
// A test that needs several runs of its own makes a GameRuntime for each.

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/storage/KeyValueStore.h"
#include "tests/support/CallLog.h"
#include "tests/support/SceneFixture.h"

namespace zindle::test {

/// Puts every class-wide flag, list, event and published instance of the game back to its start
/// value. Call it with no game scene built: it drops what objects published, not the objects.
void ResetGameStatics();

/// The start of a test run of the game: class-wide state reset, a fresh in-memory store attached.
engine::KeyValueStore& StartGameRun(engine::Runtime& runtime);
/// The end of one: the scene goes (its objects may still publish or save), then the state is reset.
void EndGameRun(engine::Runtime& runtime);

/// A runtime for one run of the game inside a test.
class GameRuntime : public engine::Runtime {
 public:
  GameRuntime() { StartGameRun(*this); }
  ~GameRuntime() { EndGameRun(*this); }
  engine::KeyValueStore& store();
};

class GameFixture : public SceneFixture {
 protected:
  GameFixture() { StartGameRun(runtime); }
  void TearDown() override { EndGameRun(runtime); }

  /// The run's store.
  engine::KeyValueStore& store();

  /// What the recording stand-ins were asked, in order.
  CallLog calls;

  /// A recording stand-in of type T on a new object, writing to `calls`.
  template <class T>
  T* AddRecorder(engine::Scene& s, const char* name, engine::Transform* parent = nullptr) {
    T* t = s.CreateObject(name, parent)->template AddComponent<T>();
    t->calls = &calls;
    return t;
  }
};

}  // namespace zindle::test
