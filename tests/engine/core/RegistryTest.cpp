// The scene's registry by type answers FindObjectOfType / FindObjectsOfType without walking the
// scene. These tests hold it against a walk of the hierarchy (what the answer must be) while
// objects and components come and go, change activity, parents and sibling order, also from
// inside the frame's callbacks.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "tests/support/SceneFixture.h"

using namespace engine;

namespace {

class Part : public Behaviour {
  ENGINE_COMPONENT(Part)
};
class Wheel : public Part {  // found as a Part too
  ENGINE_COMPONENT(Wheel)
};
class Plain : public Component {
  ENGINE_COMPONENT(Plain)
};
// Not a component: found through a cross-cast.
struct Tagged {
  virtual ~Tagged() = default;
};
class Badge : public Behaviour, public Tagged {
  ENGINE_COMPONENT(Badge)
};

/// The answer by walking the hierarchy from the roots: pre-order, components in object order.
template <class T>
std::vector<T*> Walk(Scene& scene, bool includeInactive) {
  std::vector<T*> out;
  std::vector<SceneObject*> stack;
  const auto roots = scene.RootObjects();
  stack.assign(roots.rbegin(), roots.rend());
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    if (!includeInactive && !o->activeInHierarchy()) continue;
    for (const auto& c : o->components())
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
    const auto& children = o->transform()->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back((*it)->sceneObject());
  }
  return out;
}

template <class T>
void ExpectAgrees(Scene& scene, const std::string& when) {
  for (bool inactive : {false, true}) {
    const std::vector<T*> expected = Walk<T>(scene, inactive);
    EXPECT_EQ(scene.FindObjectsOfType<T>(inactive), expected) << when << (inactive ? ", inactive included" : "");
    EXPECT_EQ(scene.FindObjectOfType<T>(inactive), expected.empty() ? nullptr : expected.front()) << when;
  }
}

void ExpectAllAgree(Scene& scene, const std::string& when) {
  ExpectAgrees<Part>(scene, when);
  ExpectAgrees<Wheel>(scene, when);
  ExpectAgrees<Plain>(scene, when);
  ExpectAgrees<Tagged>(scene, when);
  ExpectAgrees<Transform>(scene, when);
  ExpectAgrees<Component>(scene, when);
}

class Registry : public zindle::test::SceneFixture {};

// Random edits of a scene with templates, checked after each one against the walk. A stale entry
// (a component left behind, on the wrong side of active, or out of order) shows as a mismatch.
TEST_F(Registry, AgreesWithAWalkOfTheSceneThroughRandomEdits) {
  std::mt19937 rng(7);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::vector<Ref<SceneObject>> objects;
  std::vector<Ref<Component>> parts;
  Build([&](Scene& s) {
    for (int i = 0; i < 4; ++i) objects.emplace_back(s.CreateObject("root" + std::to_string(i)));
    SceneObject* t = s.CreateTemplate("tmpl");
    objects.emplace_back(t);
    parts.emplace_back(t->AddComponent<Wheel>());
  });
  auto anyObject = [&]() -> SceneObject* {
    std::erase_if(objects, [](const Ref<SceneObject>& r) { return !r; });
    return objects.empty() ? nullptr : objects[static_cast<std::size_t>(pick(static_cast<int>(objects.size())))].get();
  };
  for (int step = 0; step < 600; ++step) {
    SceneObject* o = anyObject();
    SceneObject* other = anyObject();
    std::string what;
    switch (pick(12)) {
      case 0:
      case 1:
        what = "create";
        objects.emplace_back(scene().CreateObject("o" + std::to_string(step), o && pick(3) ? o->transform() : nullptr));
        break;
      case 2:
      case 3:
        what = "add";
        if (!o) break;
        if (int k = pick(4); k == 0)
          parts.emplace_back(o->AddComponent<Part>());
        else if (k == 1)
          parts.emplace_back(o->AddComponent<Wheel>());
        else if (k == 2)
          parts.emplace_back(o->AddComponent<Plain>());
        else
          parts.emplace_back(o->AddComponent<Badge>());
        break;
      case 4:
        what = "remove component";
        if (!parts.empty()) {
          Component* c = parts[static_cast<std::size_t>(pick(static_cast<int>(parts.size())))].get();
          if (c && pick(2))
            scene().DestroyImmediate(c);
          else if (c)
            scene().Destroy(c);
        }
        break;
      case 5:
        what = "destroy";
        if (o && o->name() != "tmpl" && pick(3) == 0) pick(2) ? scene().DestroyImmediate(o) : scene().Destroy(o);
        break;
      case 6:
      case 7:
        what = "set active";
        if (o) o->SetActive(!o->activeSelf());
        break;
      case 8:
        what = "reparent";
        if (o && other && o != other) o->transform()->SetParent(pick(4) ? other->transform() : nullptr, pick(2) == 0);
        break;
      case 9:
        what = "sibling order";
        if (o) o->transform()->SetSiblingIndex(pick(5));
        break;
      case 10:
        what = "instantiate";
        if (o) objects.emplace_back(scene().Instantiate(o, pick(2) && other ? other->transform() : nullptr));
        break;
      case 11:
        what = "frame";
        Step();
        break;
    }
    ExpectAllAgree(scene(), "step " + std::to_string(step) + " (" + what + ")");
    if (HasFailure()) return;
  }
  // The maintained sibling indices are what a search of the parent's list would say.
  for (const Ref<SceneObject>& r : objects) {
    if (!r || !r->transform()->parent()) continue;
    const auto& siblings = r->transform()->parent()->children();
    EXPECT_EQ(siblings[static_cast<std::size_t>(r->transform()->GetSiblingIndex())], r->transform());
  }
  const auto roots = scene().RootObjects();
  for (std::size_t i = 0; i < roots.size(); ++i) EXPECT_EQ(roots[i]->transform()->GetSiblingIndex(), static_cast<int>(i));
}

// What behaviours change during a frame is seen by a search later in the same frame: a spawned
// object at once, a deferred destroy until the end of the frame, an immediate one at once.
class Churner : public Behaviour {
  ENGINE_COMPONENT(Churner)
 public:
  std::vector<std::size_t>* seen = nullptr;
  Ref<SceneObject> doomedLater, doomedNow, hidden;
  Ref<Wheel> dropped;
  void Update() override {
    SceneObject* spawned = scene().CreateObject("spawned");
    spawned->AddComponent<Wheel>();
    Record();  // + spawned
    scene().Destroy(doomedLater.get());
    Record();  // still there until the end of the frame
    scene().DestroyImmediate(doomedNow.get());
    Record();  // - doomedNow
    hidden->SetActive(false);
    Record();  // - hidden
    scene().DestroyImmediate(dropped.get());
    Record();  // - dropped
    SetEnabled(false);
  }
  void Record() { seen->push_back(scene().FindObjectsOfType<Wheel>().size()); }
};

class ReportsOnDestroy : public Wheel {
  ENGINE_COMPONENT(ReportsOnDestroy)
 public:
  std::size_t* seen = nullptr;
  void OnDestroy() override { *seen = scene().FindObjectsOfType<ReportsOnDestroy>().size(); }
};

TEST_F(Registry, SeesChangesMadeDuringTheFrame) {
  std::vector<std::size_t> seen;
  Build([&](Scene& s) {
    auto* churner = s.CreateObject("churner")->AddComponent<Churner>();
    churner->seen = &seen;
    for (const char* name : {"later", "now", "hidden", "keeper"}) s.CreateObject(name)->AddComponent<Wheel>();
    churner->doomedLater = s.Find("later");
    churner->doomedNow = s.Find("now");
    churner->hidden = s.Find("hidden");
    churner->dropped = s.Find("keeper")->GetComponent<Wheel>();
  });
  ASSERT_EQ(scene().FindObjectsOfType<Wheel>().size(), 4u);
  Step();
  EXPECT_EQ(seen, (std::vector<std::size_t>{5, 5, 4, 3, 2}));
  EXPECT_EQ(scene().FindObjectsOfType<Wheel>().size(), 1u) << "the deferred destroy went at the end of the frame";
  EXPECT_EQ(scene().FindObjectsOfType<Wheel>(true).size(), 2u) << "the hidden one is found when asked";
  ExpectAllAgree(scene(), "after the frame");
}

TEST_F(Registry, AComponentStillFindsItselfInItsOnDestroy) {
  std::size_t seenByObject = 0, seenByComponent = 0;
  SceneObject* a = nullptr;
  SceneObject* b = nullptr;
  Build([&](Scene& s) {
    a = s.CreateObject("a");
    a->AddComponent<ReportsOnDestroy>()->seen = &seenByObject;
    b = s.CreateObject("b");
    b->AddComponent<ReportsOnDestroy>()->seen = &seenByComponent;
  });
  scene().DestroyImmediate(a);
  EXPECT_EQ(seenByObject, 2u);
  scene().DestroyImmediate(b->GetComponent<ReportsOnDestroy>());
  EXPECT_EQ(seenByComponent, 1u);
  EXPECT_TRUE(scene().FindObjectsOfType<ReportsOnDestroy>().empty());
}

// A type first searched for before any of it exists is found once it does.
TEST_F(Registry, FindsTypesThatAppearAfterTheFirstSearch) {
  EXPECT_EQ(scene().FindObjectOfType<Badge>(), nullptr);
  EXPECT_EQ(scene().FindObjectOfType<Tagged>(), nullptr);
  SceneObject* o = nullptr;
  Build([&](Scene& s) { o = s.CreateObject("o"); });
  auto* badge = o->AddComponent<Badge>();
  EXPECT_EQ(scene().FindObjectOfType<Badge>(), badge);
  EXPECT_EQ(scene().FindObjectOfType<Tagged>(), static_cast<Tagged*>(badge));
  scene().DestroyImmediate(badge);
  EXPECT_EQ(scene().FindObjectOfType<Tagged>(), nullptr);
  auto* again = o->AddComponent<Badge>();
  EXPECT_EQ(scene().FindObjectOfType<Tagged>(), static_cast<Tagged*>(again)) << "an emptied type is found again";
}

}  // namespace
