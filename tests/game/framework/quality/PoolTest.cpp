// Object pool hand-out and take-back, and the pooled puff and cone effects.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/content/SystemContent.h"
#include "game/framework/quality/FlyingCone.h"
#include "game/framework/GameManager.h"
#include "game/framework/quality/PoolManager.h"
#include "game/framework/quality/Puff.h"
#include "tests/support/GameFixture.h"

namespace {

using engine::Ref;
using engine::SceneObject;

// Records the start message each handed-out copy gets.
class PoolStartProbe : public engine::Behaviour {
  ENGINE_COMPONENT(PoolStartProbe)
 public:
  PoolStartProbe() = default;
  // Copying an object copies this count as well, so a new copy begins at its source's value. Tests
  // compare with the source plus one, not with 1.
  int starts = 0;
  bool lastArg = false;
  void PoolStart(bool value) {
    ++starts;
    lastArg = value;
  }
  // Publishes PoolStart under its name, so the pool can send the message without knowing this
  // type. The table is static and built once, on first use.
  const engine::CallTable* Calls() const override {
    static const engine::CallTable table = engine::CallTable::Of<PoolStartProbe>({{"PoolStart", &PoolStartProbe::PoolStart}});
    return &table;
  }
};

class PoolTest : public zindle::test::GameFixture {
 protected:
  /// The effect templates and the pool; `edit` may change the templates first.
  void BuildPool(const std::function<void(engine::Scene&)>& edit = {}) {
    // The order matters: the templates exist first, then the edit changes them, and the pool comes
    // last, so the copies it makes at start carry the edit.
    Build([&](engine::Scene& s) {
      content::BuildEffectTemplates(s);
      if (edit) edit(s);
      s.CreateObject("Pool")->AddComponent<PoolManager>();
    });
    // The first frame runs the pool's start, which creates the holder and fills the lists. Static
    // settings such as poolMax and disableMe must be set before this.
    Step(1);
  }

  // Lists the holder's children in order. The holder must exist, so check it before calling.
  std::vector<SceneObject*> Parked() const {
    std::vector<SceneObject*> out;
    for (engine::Transform* t : PoolManager::poolHolder->transform()->children()) out.push_back(t->sceneObject());
    return out;
  }
};

TEST_F(PoolTest, StartParksOneResidentCopyPerCachedName) {
  BuildPool();
  ASSERT_TRUE(PoolManager::poolHolder);
  EXPECT_EQ(PoolManager::poolHolder->name(), "OUTILS_1POOL_HOLDER");
  EXPECT_TRUE(PoolManager::didInit);
  auto parked = Parked();
  // One copy for each of the two cached names, puff_source and puff_source_red. The cone template
  // exists too but is not cached.
  ASSERT_EQ(parked.size(), 2u);
  // Copies may carry the engine's "(Clone)" before the suffix.
  EXPECT_TRUE(parked[0]->name().ends_with("_POOL"));
  EXPECT_EQ(PoolManager::CleanName(parked[0]->name()), "puff_source");
  EXPECT_EQ(PoolManager::CleanName(parked[1]->name()), "puff_source_red");
  EXPECT_FALSE(parked[0]->activeSelf());
}

TEST_F(PoolTest, CachedNamesCopyTheResidentAndReturnsBeyondPoolMaxAreDestroyed) {
  // Added to the template, so the resident and everything copied from it carry the probe.
  BuildPool([](engine::Scene& s) { s.Template("puff_source")->AddComponent<PoolStartProbe>(); });
  // The first list belongs to puff_source, and its first entry is the resident, which stays in the
  // pool as the source for copies.
  SceneObject* resident = PoolManager::pooledObjects[0][0].get();
  SceneObject* a = PoolManager::make("puff_source");
  SceneObject* b = PoolManager::make("puff_source");
  ASSERT_TRUE(a && b);
  // With just the resident in the list, make copies it and leaves it parked, so two calls give two
  // new objects.
  EXPECT_NE(a, b);
  EXPECT_NE(a, resident);
  EXPECT_EQ(a->name(), "puff_source");
  EXPECT_TRUE(a->activeInHierarchy());
  EXPECT_EQ(a->transform()->parent(), nullptr);
  // One start more than the resident it was copied from.
  EXPECT_EQ(a->GetComponent<PoolStartProbe>()->starts, resident->GetComponent<PoolStartProbe>()->starts + 1);
  EXPECT_TRUE(a->GetComponent<PoolStartProbe>()->lastArg);
  // Reset on hand-out: a hundredth of the start scale, 20 s to live.
  EXPECT_FLOAT_EQ(a->transform()->localScale().x, 0.01f);
  EXPECT_FLOAT_EQ(a->GetComponent<Puff>()->_endTime, engine::Time::time() + 20);

  // The same object twice in one frame is handled once; the resident fills the list.
  Ref<SceneObject> ra = a;
  PoolManager::unMake(a);
  PoolManager::unMake(a);
  // unMake queues the object and the next frame deals with it, so a repeated return within the
  // frame has to be dropped here.
  EXPECT_EQ(PoolManager::waitingList.size(), 1u);
  Step(1);
  EXPECT_FALSE(ra);
  EXPECT_TRUE(PoolManager::waitingList.empty());
  // The list was already full with its resident, so the returned copy was destroyed instead of
  // parked.
  EXPECT_EQ(PoolManager::pooledObjects[0].size(), 1u);
  EXPECT_EQ(PoolManager::pooledObjects[0][0].get(), resident);
}

TEST_F(PoolTest, ReturnedObjectIsParkedAndHandedOutAgainWhenThereIsRoom) {
  PoolManager::poolMax = 2;
  BuildPool();
  // Two made at start: one resident, one spare.
  ASSERT_EQ(PoolManager::pooledObjects[0].size(), 2u);
  SceneObject* spare = PoolManager::pooledObjects[0][1].get();
  // A spare is handed out itself, without copying, and leaves the list. The resident remains, so
  // the size drops from 2 to 1.
  EXPECT_EQ(PoolManager::make("puff_source"), spare);
  EXPECT_EQ(PoolManager::pooledObjects[0].size(), 1u);
  // Returned twice on purpose: handling both would give a list of 3, or a name with the suffix
  // doubled.
  PoolManager::unMake(spare);
  PoolManager::unMake(spare);
  Step(1);
  ASSERT_EQ(PoolManager::pooledObjects[0].size(), 2u);
  EXPECT_EQ(spare->name(), "puff_source_REPOOL");
  EXPECT_FALSE(spare->activeSelf());
  // Hangs under the holder again, where parked objects are kept inactive.
  EXPECT_EQ(spare->transform()->parent(), PoolManager::poolHolder->transform());
  SceneObject* again = PoolManager::make("puff_source");
  EXPECT_EQ(again, spare);
  // The suffix is removed at hand-out, so callers see the plain template name however often the
  // object has been reused.
  EXPECT_EQ(again->name(), "puff_source");
}

TEST_F(PoolTest, UncachedNamesLoadAnewAndMissingTemplatesYieldNothing) {
  BuildPool();
  SceneObject* a = PoolManager::make("cone_source");
  SceneObject* b = PoolManager::make("cone_source");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  // An unknown name gives null plus a logged error, so callers of make have to check the result.
  EXPECT_EQ(PoolManager::make("no_such_effect"), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Error spawning no_such_effect[BREAKING]"));
  // A returned object of an uncached name is destroyed.
  Ref<SceneObject> ra = a;
  PoolManager::unMake(a);
  Step(1);
  EXPECT_FALSE(ra);
  // Null is accepted and logged, and nothing is destroyed.
  PoolManager::killGameObject(nullptr);
  EXPECT_TRUE(log.Contains("PoolManager::KillGameObject - passed a null object"));
}

TEST_F(PoolTest, DisabledPoolHandsOutEmptyObjects) {
  // Must be set before the pool starts, which is when the message checked below is logged.
  PoolManager::disableMe = true;
  BuildPool();
  EXPECT_TRUE(log.Contains("Pool Manager is disabled"));
  SceneObject* o = PoolManager::make("puff_source");
  ASSERT_TRUE(o);
  EXPECT_EQ(o->name(), "PoolManager is Disabled");
  // The object is not null but has no effect component, so checking the object alone does not tell
  // a caller that the Puff is there.
  EXPECT_EQ(o->GetComponent<Puff>(), nullptr);
}

TEST_F(PoolTest, CleanNameDropsEverySuffix) {
  EXPECT_EQ(PoolManager::CleanName("puff_source(Clone)_POOL"), "puff_source");
  // Suffixes can pile up, so stripping just the last one would leave "puff_source_REPOOL".
  EXPECT_EQ(PoolManager::CleanName("puff_source_REPOOL_REPOOL"), "puff_source");
  EXPECT_EQ(PoolManager::CleanName("cone_source"), "cone_source");
}

TEST_F(PoolTest, DefaultPuffEasesToItsTargetThenWobblesWithShrinkingSwingsAndReturns) {
  BuildPool();
  SceneObject* o = Puff::makePuff({1, 2, 3});
  ASSERT_TRUE(o);
  Ref<SceneObject> ref = o;
  Puff* puff = o->GetComponent<Puff>();
  EXPECT_EQ(o->transform()->position(), engine::Vector3(1, 2, 3));

  // First phase: 23 frames of 4 degrees take the counter to 90.
  float previous = puff->_outScale;
  // After 22 frames the counter stands at 88, still short of 90; the 23rd step reaches the limit
  // and ends the phase. The scale may not rise on the way, apart from float noise.
  for (int i = 0; i < 23; ++i) {
    Step(1);
    EXPECT_LE(puff->_outScale, previous + 1e-6f);
    previous = puff->_outScale;
  }
  EXPECT_TRUE(puff->_ticked);
  EXPECT_FLOAT_EQ(puff->_outScale, 0.98f);

  // Second phase: swings about 0.98 that shrink from crossing to crossing.
  std::vector<float> peaks;
  // Signed largest offset since the last crossing. If it is 0.03 and the offset becomes -0.01, the
  // product is negative, so 0.03 is recorded as a peak and the next swing starts from -0.01.
  float peak = 0;
  int frames = 23;
  // The Ref is tested before the raw puff pointer is used, because the object could be destroyed
  // during a step. The limit of 200 frames keeps a puff that does not finish from hanging the
  // test.
  while (ref && !puff->_finished && frames < 200) {
    Step(1);
    ++frames;
    const float off = puff->_outScale - 0.98f;
    if (std::abs(off) > std::abs(peak)) peak = off;
    if (peak != 0 && off * peak < 0) {
      peaks.push_back(std::abs(peak));
      peak = off;
    }
  }
  // The last swing has no crossing after it, so the loop did not record it.
  if (peak != 0) peaks.push_back(std::abs(peak));
  // 23 frames of easing plus 45 of wobble.
  EXPECT_EQ(frames, 68);
  // With fewer than two peaks the comparison below would check nothing and pass.
  ASSERT_GE(peaks.size(), 2u);
  for (std::size_t i = 1; i < peaks.size(); ++i) EXPECT_LT(peaks[i], peaks[i - 1]);
  EXPECT_NEAR(puff->_outScale, 0.98f, 1e-4f);
  // The puff's own scale is multiplied by the hand-out scale of 0.01, so it settles near 0.0098.
  EXPECT_FLOAT_EQ(o->transform()->localScale().x, puff->_outScale * 0.01f);
  // Finished: back to the pool on the next frame, where the full list destroys it.
  Step(2);
  EXPECT_FALSE(ref);
}

TEST_F(PoolTest, StillPuffLivesItsFullTime) {
  BuildPool([](engine::Scene& s) {
    // Changed on the template before the pool copies it, so the puff made below lives one second
    // and does not scale.
    Puff* p = s.Template("puff_source")->GetComponent<Puff>();
    p->m_doesScale = false;
    p->m_puffTime = 1;
  });
  Ref<SceneObject> o = Puff::makePuff({0, 0, 0});
  ASSERT_TRUE(o);
  // Checks both sides of the one-second limit: still there after 0.9 seconds, gone after 1.1.
  StepSeconds(0.9);
  EXPECT_TRUE(o);
  EXPECT_FLOAT_EQ(o->transform()->localScale().x, 0.01f);
  StepSeconds(0.2);
  EXPECT_FALSE(o);
}

TEST_F(PoolTest, PuffsGoUnderTheGameManagerThenUnderTheirParent) {
  Ref<SceneObject> gameObject;
  BuildPool([&](engine::Scene& s) {
    gameObject = s.CreateObject("GameManager");
    // Only its published instance is needed: kept from starting.
    gameObject->AddComponent<GameManager>()->SetEnabled(false);
  });
  SceneObject* loose = Puff::makePuff({1, 0, 0});
  EXPECT_EQ(loose->transform()->parent(), gameObject->transform());
  // The position is given in world space and stays so after the puff is put under a parent.
  EXPECT_EQ(loose->transform()->position(), engine::Vector3(1, 0, 0));
  const std::size_t before = scene().objectCount();
  Puff::makeManyPuffs({0, 0, 0}, true, 1);
  // Four puffs of two objects each, the puff and its art, make 8 new objects.
  EXPECT_EQ(scene().objectCount() - before, 4u * 2);  // each puff has its art
  Puff::makePuffBus({0, 0, 0}, {0, 90, 0});
  // Counted from the same starting point: 24 objects in all, so the bus call added 16, which is
  // eight puffs.
  EXPECT_EQ(scene().objectCount() - before, 12u * 2);
  SceneObject* vehicle = scene().CreateObject("Vehicle");
  SceneObject* o = Puff::makePuff({5, 0, 0}, vehicle->transform());
  EXPECT_EQ(o->transform()->parent(), vehicle->transform());
  EXPECT_EQ(o->transform()->position(), engine::Vector3(5, 0, 0));
  // The vector is random, so many samples are checked against the range of plus or minus 0.62 on
  // each axis.
  for (int i = 0; i < 50; ++i) {
    const engine::Vector3 v = Puff::rVec();
    for (float c : {v.x, v.y, v.z}) {
      EXPECT_GE(c, -0.62f);
      EXPECT_LE(c, 0.62f);
    }
  }
}

TEST_F(PoolTest, ConeFliesSpinsShrinksAndTimesOut) {
  BuildPool();
  Ref<SceneObject> cone = Puff::makeCone({0, 1, 0}, {0.1f, 0, 0}, {0, 10, 0});
  ASSERT_TRUE(cone);
  EXPECT_EQ(cone->transform()->position(), engine::Vector3(0, 1, 0));
  Step(10);
  const engine::Vector3 p = cone->transform()->position();
  // Velocity and spin are applied once a frame: 10 frames at 0.1 move the cone 1 metre, and 10
  // frames at 10 degrees turn it to 100.
  EXPECT_NEAR(p.x, 1.0f, 1e-4f);  // metres per frame
  EXPECT_LT(p.y, 1.0f);           // falling
  EXPECT_NEAR(cone->transform()->localEulerAngles().y, 100.0f, 1e-2f);
  EXPECT_LT(cone->transform()->localScale().x, 1.0f);
  // No one returns the cone; it removes itself when its time is up.
  StepSeconds(5);
  EXPECT_FALSE(cone);
}

TEST_F(PoolTest, CarGetsItsMaterialsAndVelocities) {
  BuildPool();
  auto paint = std::make_shared<engine::Material>();
  Ref<SceneObject> car = Puff::makeCar({0, 3, 0}, {0, 5, 2}, {1, 0, 0}, {paint});
  ASSERT_TRUE(car);
  Puff* puff = car->GetComponent<Puff>();
  ASSERT_TRUE(puff->subObjectRenderer);
  // Compares the pointers, so the car must use the very material passed in and not a copy.
  EXPECT_EQ(puff->subObjectRenderer->sharedMaterial(), paint);
  EXPECT_EQ(puff->subObjectRenderer->sceneObject()->parentObject(), car.get());
  // No frame has passed since makeCar, so both velocities can be compared exactly, before physics
  // changes them.
  EXPECT_EQ(car->GetComponent<engine::Rigidbody>()->velocity(), engine::Vector3(0, 5, 2));
  EXPECT_EQ(car->GetComponent<engine::Rigidbody>()->angularVelocity(), engine::Vector3(1, 0, 0));
  EXPECT_EQ(car->transform()->position(), engine::Vector3(0, 3, 0));

  SceneObject* wide = Puff::makePuffWide({0, 0, 0}, {1, 0, 0});
  ASSERT_TRUE(wide);
  EXPECT_TRUE(wide->GetComponent<Puff>()->m_isSpinner);
  // The second argument is a direction, not a set of angles: the puff's forward axis ends up
  // pointing along it.
  EXPECT_NEAR(wide->transform()->forward().x, 1.0f, 1e-5f);
}

}  // namespace
