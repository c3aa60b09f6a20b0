/*
 * Checks RestartBudget(3, 60s). allow records a failure at the given time and answers whether
 * another restart fits: at most three in any sliding 60-second window. recent_failures counts the
 * failures still inside that window, refused ones included. A failure exactly 60 s older than the
 * newest one drops out.
 */
#include "shell/runtime/restart_budget.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using shell::RestartBudget;
using namespace std::chrono_literals;

// Failures at the given offsets (seconds from a fixed start); what the budget answers.
std::vector<bool> answers(std::vector<int> seconds) {
  RestartBudget budget(3, 60s);
  // A value-initialised time_point serves as a fixed origin, which keeps the offsets exact and
  // independent of the real clock.
  const RestartBudget::Clock::time_point start{};
  std::vector<bool> allowed;
  for (int s : seconds) allowed.push_back(budget.allow(start + std::chrono::seconds(s)));
  return allowed;
}

TEST(RestartBudget, AllowsAFewRestartsAMinuteThenRefuses) {
  struct Case {
    const char* name;
    std::vector<int> failures;
    std::vector<bool> expected;
  };
  // Boundary traced: at 60 the failure at 0 has left, leaving 10, 20 and 60, which is three, so it
  // is allowed. At 59 the failure at 0 is still in, making four, so it is refused.
  const Case cases[] = {
      {"three in a burst", {0, 1, 2}, {true, true, true}},
      {"the fourth within a minute", {0, 1, 2, 3}, {true, true, true, false}},
      {"and every one after it", {0, 1, 2, 3, 4, 5}, {true, true, true, false, false, false}},
      {"spread out over minutes", {0, 30, 61, 92, 123, 154}, {true, true, true, true, true, true}},
      {"the oldest one leaves the minute", {0, 10, 20, 60}, {true, true, true, true}},
      {"just inside the minute", {0, 10, 20, 59}, {true, true, true, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(answers(c.failures), c.expected) << c.name;
}

TEST(RestartBudget, CountsTheFailuresOfTheLastMinute) {
  RestartBudget budget(3, 60s);
  const RestartBudget::Clock::time_point start{};
  // The fourth call, at 15 s, is refused but still counted, hence 4.
  for (int s : {0, 5, 10, 15}) budget.allow(start + std::chrono::seconds(s));
  EXPECT_EQ(budget.recent_failures(), 4u);
  // At 70 s only failures later than 10 s stay: 15 and 70, because the one exactly 60 s old drops
  // out.
  budget.allow(start + 70s);
  EXPECT_EQ(budget.recent_failures(), 2u) << "the failures at 15 s and 70 s";
}

}  // namespace
