// Many threads opening, cancelling and finishing captures at once: one overlay at most,
// no deadlock. Built into the TSan job as well.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <latch>
#include <thread>
#include <vector>

#include "capture_fixture.hpp"
#include "host/capture.hpp"
#include "host/capture_commands.hpp"

namespace {

using capture_test::CaptureTest;
using capture_test::kNoBytes;
using capture_test::region;
using capture_test::run_command;
using capture_test::ShellWithCapture;

// A hang is a failure too: give up loudly instead of blocking the test run forever.
void run_or_abort_on_deadlock(const std::function<void()>& storm) {
  auto done = std::async(std::launch::async, storm);
  if (done.wait_for(std::chrono::minutes(3)) == std::future_status::timeout) {
    std::fprintf(stderr, "capture storm did not finish: deadlock\n");
    std::abort();
  }
  done.get();
}

std::size_t count(const std::vector<std::string>& items, const std::string& wanted) {
  return static_cast<std::size_t>(std::count(items.begin(), items.end(), wanted));
}

using CaptureConcurrency = CaptureTest;

TEST_F(CaptureConcurrency, RacingOpenersOpenExactlyOneOverlay) {
  constexpr int kRounds = 150;
  constexpr int kThreads = 8;
  run_or_abort_on_deadlock([&] {
    for (int round = 0; round < kRounds; ++round) {
      const auto events_before = event_names().size();
      shell.clear_log();
      std::latch start(kThreads);
      std::vector<std::thread> openers;
      for (int t = 0; t < kThreads; ++t) {
        openers.emplace_back([&] {
          start.arrive_and_wait();
          EXPECT_TRUE(host::open_capture_overlay(shell));
        });
      }
      for (auto& opener : openers) opener.join();

      const auto names = event_names();
      ASSERT_EQ(names.size(), events_before + 1) << "round " << round;
      EXPECT_EQ(names.back(), "capture-overlay-open");
      EXPECT_EQ(count(shell.log(), "capture.show"), 1u) << "round " << round;
      ASSERT_TRUE(run_command(host::kCancelCaptureCommand, shell));
    }
  });
}

TEST_F(CaptureConcurrency, AStormOfStartsCancelsAndCapturesNeverOpensTwoOverlays) {
  std::atomic<long> clears_started{0};
  std::atomic<long> overlays_opened{0};
  std::atomic<long> violations{0};
  ShellWithCapture app(shell, shell.screen_capture());
  // An overlay may open only if some clear started since the previous one opened.
  app.on_emit = [&](std::string_view event) {
    if (event != "capture-overlay-open") return;
    const long opened = overlays_opened.fetch_add(1) + 1;
    if (opened > clears_started.load() + 1) violations.fetch_add(1);
  };

  // The openers (the UI thread, the hotkey watcher) keep trying for as long as the
  // clearers (task threads) are at work.
  constexpr int kOpeners = 6;
  constexpr int kClearers = 3;
  constexpr int kClears = 150;
  std::atomic<int> clearers_left{kClearers};
  run_or_abort_on_deadlock([&] {
    std::latch start(kOpeners + kClearers);
    std::vector<std::thread> threads;
    for (int t = 0; t < kOpeners; ++t) {
      threads.emplace_back([&] {
        start.arrive_and_wait();
        while (clearers_left.load() > 0) {
          EXPECT_TRUE(host::open_capture_overlay(app));
          std::this_thread::yield();
        }
      });
    }
    for (int t = 0; t < kClearers; ++t) {
      threads.emplace_back([&, t] {
        start.arrive_and_wait();
        for (int i = 0; i < kClears; ++i) {
          clears_started.fetch_add(1);
          switch ((i + t) % 4) {
            case 0:
              EXPECT_TRUE(run_command(host::kCancelCaptureCommand, app));
              break;
            case 1:
              EXPECT_TRUE(run_command(host::kCaptureFullscreenCommand, app));
              break;
            case 2:
              EXPECT_TRUE(run_command(host::kCaptureRegionCommand, app, region(1, 2, 30, 40)));
              break;
            default:
              EXPECT_TRUE(host::finish_capture(app, kNoBytes));
              break;
          }
        }
        clearers_left.fetch_sub(1);
      });
    }
    for (auto& thread : threads) thread.join();
  });

  EXPECT_EQ(violations.load(), 0) << overlays_opened.load() << " overlays opened for "
                                  << clears_started.load() << " clears";
  EXPECT_GE(overlays_opened.load(), 1);
  std::printf("%ld overlays opened, %ld clears\n", overlays_opened.load(), clears_started.load());

  // Settled: one cancel makes the state idle, and then exactly one overlay opens again.
  ASSERT_TRUE(run_command(host::kCancelCaptureCommand, app));
  const long before = overlays_opened.load();
  ASSERT_TRUE(host::open_capture_overlay(app));
  ASSERT_TRUE(host::open_capture_overlay(app));
  EXPECT_EQ(overlays_opened.load(), before + 1);
  EXPECT_TRUE(visible("capture"));
}

}  // namespace
