/*
 * Pins down on which thread and in what order queued work runs. MainThreadDispatcher collects
 * actions from any thread and runs them on the thread that calls Drain. ServiceScheduler keeps
 * jobs with a due time on a clock that moves only by the steps given to Pump, and can hand a
 * callback to its worker, to the pumping thread or to the dispatcher. A callback sent to the main
 * thread therefore still needs a Drain before its effect can be seen.
 */
#include "engine/services/MainThreadDispatcher.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/ServiceScheduler.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::DeliverOn;
using engine::MainThreadDispatcher;
using engine::ServiceScheduler;

TEST(MainThreadDispatcher, KeepsEachThreadsOrderAndRunsOnTheDrainingThread) {
  MainThreadDispatcher dispatcher;
  constexpr int kThreads = 4;
  constexpr int kPerThread = 500;
  std::vector<std::pair<int, int>> ran;  // touched by Drain only
  std::vector<std::thread::id> ranOn;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        // t and i are copied because the action may run after the loop has moved on; the vectors
        // are captured by reference and need no lock, since the producers only queue and never
        // touch them.
        dispatcher.Enqueue([&, t, i] {
          ran.emplace_back(t, i);
          ranOn.push_back(std::this_thread::get_id());
        });
      }
    });
  }
  // Drain while the producers still run: nothing may be lost or reordered.
  while (ran.size() < kThreads * kPerThread) {
    dispatcher.Drain();
    std::this_thread::yield();
  }
  // The producers must be joined before their thread objects are destroyed. The Drain that follows
  // runs anything left over, so an action queued or run twice would push the count past 2000.
  for (auto& thread : threads) thread.join();
  dispatcher.Drain();

  ASSERT_EQ(ran.size(), static_cast<size_t>(kThreads * kPerThread));
  // next[t] is the index expected from thread t. Threads may interleave freely: (0,0), (1,0),
  // (0,1) passes, while (0,1), (0,0) fails.
  std::vector<int> next(kThreads, 0);
  for (auto [t, i] : ran) {
    EXPECT_EQ(i, next[t]) << "thread " << t;
    // Continues from the index actually seen, so a single gap is reported once and not again for
    // each later action.
    next[t] = i + 1;
  }
  for (auto id : ranOn) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(dispatcher.Pending(), 0u);
}

TEST(MainThreadDispatcher, ActionsQueuedWhileDrainingWaitForTheNextDrain) {
  MainThreadDispatcher dispatcher;
  std::vector<std::string> ran;
  // The first Drain runs "a", which queues "c" behind "b", then runs "b" and stops. "c" stays as
  // the one pending action until the second Drain.
  dispatcher.Enqueue([&] {
    ran.push_back("a");
    dispatcher.Enqueue([&] { ran.push_back("c"); });
    dispatcher.Drain();  // nested: must not run "b" or "c" out of turn
  });
  dispatcher.Enqueue([&] { ran.push_back("b"); });
  dispatcher.Drain();
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(dispatcher.Pending(), 1u);
  dispatcher.Drain();
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(MainThreadDispatcher, AThrowingActionIsLoggedAndTheRestStillRun) {
  // Has to exist before Drain, which is when the exception is thrown and logged.
  zindle::test::LogCapture log;
  MainThreadDispatcher dispatcher;
  int after = 0;
  dispatcher.Enqueue([] { throw std::runtime_error("boom"); });
  dispatcher.Enqueue([&] { ++after; });
  dispatcher.Drain();
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "boom"));
}

TEST(ServiceScheduler, RunsJobsByDueTimeThenSchedulingOrder) {
  MainThreadDispatcher dispatcher;
  ServiceScheduler scheduler(dispatcher, "test");
  std::vector<std::string> ran;
  // Queued with the latest first, so running in plain insertion order would fail; the two jobs due
  // at 0.5 show that equal times keep their scheduling order.
  scheduler.Schedule(1.0, [&] { ran.push_back("late"); });
  scheduler.Schedule(0.5, [&] { ran.push_back("early-1"); });
  scheduler.Schedule(0.5, [&] { ran.push_back("early-2"); });
  scheduler.Schedule(0.0, [&] {
    ran.push_back("now");
    scheduler.Schedule(0.0, [&] { ran.push_back("chained"); });  // same pump
  });
  scheduler.Pump(0.0);
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "chained"}));
  // The argument is a step, not a time: the clock is at 0.49 here, just short of 0.5, and at 0.49
  // + 0.6 = 1.09 after the next Pump.
  scheduler.Pump(0.49);
  EXPECT_EQ(ran.size(), 2u);
  scheduler.Pump(0.6);  // past both the 0.5 and 1.0 jobs in one step
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "chained", "early-1", "early-2", "late"}));
  EXPECT_EQ(scheduler.Pending(), 0u);
  EXPECT_NEAR(scheduler.Now(), 1.09, 1e-9);
}

TEST(ServiceScheduler, DeliversWhereAsked) {
  MainThreadDispatcher dispatcher;
  ServiceScheduler scheduler(dispatcher, "test");
  const auto self = std::this_thread::get_id();
  std::thread::id workerId, mainId, pumpId;
  bool onWorkerFlag = false;
  scheduler.Deliver(DeliverOn::Worker, [&] {
    workerId = std::this_thread::get_id();
    onWorkerFlag = scheduler.IsWorkerThread();
  });
  scheduler.Deliver(DeliverOn::MainThread, [&] { mainId = std::this_thread::get_id(); });
  scheduler.Deliver(DeliverOn::Pump, [&] { pumpId = std::this_thread::get_id(); });
  // workerId and onWorkerFlag are plain variables written on another thread, so they may be read
  // only once WaitIdle has reported that the work is done.
  ASSERT_TRUE(scheduler.WaitIdle());
  EXPECT_NE(workerId, self);
  EXPECT_TRUE(onWorkerFlag);
  EXPECT_EQ(pumpId, self);
  EXPECT_EQ(mainId, std::thread::id{});  // not before the drain
  dispatcher.Drain();
  EXPECT_EQ(mainId, self);

  // With the worker inline, the callback runs on the calling thread before Deliver returns, so
  // workerId can be read without another WaitIdle.
  scheduler.SetWorkerInline(true);
  scheduler.Deliver(DeliverOn::Worker, [&] { workerId = std::this_thread::get_id(); });
  EXPECT_EQ(workerId, self);
}

}  // namespace
