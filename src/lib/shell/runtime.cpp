#include "runtime.hpp"

#include <pthread.h>

namespace shell {

ThreadPool::ThreadPool(std::string name, std::size_t base_threads, std::size_t max_threads)
    : name_(std::move(name)),
      max_threads_(max_threads < base_threads ? base_threads : max_threads) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < base_threads; ++i) {
    threads_.emplace_back([this] { worker_loop(); });
  }
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void ThreadPool::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    // Blocking work may wait on other blocking work; grow instead of queueing behind
    // busy threads while there is room.
    if (idle_ < jobs_.size() && threads_.size() < max_threads_) {
      threads_.emplace_back([this] { worker_loop(); });
    }
  }
  wake_.notify_one();
}

void ThreadPool::worker_loop() {
  pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    --idle_;
    if (jobs_.empty()) return;  // stopping
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    lock.lock();
  }
}

std::string join_error_text(std::size_t job_id, const std::exception_ptr& failure) {
  std::string text = "task " + std::to_string(job_id) + " panicked";
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    text += " with message \"" + std::string(e.what()) + "\"";
  } catch (...) {
  }
  return text;
}

// Four programs at a time: they all talk to the one Word, which answers one caller at a
// time anyway.
Runtime::Runtime()
    : tasks_("lumacrest-task", 2, 64),
      blocking_("lumacrest-block", 0, 64),
      process_tasks_("lumacrest-proc", 0, 4) {}

namespace {

std::function<void()> swallowing(std::function<void()> task) {
  return [task = std::move(task)] {
    try {
      task();
    } catch (...) {
    }
  };
}

}  // namespace

void Runtime::spawn(std::function<void()> task) {
  tasks_.post(swallowing(std::move(task)));
}

void Runtime::spawn_process_task(std::function<void()> task) {
  process_tasks_.post(swallowing(std::move(task)));
}

std::size_t Runtime::next_job_id() {
  std::lock_guard lock(id_mutex_);
  return ++job_counter_;
}

}  // namespace shell
