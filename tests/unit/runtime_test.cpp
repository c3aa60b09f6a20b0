/*
 * Checks shell::Runtime. run_blocking returns a result holding either the value or an error text,
 * spawn runs fire-and-forget tasks, and shutdown waits for running tasks before refusing new work.
 * An exception escaping run_blocking becomes an error that mentions panicked and the message. One
 * thrown by a spawned task is dropped without stopping later tasks. After shutdown, spawn (through
 * its failure callback) and run_blocking both report that the runtime has stopped.
 */
#include "shell/runtime.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

TEST(Runtime, BlockingWorkResultComesBack) {
  shell::Runtime runtime;
  auto result = runtime.run_blocking([] { return 42; });
  ASSERT_TRUE(result);
  EXPECT_EQ(result.value(), 42);
}

TEST(Runtime, AnEscapingExceptionBecomesTheJoinError) {
  shell::Runtime runtime;
  // The error text must carry both the word panicked and the exception's own message.
  auto result = runtime.run_blocking([]() -> int { throw std::runtime_error("disk on fire"); });
  ASSERT_FALSE(result);
  EXPECT_NE(result.error_text().find("panicked"), std::string::npos) << result.error_text();
  EXPECT_NE(result.error_text().find("disk on fire"), std::string::npos) << result.error_text();
}

TEST(Runtime, ManyTasksAwaitingBlockingWorkDoNotStarveEachOther) {
  // Every task waits for blocking work that itself waits until all tasks have started:
  // a fixed-size pool would deadlock here.
  shell::Runtime runtime;
  // The yield loop only ends when all 24 blocking calls are inside it at the same time, so every
  // one of them needs its own running thread.
  constexpr int kTasks = 24;
  std::atomic<int> started{0};
  std::atomic<int> finished{0};
  std::promise<void> all_done;
  for (int i = 0; i < kTasks; ++i) {
    runtime.spawn([&] {
      auto result = runtime.run_blocking([&] {
        ++started;
        while (started.load() < kTasks) std::this_thread::yield();
        return true;
      });
      // Only the 24th successful finish sets the promise, so set_value runs once. The 20 s wait
      // turns a deadlock into a failure instead of a hang.
      if (result && result.value() && ++finished == kTasks) all_done.set_value();
    });
  }
  ASSERT_EQ(all_done.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
}

TEST(Runtime, AThrowingTaskDoesNotTakeThePoolDown) {
  shell::Runtime runtime;
  // The thrown exception has nowhere to go; the next task still running shows the worker survived
  // it.
  runtime.spawn([] { throw std::runtime_error("ignored"); });
  std::promise<int> later;
  runtime.spawn([&] { later.set_value(7); });
  EXPECT_EQ(later.get_future().get(), 7);
}

TEST(Runtime, ShutdownLetsRunningWorkFinishThenRefusesNewWork) {
  shell::Runtime runtime;
  std::atomic<bool> finished{false};
  std::promise<void> started;
  runtime.spawn([&] {
    started.set_value();
    // Still working when the shutdown begins: until the runtime refuses new work.
    std::atomic<bool> refused{false};
    while (!refused) {
      // The second argument is the failure callback. It fires once spawn is refused, which is how
      // this running task sees that the shutdown has begun.
      runtime.spawn([] {}, [&](const std::string&) { refused = true; });
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    finished = true;
  });
  // Waiting for started makes sure the task is running before shutdown, so shutdown has to block
  // until the loop sees a refusal.
  started.get_future().wait();
  runtime.shutdown();
  EXPECT_TRUE(finished) << "the shutdown returned under a running task";

  std::string refusal;
  runtime.spawn([] {}, [&](const std::string& failure) { refusal = failure; });
  EXPECT_NE(refusal.find("the runtime has stopped"), std::string::npos) << refusal;
  auto late = runtime.run_blocking([] { return 1; });
  ASSERT_FALSE(late);
  EXPECT_NE(late.error_text().find("the runtime has stopped"), std::string::npos);
}

}  // namespace
