// The behaviour base: SetActive on change only, cached lookups, pose shortcuts, the manager
// shortcuts and the start-up order that has the records loaded before anyone reads them.
#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "game/framework/MonoBase.h"
#include "game/framework/save/SaveDataManager.h"
#include "tests/support/GameFixture.h"

namespace zindle::test {
namespace {

// Reads the play count in both start-up hooks, so one object shows what the record held at each
// point. The -1 defaults differ from a fresh record's 0, so they still tell apart a hook that
// never ran or found settings() null.
class Probe : public MonoBase {
  ENGINE_COMPONENT(Probe)
 public:
  Probe() = default;
  int playsAtAwake = -1;
  int playsAtStart = -1;
  int enables = 0;
  void Awake() override {
    if (AnalyticsStore* s = settings()) playsAtAwake = s->totalPlays;
  }
  void OnEnable() override { ++enables; }
  void Start() override {
    if (AnalyticsStore* s = settings()) playsAtStart = s->totalPlays;
  }
};

class MonoBaseTest : public GameFixture {};

TEST_F(MonoBaseTest, SetActiveActsOnlyOnAChange) {
  Probe* probe = nullptr;
  Build([&](engine::Scene& s) { probe = s.CreateObject("probe")->AddComponent<Probe>(); });
  ASSERT_EQ(probe->enables, 1);
  // SetActive returns the state it leaves behind. The count traces it: 1 after the build, still 1
  // here, and 2 only after a real off and on.
  EXPECT_TRUE(probe->SetActive(true));
  EXPECT_EQ(probe->enables, 1) << "already active: nothing happens";
  EXPECT_FALSE(probe->SetActive(false));
  EXPECT_FALSE(probe->sceneObject()->activeSelf());
  EXPECT_TRUE(probe->SetActive(true));
  EXPECT_EQ(probe->enables, 2);
}

TEST_F(MonoBaseTest, PoseShortcutsAndZeroMe) {
  Probe* probe = nullptr;
  engine::Transform* parent = nullptr;
  Build([&](engine::Scene& s) {
    parent = s.CreateObject("parent")->transform();
    parent->SetPosition({10, 0, 0});
    parent->SetEulerAngles({0, 90, 0});
    probe = s.CreateObject("probe")->AddComponent<Probe>();
  });
  probe->SetPos({1, 2, 3});
  EXPECT_EQ(probe->pos(), (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(probe->trans(), probe->transform());
  EXPECT_EQ(probe->rb(), nullptr) << "no rigid body: none, on every call";
  // The missing body is remembered: one added later is not looked up.
  probe->sceneObject()->AddComponent<engine::Rigidbody>();
  EXPECT_EQ(probe->rb(), nullptr);
  // Facing +x with y up, left is +z, and down stays -y because the turn is about the vertical
  // axis.
  probe->SetForward({1, 0, 0});
  EXPECT_EQ(probe->forward(), (engine::Vector3{1, 0, 0}));
  EXPECT_EQ(probe->left(), (engine::Vector3{0, 0, 1}));
  EXPECT_EQ(probe->down(), (engine::Vector3{0, -1, 0}));
  probe->SetLocalScale({2, 2, 2});
  // The parent sits at x = 10 and is turned 90 degrees about y. Local position zero therefore
  // gives world position 10, 0, 0, while forward must still be world +z: the parent's turn is not
  // inherited. The scale of 2 set above goes back to 1.
  probe->ZeroMe(parent);
  EXPECT_EQ(probe->trans()->parent(), parent);
  EXPECT_EQ(probe->localPos(), engine::Vector3::zero);
  EXPECT_EQ(probe->pos(), (engine::Vector3{10, 0, 0}));
  EXPECT_EQ(probe->forward(), (engine::Vector3{0, 0, 1})) << "world rotation identity";
  EXPECT_EQ(probe->localScale(), engine::Vector3::one);
}

TEST_F(MonoBaseTest, CloneLooksUpItsOwnTransformAndBody) {
  Probe* probe = nullptr;
  Build([&](engine::Scene& s) { probe = s.CreateObject("probe")->AddComponent<Probe>(); });
  // These two calls fill the original's caches, the body as a remembered null. The body added next
  // makes the clone's right answer differ from that cached null, so a copied cache would show.
  ASSERT_EQ(probe->trans(), probe->transform());
  ASSERT_EQ(probe->rb(), nullptr);
  probe->sceneObject()->AddComponent<engine::Rigidbody>();
  Probe* copy = scene().Instantiate(probe);
  EXPECT_EQ(copy->trans(), copy->transform()) << "not the original's cached transform";
  EXPECT_EQ(copy->rb(), copy->GetComponent<engine::Rigidbody>());
  EXPECT_NE(copy->rb(), nullptr);
}

TEST_F(MonoBaseTest, ShortcutsAreNullUntilManagersPublish) {
  // No scene is built in this test, so nothing has had the chance to publish a manager.
  EXPECT_EQ(MonoBase::gm(), nullptr);
  EXPECT_EQ(MonoBase::settings(), nullptr);
  EXPECT_EQ(MonoBase::screenMan(), nullptr);
  EXPECT_EQ(MonoBase::vehMan(), nullptr);
}

TEST_F(MonoBaseTest, RecordsAreLoadedBeforeAnyOtherStart) {
  {
    // This manager is never put in a scene; it only encrypts the record placed in the store. The
    // block ends before the build, so the scene's own manager must load the 7 from there.
    SaveDataManager writer;
    AnalyticsStore saved;
    saved.totalPlays = 7;
    store().SetString("SavedData_Analytics", writer.EncryptData(saved));
  }
  Probe* probe = nullptr;
  Build([&](engine::Scene& s) {
    // Made before the save-data manager, and still started after it.
    probe = s.CreateObject("probe")->AddComponent<Probe>();
    s.CreateObject("save")->AddComponent<SaveDataManager>();
  });
  EXPECT_EQ(probe->playsAtAwake, 0) << "before loading the record holds its defaults";
  // Awake ran during the build and saw 0; Start runs in this first step and must see 7, although
  // the probe was created first.
  Step(1);
  EXPECT_EQ(probe->playsAtStart, 7);
}

}  // namespace
}  // namespace zindle::test
