#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace shell {

// How often something that keeps failing may be started again: at most `limit` restarts
// within any `period`. A thing that dies faster than that is left alone instead of being
// restarted in a tight loop.
class RestartBudget {
 public:
  using Clock = std::chrono::steady_clock;

  RestartBudget(std::size_t limit, Clock::duration period) : limit_(limit), period_(period) {}

  // Records a failure at `now`; true when a restart is still within the budget.
  bool allow(Clock::time_point now);

  // Failures counted within the period that ends at the latest one.
  std::size_t recent_failures() const { return failures_.size(); }

 private:
  std::size_t limit_;
  Clock::duration period_;
  std::deque<Clock::time_point> failures_;
};

}  // namespace shell
