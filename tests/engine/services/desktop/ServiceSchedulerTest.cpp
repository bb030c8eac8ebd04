/*
 * Checks the queue of timed jobs and the three places a callback can be delivered to. Pump moves
 * the scheduler's clock and runs what has come due on it, while Deliver hands over a callback at
 * once to the worker, the calling thread or the dispatcher's queue.
 */
#include "engine/services/desktop/ServiceScheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using engine::DeliverOn;
using engine::MainThreadDispatcher;
using engine::ServiceScheduler;

TEST(ServiceScheduler, RunsJobsByDueTimeThenSchedulingOrder) {
  MainThreadDispatcher dispatcher;
  ServiceScheduler scheduler(dispatcher, "test");
  std::vector<std::string> ran;
  scheduler.Schedule(1.0, [&] { ran.push_back("late"); });
  scheduler.Schedule(0.5, [&] { ran.push_back("early-1"); });
  scheduler.Schedule(0.5, [&] { ran.push_back("early-2"); });
  scheduler.Schedule(0.0, [&] {
    ran.push_back("now");
    scheduler.Schedule(0.0, [&] { ran.push_back("chained"); });  // same pump
  });
  scheduler.Pump(0.0);
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "chained"}));
  // The clock stands at 0.49, just short of the 0.5 s jobs.
  scheduler.Pump(0.49);
  EXPECT_EQ(ran.size(), 2u);
  scheduler.Pump(0.6);  // past both the 0.5 and 1.0 jobs in one step
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "chained", "early-1", "early-2", "late"}));
  EXPECT_EQ(scheduler.Pending(), 0u);
  // 0.0 + 0.49 + 0.6 gives 1.09.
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
  // The worker writes two of the locals captured above, so they must not be read until it is idle.
  ASSERT_TRUE(scheduler.WaitIdle());
  EXPECT_NE(workerId, self);
  EXPECT_TRUE(onWorkerFlag);
  EXPECT_EQ(pumpId, self);
  // A default-constructed id stands for no thread, which shows that the callback has not run.
  EXPECT_EQ(mainId, std::thread::id{});  // not before the drain
  dispatcher.Drain();
  EXPECT_EQ(mainId, self);

  scheduler.SetWorkerInline(true);
  // Inline mode runs the callback inside Deliver, so no wait is needed.
  scheduler.Deliver(DeliverOn::Worker, [&] { workerId = std::this_thread::get_id(); });
  EXPECT_EQ(workerId, self);
}

}  // namespace
