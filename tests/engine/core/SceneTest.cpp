/*
 * Builds small scenes and checks how their objects are copied, found, layered, carried over a
 * scene load and cleared. Each test fills a scene through Build, acts on it with calls such as
 * Instantiate, Step or LoadScene, and reads the result back from scene(). Recorder components
 * write their callbacks to the shared journal j, so one comparison checks both which callbacks ran
 * and in what order.
 */
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "tests/engine/core/Recorder.h"
#include "tests/support/SceneFixture.h"

using namespace engine;
using zindle::test::Journal;
using zindle::test::Recorder;

namespace {

class Wheel : public Behaviour {
  ENGINE_COMPONENT(Wheel)
 public:
  Ref<Transform> hub;     // inside the tree: points into the copy
  Ref<SceneObject> road;  // outside the tree: stays
  int spokes = 0;
};

class Scenes : public zindle::test::SceneFixture {
 protected:
  Journal j;  // outlives the scene (see SceneFixture::TearDown)
};

TEST_F(Scenes, InstantiateDeepCopiesAndRedirectsInnerRefs) {
  SceneObject* tmpl = nullptr;
  SceneObject* road = nullptr;
  Build([&](Scene& s) {
    road = s.CreateObject("road");
    tmpl = s.CreateTemplate("Car");
    SceneObject* hub = s.CreateObject("hub", tmpl->transform());
    hub->transform()->SetLocalPosition({1, 2, 3});
    auto* w = hub->AddComponent<Wheel>();
    w->hub = hub->transform();
    w->road = road;
    w->spokes = 5;
    // With recordFrames off the journal holds only lifecycle entries, so the exact comparisons do
    // not depend on how many frames are stepped.
    tmpl->AddComponent<Recorder>(&j, "car")->recordFrames = false;
  });
  EXPECT_TRUE(j.empty()) << "templates get no callbacks";
  EXPECT_FALSE(tmpl->activeInHierarchy());
  EXPECT_EQ(scene().Find("Car"), nullptr);
  ASSERT_EQ(scene().Template("Car"), tmpl);

  SceneObject* car = scene().Instantiate(scene().Template("Car"), Vector3{10, 0, 0}, Quaternion::identity);
  ASSERT_NE(car, nullptr);
  // Awake and OnEnable run before Instantiate returns; Start is absent because no frame has been
  // stepped.
  EXPECT_EQ(j, (Journal{"car.Awake", "car.OnEnable"}));
  EXPECT_TRUE(car->activeInHierarchy());
  Transform* hub = car->transform()->Find("hub");
  ASSERT_NE(hub, nullptr);
  auto* w = hub->sceneObject()->GetComponent<Wheel>();
  ASSERT_NE(w, nullptr);
  // The template has a hub of its own, so a plain member copy would leave this reference pointing
  // into the template.
  EXPECT_EQ(w->hub.get(), hub);
  EXPECT_EQ(w->road.get(), road);
  EXPECT_EQ(w->spokes, 5);
  // The copy's root sits at (10, 0, 0) unrotated and hub keeps its local (1, 2, 3), which gives 10
  // + 1 = 11 on x.
  EXPECT_EQ(hub->position(), (Vector3{11, 2, 3}));
  EXPECT_EQ(scene().FindObjectsOfType<Wheel>().size(), 1u) << "the template is not found";
}

TEST_F(Scenes, FindByNameTagTypeAndActivity) {
  Build([&](Scene& s) {
    SceneObject* a = s.CreateObject("a");
    SceneObject* b = s.CreateObject("b", a->transform());
    b->SetTag("Player");
    b->AddComponent<Wheel>();
    SceneObject* c = s.CreateObject("c");
    c->AddComponent<Wheel>();
    c->SetActive(false);
  });
  // A nested object is found by its bare name as well as by its path from the root.
  EXPECT_NE(scene().Find("b"), nullptr);
  EXPECT_NE(scene().Find("a/b"), nullptr);
  EXPECT_EQ(scene().Find("c"), nullptr) << "inactive objects are not found";
  EXPECT_EQ(scene().FindWithTag("Player"), scene().Find("b"));
  EXPECT_EQ(scene().FindObjectsOfType<Wheel>().size(), 1u);
  EXPECT_EQ(scene().FindObjectsOfType<Wheel>(true).size(), 2u);
  SceneObject* a = scene().Find("a");
  EXPECT_NE(a->GetComponentInChildren<Wheel>(), nullptr);
  // The search upwards starts at the object itself: b has a Wheel and its parent a has none.
  EXPECT_EQ(scene().Find("b")->GetComponentInParent<Wheel>(), scene().Find("b")->GetComponent<Wheel>());
}

TEST_F(Scenes, LayersAndTags) {
  EXPECT_EQ(Layers::NameToLayer("Ignore Raycast"), 2);
  EXPECT_EQ(Layers::NameToLayer("nope"), -1);
  Layers::SetName(8, "Traffic");
  // An unknown name adds no bit to the mask, although NameToLayer answers -1 for it.
  EXPECT_EQ(Layers::GetMask({"Traffic", "Water", "nope"}), (1u << 8) | (1u << 4));
  SceneObject* o = nullptr;
  Build([&](Scene& s) { o = s.CreateObject("x"); });
  // A refused layer number leaves the old value, here the default 0, and is reported through the
  // log.
  o->SetLayer(40);
  EXPECT_EQ(o->layer(), 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "layer 40"));
}

TEST_F(Scenes, LoadSceneClearsTheOldScene) {
  Build([&](Scene& s) { s.CreateObject("old")->AddComponent<Recorder>(&j, "old")->recordFrames = false; });
  // Start runs in this step; without it "old.Start" would be missing from the journal.
  Step();
  runtime.LoadScene([&](Scene& s) { s.CreateObject("new")->AddComponent<Recorder>(&j, "new")->recordFrames = false; });
  EXPECT_EQ(scene().Find("old"), nullptr);
  EXPECT_NE(scene().Find("new"), nullptr);
  // The old scene is disabled and destroyed before the new one wakes. There is no "new.Start", as
  // no step follows the load.
  EXPECT_EQ(j, (Journal{"old.Awake", "old.OnEnable", "old.Start", "old.OnDisable", "old.OnDestroy", "new.Awake",
                        "new.OnEnable"}));
}

TEST_F(Scenes, KeptTreesSurviveASceneLoadWithTheirRoutines) {
  struct Ticker : Behaviour {
    ENGINE_COMPONENT(Ticker)
   public:
    int ticks = 0;
    // Waits before it counts, so starting the routine adds nothing and ticks equals the number of
    // times it was resumed.
    Routine Tick() {
      for (;;) {
        co_await Wait::NextFrame();
        ++ticks;
      }
    }
  };
  Ticker* ticker = nullptr;
  SceneObject* child = nullptr;
  Build([&](Scene& s) {
    SceneObject* manager = s.CreateObject("manager");
    child = s.CreateObject("child", manager->transform());
    ticker = child->AddComponent<Ticker>();
    child->AddComponent<Recorder>(&j, "kept")->recordFrames = false;
    s.CreateObject("old")->AddComponent<Recorder>(&j, "old")->recordFrames = false;
    s.CreateTemplate("Puff");
  });
  scene().DontDestroyOnLoad(child);  // keeps the whole tree from its root
  ticker->StartRoutine(ticker->Tick());
  Step();
  runtime.LoadScene([&](Scene& s) { s.CreateObject("new")->AddComponent<Recorder>(&j, "new")->recordFrames = false; });
  Step(2);
  EXPECT_EQ(scene().Find("old"), nullptr);
  EXPECT_EQ(scene().Template("Puff"), nullptr) << "templates belong to the scene that made them";
  // Compares pointers: the kept child is the same object, not a copy made for the new scene.
  EXPECT_EQ(scene().Find("manager/child"), child);
  // One step before the load and two after it: 1 + 2 = 3.
  EXPECT_EQ(ticker->ticks, 3) << "a kept routine goes on";
  // "kept" has no OnDisable and no second Awake or Start, so the load passes it by without any
  // callback.
  EXPECT_EQ(j, (Journal{"kept.Awake", "kept.OnEnable", "old.Awake", "old.OnEnable", "kept.Start", "old.Start",
                        "old.OnDisable", "old.OnDestroy", "new.Awake", "new.OnEnable", "new.Start"}));
  scene().Clear();  // a full clear (shutdown) takes kept trees too
  EXPECT_EQ(scene().objectCount(), 0u);
}

TEST_F(Scenes, CopiesAreNamedCloneAndCanTakeTheOriginalsWorldPose) {
  SceneObject* original = nullptr;
  SceneObject* holder = nullptr;
  Build([&](Scene& s) {
    SceneObject* base = s.CreateObject("base");
    base->transform()->SetPosition({10, 0, 0});
    original = s.CreateObject("puff", base->transform());
    original->transform()->SetLocalPosition({1, 2, 3});
    s.CreateObject("inner", original->transform());
    holder = s.CreateObject("holder");
    holder->transform()->SetPosition({0, 0, 100});
  });
  SceneObject* local = scene().Instantiate(original, holder->transform());
  SceneObject* world = scene().Instantiate(original, holder->transform(), true);
  EXPECT_EQ(local->name(), "puff(Clone)");
  ASSERT_NE(local->transform()->Find("inner"), nullptr) << "only the copy's root is renamed";
  // By default the copy keeps its local pose under the new parent: (0, 0, 100) + (1, 2, 3).
  EXPECT_EQ(local->transform()->position(), (Vector3{1, 2, 103}));
  // With the flag set it keeps the original's world pose, (10, 0, 0) + (1, 2, 3), though holder is
  // its parent.
  EXPECT_EQ(world->transform()->position(), (Vector3{11, 2, 3}));
  EXPECT_EQ(world->transform()->parent(), holder->transform());
}

}  // namespace
