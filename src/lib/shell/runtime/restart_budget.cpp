/*
 * Drops failures older than the period, records the new one, then compares the count with the
 * limit.
 */
#include "shell/runtime/restart_budget.hpp"

namespace shell {

bool RestartBudget::allow(Clock::time_point now) {
  while (!failures_.empty() && now - failures_.front() >= period_) failures_.pop_front();
  failures_.push_back(now);
  return failures_.size() <= limit_;
}

}  // namespace shell
