/*
 * Pins down the order in which the runtime calls components and systems, from Awake to the end of
 * the frame. Recorders and small local behaviours append a line to a shared journal for each
 * callback, and the tests compare the journal with the exact expected sequence. Most cases build a
 * scene, discard the start-up entries, change something and step. Others count fixed steps or
 * watch references become null after a destroy. The last two use a bare Runtime with a system
 * attached, to show how system hooks fall between the behaviour callbacks.
 */
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "tests/engine/core/Recorder.h"
#include "tests/support/SceneFixture.h"

using namespace engine;
using zindle::test::Journal;
using zindle::test::Recorder;

namespace {

class Lifecycle : public zindle::test::SceneFixture {
 protected:
  // Shared by the recorders of a test, which hold a pointer to it.
  Journal j;
  // Empties the journal as it returns it, so the next comparison sees just the entries made since
  // this call.
  Journal Take() {
    Journal out;
    out.swap(j);
    return out;
  }
};

TEST_F(Lifecycle, BuildAwakensEverythingBeforeAnyStartInExecutionOrder) {
  frameTime = 0.02;  // one fixed step per frame
  Build([&](Scene& s) {
    s.CreateObject("a")->AddComponent<Recorder>(&j, "a", 0);
    // Created second, but its order of -100 puts it ahead of "a" in each phase.
    s.CreateObject("save")->AddComponent<Recorder>(&j, "save", -100);
    EXPECT_TRUE(j.empty()) << "no callback while the builder runs";
  });
  // Awake and OnEnable come as a pair for one component before the next component is awakened.
  EXPECT_EQ(Take(), (Journal{"save.Awake", "save.OnEnable", "a.Awake", "a.OnEnable"}));
  Step();
  // From here on a whole phase finishes for both components before the next phase begins, so "a"
  // has started before "save" gets its first FixedUpdate.
  EXPECT_EQ(Take(), (Journal{"save.Start", "a.Start", "save.FixedUpdate", "a.FixedUpdate", "save.Update", "a.Update",
                             "save.LateUpdate", "a.LateUpdate"}));
}

// A builder may set the order right after AddComponent; it counts for every callback.
TEST_F(Lifecycle, OrderSetByTheBuilderAfterAddComponentCounts) {
  frameTime = 0.02;
  Build([&](Scene& s) {
    s.CreateObject("a")->AddComponent<Recorder>(&j, "a");
    // "a" already exists when this order is set. It still takes effect because nothing is awakened
    // until the builder returns.
    s.CreateObject("early")->AddComponent<Recorder>(&j, "early")->executionOrder = -50;
  });
  EXPECT_EQ(Take(), (Journal{"early.Awake", "early.OnEnable", "a.Awake", "a.OnEnable"}));
  Step();
  EXPECT_EQ(Take(), (Journal{"early.Start", "a.Start", "early.FixedUpdate", "a.FixedUpdate", "early.Update", "a.Update",
                             "early.LateUpdate", "a.LateUpdate"}));
}

TEST_F(Lifecycle, EnableCallbacksOnlyOnRealChanges) {
  Recorder* r = nullptr;
  SceneObject* parent = nullptr;
  Build([&](Scene& s) {
    parent = s.CreateObject("parent");
    r = s.CreateObject("child", parent->transform())->AddComponent<Recorder>(&j, "c");
    // Keeps the per-frame callbacks out of the journal, leaving the enable and disable entries
    // this test compares.
    r->recordFrames = false;
  });
  Take();
  r->SetEnabled(true);       // no change
  r->SetEnabled(false);      // OnDisable
  parent->SetActive(false);  // already disabled: nothing
  r->SetEnabled(true);       // object inactive: nothing yet
  parent->SetActive(true);   // OnEnable
  parent->SetActive(true);
  // A component is effectively enabled when both its own flag and its object's activity allow it.
  // Six calls change that combined state twice, so there are two entries.
  EXPECT_EQ(Take(), (Journal{"c.OnDisable", "c.OnEnable"}));
}

TEST_F(Lifecycle, ObjectsMadeDuringAFrameStartBeforeTheirFirstUpdate) {
  struct Spawner : Behaviour {
    ENGINE_COMPONENT(Spawner)
   public:
    Journal* j = nullptr;
    void Update() override {
      // The object is created during the second frame's Update. It gets Awake and OnEnable right
      // away, but its Start waits for the third frame.
      if (Time::frameCount() == 2) {
        auto* r = sceneObject()->scene().CreateObject("late")->AddComponent<Recorder>(j, "late");
        r->recordFrames = true;
      }
    }
  };
  frameTime = 0.01;  // no fixed step in the first frame
  Build([&](Scene& s) { s.CreateObject("spawner")->AddComponent<Spawner>()->j = &j; });
  Step(2);
  EXPECT_EQ(Take(), (Journal{"late.Awake", "late.OnEnable"}));
  Step();
  Journal third = Take();
  ASSERT_GE(third.size(), 2u);
  // Start has to come before any frame callback, so the first entry is the one that matters.
  EXPECT_EQ(third[0], "late.Start");
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrameAndRefsGoNull) {
  Recorder* r = nullptr;
  Build([&](Scene& s) { r = s.CreateObject("x")->AddComponent<Recorder>(&j, "x"); });
  r->recordFrames = false;
  // A Ref turns false once its target is destroyed, which the raw pointer cannot show.
  Ref<Recorder> ref(r);
  Ref<SceneObject> obj(r->sceneObject());
  Step();
  Take();
  // Queues the destruction. The object lives on until the step below reaches the end of its frame,
  // and then OnDisable comes before OnDestroy.
  scene().Destroy(obj.get());
  EXPECT_TRUE(ref) << "still alive until the end of the frame";
  Step();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(obj);
  EXPECT_EQ(Take(), (Journal{"x.OnDisable", "x.OnDestroy"}));
}

TEST_F(Lifecycle, DestroyWithDelayAndImmediate) {
  SceneObject *a = nullptr, *b = nullptr;
  Build([&](Scene& s) {
    a = s.CreateObject("a");
    b = s.CreateObject("b");
  });
  Ref<SceneObject> ra(a), rb(b);
  scene().Destroy(a, 0.5f);
  // Takes effect before the call returns, so no step is needed for the reference to turn null.
  scene().DestroyImmediate(b);
  EXPECT_FALSE(rb);
  // At 0.4 s the 0.5 s delay is still running. The next 0.2 s brings the total to 0.6 and passes
  // it.
  StepSeconds(0.4);
  EXPECT_TRUE(ra);
  StepSeconds(0.2);
  EXPECT_FALSE(ra);
  EXPECT_EQ(scene().Find("a"), nullptr);
}

TEST_F(Lifecycle, SelfDestroyDuringUpdateIsSafe) {
  struct Suicide : Behaviour {
    ENGINE_COMPONENT(Suicide)
   public:
    int updates = 0;
    void Update() override {
      ++updates;
      // Removes the object while the runtime is still going through its updates. The counter is
      // raised before this call, so no member is touched after it.
      scene().DestroyImmediate(sceneObject());
    }
  };
  Build([](Scene& s) {
    // Three objects, so that each removal happens with others before or after it in the same pass.
    // None may be skipped or left behind.
    for (int i = 0; i < 3; ++i) s.CreateObject("s")->AddComponent<Suicide>();
  });
  Step(3);
  EXPECT_EQ(scene().objectCount(), 0u);
}

TEST_F(Lifecycle, DisabledBeforeStartGetsStartWhenEnabledAgain) {
  Recorder* r = nullptr;
  Build([&](Scene& s) { r = s.CreateObject("x")->AddComponent<Recorder>(&j, "x"); });
  r->recordFrames = false;
  r->SetEnabled(false);
  // Two frames pass while the component is disabled, and Start is not called in either of them. It
  // stays due and comes once, after the second OnEnable.
  Step(2);
  r->SetEnabled(true);
  Step();
  EXPECT_EQ(Take(), (Journal{"x.Awake", "x.OnEnable", "x.OnDisable", "x.OnEnable", "x.Start"}));
}

TEST_F(Lifecycle, InactiveObjectIsAwakenedWhenFirstActivated) {
  SceneObject* o = nullptr;
  Build([&](Scene& s) {
    o = s.CreateObject("x");
    // The object is already inactive when the component is added, so even Awake is held back until
    // the first activation.
    o->SetActive(false);
    o->AddComponent<Recorder>(&j, "x")->recordFrames = false;
  });
  Step();
  EXPECT_TRUE(j.empty());
  o->SetActive(true);
  Step();
  EXPECT_EQ(Take(), (Journal{"x.Awake", "x.OnEnable", "x.Start"}));
}

TEST_F(Lifecycle, QuitAndPauseCallbacks) {
  Build([&](Scene& s) { s.CreateObject("x")->AddComponent<Recorder>(&j, "x")->recordFrames = false; });
  Step();
  Take();
  runtime.SetPaused(true);
  // Repeating the same pause state is not reported again, so the journal holds one pause and one
  // resume.
  runtime.SetPaused(true);
  runtime.SetPaused(false);
  runtime.Quit();
  Step();
  EXPECT_TRUE(runtime.hasQuit());
  Step();  // no more frames after quit
  EXPECT_EQ(Take(), (Journal{"x.Pause", "x.Resume", "x.Quit"}));
}

TEST_F(Lifecycle, FixedStepsFollowScaledTime) {
  struct Counter : Behaviour {
    ENGINE_COMPONENT(Counter)
   public:
    int fixed = 0;
    float dtInFixed = 0;
    void FixedUpdate() override {
      ++fixed;
      // Inside a fixed step deltaTime reads as the fixed step of 0.02, not as the frame's 0.1.
      dtInFixed = Time::deltaTime();
    }
  };
  Counter* c = nullptr;
  Build([&](Scene& s) { c = s.CreateObject("c")->AddComponent<Counter>(); });
  frameTime = 0.1;
  Step(10);  // one second
  // One second at 0.02 s per step makes 50 steps.
  EXPECT_EQ(c->fixed, 50);
  EXPECT_FLOAT_EQ(c->dtInFixed, 0.02f);
  Time::SetTimeScale(0.5f);
  Step(10);
  // Ten more frames at half time scale are 0.5 s of game time, or 25 more steps.
  EXPECT_EQ(c->fixed, 75);
  Time::SetTimeScale(0);
  Step(10);
  EXPECT_EQ(c->fixed, 75);
  // Real time ignores the time scale: 30 frames of 0.1 s are 3 s, including those run at scale 0.
  EXPECT_NEAR(Time::realtimeSinceStartup(), 3.0, 1e-4);
  // A long hitch is capped at the maximum delta.
  Time::SetTimeScale(1);
  // A frame of 5 s is cut to a delta of 1/3 s, which also limits how many fixed steps one slow
  // frame can cause.
  runtime.Frame(5.0);
  EXPECT_NEAR(Time::deltaTime(), 1.0f / 3.0f, 1e-6);
}

}  // namespace

namespace {

// Every phase of one frame, in the order the Runtime promises.
// Systems hear a pause and the quit after the behaviours, so they see what those did then.
TEST(FrameOrder, SystemsHearPauseAndQuitAfterTheBehaviours) {
  Journal j;
  struct Probe : RuntimeSystem {
    Journal* j;
    explicit Probe(Journal* j) : j(j) {}
    void ApplicationPause(Runtime&, bool paused) override { j->push_back(paused ? "system.Pause" : "system.Resume"); }
    void ApplicationQuit(Runtime&) override { j->push_back("system.Quit"); }
  };
  Runtime runtime;
  runtime.AddSystem(std::make_shared<Probe>(&j));
  runtime.Build([&](Scene& s) { s.CreateObject("x")->AddComponent<Recorder>(&j, "x")->recordFrames = false; });
  // Gets Awake, OnEnable and Start done before the journal is cleared, leaving the pause and quit
  // entries to compare.
  runtime.Frame(0.02);
  j.clear();
  runtime.SetPaused(true);
  runtime.SetPaused(true);  // no change: nobody hears it
  runtime.SetPaused(false);
  runtime.Quit();
  // Gives the quit a frame to run in, so that its callbacks are in the journal by the time it is
  // compared.
  runtime.Frame(0.02);
  EXPECT_EQ(j, (Journal{"x.Pause", "system.Pause", "x.Resume", "system.Resume", "x.Quit", "system.Quit"}));
}

TEST(FrameOrder, PhasesOfOneFrame) {
  Journal j;
  // Logs the system hooks, while Actor below logs the behaviour callbacks into the same journal,
  // so their order relative to each other becomes visible.
  struct Probe : RuntimeSystem {
    Journal* j;
    explicit Probe(Journal* j) : j(j) {}
    void FrameStart(Runtime&) override { j->push_back("FrameStart"); }
    void FixedPreStep(Runtime&) override { j->push_back("FixedPreStep"); }
    void FixedStep(Runtime&) override { j->push_back("FixedStep"); }
    void FixedPostStep(Runtime&) override { j->push_back("FixedPostStep"); }
    void PreUpdate(Runtime&) override { j->push_back("PreUpdate"); }
    void PostLateUpdate(Runtime&) override { j->push_back("PostLateUpdate"); }
    void Render(Runtime&) override { j->push_back("Render"); }
    void FrameEnd(Runtime&) override { j->push_back("FrameEnd"); }
  };
  struct Actor : Behaviour {
    ENGINE_COMPONENT(Actor)
   public:
    Journal* j = nullptr;
    void FixedUpdate() override { j->push_back("FixedUpdate"); }
    void Update() override { j->push_back("Update"); }
    void LateUpdate() override { j->push_back("LateUpdate"); }
    void OnDestroy() override { j->push_back("OnDestroy"); }
    void Named() { j->push_back("Invoke"); }
    // Invoke looks methods up by string, and this table links the name "Named" to the member
    // function. It is static, so one table serves all instances.
    const CallTable* Calls() const override {
      static const CallTable t = CallTable::Of<Actor>({{"Named", &Actor::Named}});
      return &t;
    }
    // Waits twice in one frame: it resumes after the fixed step's last hook, then again after
    // rendering.
    Routine Waits() {
      co_await Wait::FixedStep();
      j->push_back("FixedWait");
      co_await Wait::EndOfFrame();
      j->push_back("EndOfFrameWait");
    }
    Routine NextFrame() {
      co_await Wait::NextFrame();
      j->push_back("FrameWait");
    }
  };
  Runtime runtime;
  runtime.AddSystem(std::make_shared<Probe>(&j));
  Actor* a = nullptr;
  runtime.Build([&](Scene& s) {
    a = s.CreateObject("a")->AddComponent<Actor>();
    a->j = &j;
  });
  // A zero-length frame gets Start out of the way without using up any fixed time, so the next
  // frame of 0.02 s holds exactly one fixed step.
  runtime.Frame(0.0);  // Start; no fixed step
  j.clear();
  a->StartRoutine(a->Waits());
  a->StartRoutine(a->NextFrame());
  // A delay of 0 makes the call due in the next frame, where it runs after Update and before the
  // routines waiting for that frame.
  a->Invoke("Named", 0);
  // The 0.01 s delay runs out within the 0.02 s frame, so OnDestroy belongs to the same frame. It
  // comes after the end-of-frame wait, which lets the routine finish first.
  runtime.scene().Destroy(a->sceneObject(), 0.01f);
  runtime.Frame(0.02);
  // The actor's FixedUpdate comes before the system's FixedPreStep, so forces or moves made there
  // are in place when the step runs. FrameEnd follows the destruction, so systems see the scene
  // with the object already gone.
  EXPECT_EQ(j, (Journal{"FrameStart", "FixedUpdate", "FixedPreStep", "FixedStep", "FixedPostStep", "FixedWait",
                        "PreUpdate", "Update", "Invoke", "FrameWait", "LateUpdate", "PostLateUpdate", "Render",
                        "EndOfFrameWait", "OnDestroy", "FrameEnd"}));
}

}  // namespace
