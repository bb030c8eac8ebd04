/*
 * Tests coroutines run by the engine, together with methods called by name after a delay or as
 * messages. Host supplies the routines and logs how far each one gets; the fixture creates a Host
 * and moves time on with Step. StartRoutine runs a body up to its first wait, later frames resume
 * it, and the returned handle stops it or tells whether it is still running. Ownership is watched
 * through weak pointers and through the handle's state, which must be gone once a routine is over.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Runtime.h"
#include "tests/support/SceneFixture.h"

using namespace engine;

namespace {

class Host : public Behaviour {
  ENGINE_COMPONENT(Host)
 public:
  std::vector<std::string> log;
  int calls = 0;
  int value = 0;

  Routine WaitGame(float s) {
    co_await Wait::Seconds(s);
    log.push_back("game");
  }
  Routine WaitReal(float s) {
    co_await Wait::Realtime(s);
    log.push_back("real");
  }
  Routine Sequence() {
    log.push_back("begin");
    co_await Wait::NextFrame();
    log.push_back("frame " + std::to_string(Time::frameCount()));
    // The outer routine stays suspended until Inner has finished, including Inner's own waits.
    co_await Inner();
    log.push_back("after inner");
    co_await Wait::EndOfFrame();
    log.push_back("end of frame");
    co_await Wait::FixedStep();
    log.push_back(Time::inFixedTimeStep() ? "fixed" : "not fixed");
  }
  Routine Inner() {
    log.push_back("inner");
    co_await Wait::Frames(2);
    log.push_back("inner done");
  }
  Routine Forever() {
    for (;;) {
      co_await Wait::NextFrame();
      ++calls;
    }
  }
  // A predicate that owns what it reads, and a local kept across waits in a loop.
  Routine UntilOwned(std::weak_ptr<int>* watch) {
    // The count is shared by this frame and the predicate, while the caller gets a weak pointer.
    // That pointer expires once both the frame and the predicate have been destroyed.
    auto flag = std::make_shared<int>(0);
    *watch = flag;
    // Each round needs two evaluations: the first makes the count odd and keeps waiting, the
    // second makes it even. kept has to survive that wait unchanged.
    for (int round = 0; round < 3; ++round) {
      std::string kept = "round " + std::to_string(round);
      // Named, as Routine.h asks of predicates that own something.
      auto second = [flag] { return ++*flag % 2 == 0; };
      co_await Wait::Until(second);
      log.push_back(kept);
    }
  }
  Routine Now() {
    log.push_back("now");
    // Makes the function a coroutine although it has no wait, so it is over before StartRoutine
    // returns.
    co_return;
  }
  Routine StopsItself(const RoutineHandle* self) {
    // This wait has to come before self is used. StartRoutine runs the body up to here before it
    // returns, so the caller's handle is not assigned until then.
    co_await Wait::NextFrame();
    // Stop is called from inside the running body, so control comes back here and carries on to
    // the next co_await.
    self->Stop();
    log.push_back("stopping");
    co_await Wait::NextFrame();
    log.push_back("never");
  }
  void Ping() { ++calls; }
  void Set(int v) { value = v; }
  void SetLabel(const std::string& text) { label = text; }
  std::string label = "unset";
  const CallTable* Calls() const override {
    // Built on the first call and shared by all Hosts. It maps the names used by Invoke and
    // SendMessage to methods; a name that is not listed finds no receiver.
    static const CallTable table = CallTable::Of<Host>(
        {{"Ping", &Host::Ping}, {"Set", &Host::Set}, {"SetLabel", &Host::SetLabel}});
    return &table;
  }
};

class Routines : public zindle::test::SceneFixture {
 protected:
  Host* host = nullptr;
  void SetUp() override {
    // Each Step advances 0.1 s, which is what the frame counts in these tests rest on: a 1 s wait
    // takes ten frames at normal speed.
    frameTime = 0.1;
    Build([&](Scene& s) { host = s.CreateObject("host")->AddComponent<Host>(); });
  }
};

TEST_F(Routines, RunSynchronouslyToTheFirstWaitThenResumeInTheirPhases) {
  host->StartRoutine(host->Sequence());
  EXPECT_EQ(host->log, (std::vector<std::string>{"begin"}));
  Step();
  EXPECT_EQ(host->log.back(), "inner");
  // Inner began its two-frame wait in frame 1 and ends it in frame 3. The outer routine then goes
  // on in that same frame and also reaches its end-of-frame wait there.
  Step(2);
  EXPECT_EQ(host->log, (std::vector<std::string>{"begin", "frame 1", "inner", "inner done", "after inner", "end of frame"}));
  Step();
  EXPECT_EQ(host->log.back(), "fixed");
}

// Seconds follow game time, Realtime follows real time, whatever the time scale.
TEST_F(Routines, WaitsAgainstScaledAndRealTime) {
  struct Case {
    float scale;
    int framesForGame;  // frames of 0.1 s until a 1 s game wait ends; -1 never within 100 frames
  };
  // At scale 0.5 a frame adds 0.05 s of game time, so 1 s takes 20 frames. At 1e-9 it would take
  // about ten billion, which within this test is as good as paused.
  for (Case c : {Case{1, 10}, Case{0.5f, 20}, Case{0, -1}, Case{1e-9f, -1}}) {
    SCOPED_TRACE(c.scale);
    host->log.clear();
    Time::SetTimeScale(c.scale);
    host->StartRoutine(host->WaitGame(1.0f));
    host->StartRoutine(host->WaitReal(1.0f));
    int gameAt = -1, realAt = -1;
    // Stops as soon as both waits have ended; where the game wait does not end, all 100 frames are
    // run.
    for (int f = 1; f <= 100 && (gameAt < 0 || realAt < 0); ++f) {
      Step();
      for (auto& e : host->log) {
        // The whole log is read again after each frame, so the test for a negative value keeps the
        // first frame in which the entry appeared.
        if (e == "game" && gameAt < 0) gameAt = f;
        if (e == "real" && realAt < 0) realAt = f;
      }
    }
    EXPECT_EQ(realAt, 10);
    // One frame of tolerance is allowed because summed steps of 0.1 may land just before or just
    // after 1 s.
    if (c.framesForGame > 0) EXPECT_NEAR(gameAt, c.framesForGame, 1);
    else EXPECT_EQ(gameAt, -1);
    // A game wait that is still pending would otherwise finish during the next case and write into
    // its log.
    host->StopAllRoutines();
  }
}

TEST_F(Routines, RealtimeWaitSeesRealTimeThatPassesWithoutFrames) {
  Time::SetTimeScale(0);
  host->StartRoutine(host->WaitReal(0.5f));
  AdvanceRealtime(1.0);
  // One frame alone adds 0.1 s, too little for the 0.5 s wait; the second that passed beforehand
  // makes it due.
  Step();
  EXPECT_EQ(host->log, (std::vector<std::string>{"real"}));
}

TEST_F(Routines, PredicatesOwningStateAndLocalsAcrossWaitsLiveAndDieOnce) {
  for (bool stopEarly : {false, true}) {
    host->log.clear();
    std::weak_ptr<int> watch;
    RoutineHandle h = host->StartRoutine(host->UntilOwned(&watch));
    if (stopEarly) {
      Step(1);
      h.Stop();
      // Checked without another Step, so the release cannot be left to a later frame.
      EXPECT_TRUE(watch.expired()) << "a stopped routine frees its predicate's state at once";
      continue;
    }
    Step(12);
    EXPECT_EQ(host->log, (std::vector<std::string>{"round 0", "round 1", "round 2"}));
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(watch.expired());
  }
}

TEST_F(Routines, StopOnDeactivateDestroyAndByHandle) {
  auto h = host->StartRoutine(host->Forever());
  // Starting runs to the first wait without counting, then each of the three frames resumes the
  // loop once.
  Step(3);
  EXPECT_EQ(host->calls, 3);
  host->StopRoutine(h);
  EXPECT_FALSE(h.IsRunning());
  Step();
  EXPECT_EQ(host->calls, 3);

  h = host->StartRoutine(host->Forever());
  // Deactivating ends the routine for good: after the object is active again, the count stays at
  // 3.
  host->sceneObject()->SetActive(false);
  EXPECT_FALSE(h.IsRunning());
  host->sceneObject()->SetActive(true);
  Step();
  EXPECT_EQ(host->calls, 3);
  // Refused on an inactive object.
  host->sceneObject()->SetActive(false);
  EXPECT_FALSE(host->StartRoutine(host->Forever()).IsRunning());
  host->sceneObject()->SetActive(true);

  h = host->StartRoutine(host->Forever());
  scene().Destroy(host->sceneObject());
  Step(2);
  EXPECT_FALSE(h.IsRunning());
}

// The scheduler holds a routine's state from its start until the routine is over, however it
// ends; then only handles remain, and they see it gone.
TEST_F(Routines, EndedRoutinesLetGoOfTheirState) {
  enum class End { Returns, AfterWaits, StoppedWhileWaiting, StopsItself, ObjectDestroyed };
  for (End end : {End::Returns, End::AfterWaits, End::StoppedWhileWaiting, End::StopsItself, End::ObjectDestroyed}) {
    SCOPED_TRACE(static_cast<int>(end));
    Build([&](Scene& s) { host = s.CreateObject("host")->AddComponent<Host>(); });
    RoutineHandle h;
    switch (end) {
      case End::Returns: h = host->StartRoutine(host->Now()); break;
      case End::AfterWaits: h = host->StartRoutine(host->Sequence()); break;
      case End::StoppedWhileWaiting:
        h = host->StartRoutine(host->Forever());
        Step();
        h.Stop();
        break;
      // h is still empty when its address is passed; the routine reads it after its first wait, by
      // which time the assignment is done.
      case End::StopsItself: h = host->StartRoutine(host->StopsItself(&h)); break;
      case End::ObjectDestroyed:
        h = host->StartRoutine(host->Forever());
        scene().Destroy(host->sceneObject());
        break;
    }
    // Enough frames for the longest ending here: Sequence needs four.
    Step(5);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(h.state(), nullptr) << "the state outlives its routine";
    EXPECT_EQ(runtime.routines().WaitingCount(), 0u);
  }
  EXPECT_FALSE(log.Contains("never"));
}

// A routine waiting when its runtime goes: its frames and state go too, and its handle, which
// outlives both, stays safe to use.
TEST(RoutineScheduler, HandlesOutliveTheSchedulerOfTheirWaitingRoutines) {
  std::weak_ptr<int> watch;
  RoutineHandle h;
  {
    Runtime runtime;
    Host* host = nullptr;
    runtime.Build([&](Scene& s) { host = s.CreateObject("host")->AddComponent<Host>(); });
    h = host->StartRoutine(host->UntilOwned(&watch));
    // The first evaluation leaves the predicate false, so the routine is still waiting when its
    // runtime is destroyed.
    runtime.Frames(1, 0.1);
    ASSERT_TRUE(h.IsRunning());
    ASSERT_FALSE(watch.expired());
  }
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(h.state(), nullptr);
  EXPECT_TRUE(watch.expired());
  // Stopping through a handle whose routine and scheduler are both gone must do nothing.
  h.Stop();
}

TEST_F(Routines, NamedCallsSkipInactiveObjectsAndRepeat) {
  host->Invoke("Ping", 0.25f);
  EXPECT_TRUE(host->IsInvoking("Ping"));
  // After two frames 0.2 s have passed and the call at 0.25 s is not yet due; the third frame
  // reaches 0.3 s and runs it.
  Step(2);
  EXPECT_EQ(host->calls, 0);
  Step();
  EXPECT_EQ(host->calls, 1);
  EXPECT_FALSE(host->IsInvoking());

  host->Invoke("Ping", 0.1f);
  host->sceneObject()->SetActive(false);
  Step(3);
  host->sceneObject()->SetActive(true);
  EXPECT_EQ(host->calls, 1) << "a delayed call does not run on an inactive object";

  host->InvokeRepeating("Ping", 0.05f, 0.2f);
  // Calls fall due at 0.05, 0.25, 0.45, 0.65 and 0.85 s, five within this second. A sixth would
  // mean that the call skipped on the inactive object had been run late.
  Step(10);
  EXPECT_EQ(host->calls, 1 + 5);
  host->CancelInvoke("Ping");
  Step(5);
  EXPECT_EQ(host->calls, 6);

  host->SendMessage("Set", std::any(7));
  EXPECT_EQ(host->value, 7);
  host->SendMessage("Nothing", {}, SendMessageOptions::DontRequireReceiver);
  EXPECT_FALSE(log.Contains("Nothing"));
  // With the default options a missing receiver is logged as an error, unlike the call above.
  host->SendMessage("Nothing");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Nothing"));
}

TEST_F(Routines, MessageArgumentsConvertOrTheCallIsSkipped) {
  struct Case {
    const char* name;
    std::any arg;
    int value;
    const char* label;
  };
  const Case cases[] = {
      {"Set", std::any(3), 3, "unset"},
      {"Set", std::any(4.0f), 4, "unset"},   // a float literal to an int parameter
      {"Set", std::any(5.9), 5, "unset"},    // doubles truncate as a cast does
      {"Set", std::any(), 0, "unset"},       // no argument: the parameter's default
      {"SetLabel", std::any("cab"), 0, "cab"},  // a C string to a std::string parameter
      {"SetLabel", std::any(std::string_view("bus")), 0, "bus"},
  };
  for (const Case& c : cases) {
    // No case expects -1, so a call that was skipped cannot pass for one that delivered its value.
    host->value = -1;
    host->label = "unset";
    host->SendMessage(c.name, c.arg);
    // Building a std::string compares the text of the names, where two C strings would compare by
    // address.
    if (c.name == std::string("Set")) {
      EXPECT_EQ(host->value, c.value) << c.value;
    }
    EXPECT_EQ(host->label, c.label);
  }
  host->value = -1;
  // No conversion from text to int is made, even for digits: the method is not called and the
  // mismatch is logged.
  host->SendMessage("Set", std::any(std::string("7")));
  EXPECT_EQ(host->value, -1) << "a text does not become 0 for an int parameter";
  EXPECT_TRUE(log.Contains(LogLevel::Error, "wrong type"));
}

}  // namespace
