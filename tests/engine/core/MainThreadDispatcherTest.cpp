/*
 * Checks a queue that several threads fill with actions and one thread empties by calling Drain.
 * Producers hand closures to Enqueue, Drain runs them on its caller's thread, and the tests read
 * the resulting order from vectors the closures append to. Since the closures run inside Drain,
 * those vectors need no lock. Later tests cover actions queued from within an action and an action
 * that throws.
 */
#include "engine/core/MainThreadDispatcher.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/LogCapture.h"

namespace {

using engine::MainThreadDispatcher;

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
        // t and i are copied because the action runs later, when the producer's loop has moved on.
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
  for (auto& thread : threads) thread.join();
  // The loop above ends once 2000 actions have run, so an action delivered twice would show here
  // as a size beyond 2000.
  dispatcher.Drain();

  ASSERT_EQ(ran.size(), static_cast<size_t>(kThreads * kPerThread));
  std::vector<int> next(kThreads, 0);
  for (auto [t, i] : ran) {
    EXPECT_EQ(i, next[t]) << "thread " << t;
    next[t] = i + 1;
  }
  for (auto id : ranOn) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(dispatcher.Pending(), 0u);
}

TEST(MainThreadDispatcher, ActionsQueuedWhileDrainingWaitForTheNextDrain) {
  MainThreadDispatcher dispatcher;
  std::vector<std::string> ran;
  dispatcher.Enqueue([&] {
    ran.push_back("a");
    dispatcher.Enqueue([&] { ran.push_back("c"); });
    dispatcher.Drain();  // nested: must not run "b" or "c" out of turn
  });
  dispatcher.Enqueue([&] { ran.push_back("b"); });
  dispatcher.Drain();
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
  // Pending counts "c" alone: it was queued while the outer Drain was running, and the nested call
  // left it in place.
  EXPECT_EQ(dispatcher.Pending(), 1u);
  dispatcher.Drain();
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(MainThreadDispatcher, AThrowingActionIsLoggedAndTheRestStillRun) {
  zindle::test::LogCapture log;
  MainThreadDispatcher dispatcher;
  int after = 0;
  dispatcher.Enqueue([] { throw std::runtime_error("boom"); });
  dispatcher.Enqueue([&] { ++after; });
  dispatcher.Drain();
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "boom"));
}

}  // namespace
