#include "shell/runtime.hpp"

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
  stop();
}

void ThreadPool::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Once stopping, `post` adds no thread: the list is stable here.
  for (auto& thread : threads_) {
    if (!thread.joinable()) continue;
    // A job that stops its own pool cannot wait for itself.
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();
    } else {
      thread.join();
    }
  }
}

bool ThreadPool::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    jobs_.push_back(std::move(job));
    // Blocking work may wait on other blocking work; grow instead of queueing behind
    // busy threads while there is room.
    if (idle_ < jobs_.size() && threads_.size() < max_threads_) {
      threads_.emplace_back([this] { worker_loop(); });
    }
  }
  wake_.notify_one();
  return true;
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

Runtime::~Runtime() {
  shutdown();
}

namespace {

// The job as a pool runs it: an escaping exception goes to `on_failure` as the runtime's
// description of it, never further.
std::function<void()> guarded_job(std::size_t id, std::function<void()> task,
                                  std::function<void(const std::string& failure)> on_failure) {
  return [id, task = std::move(task), on_failure = std::move(on_failure)]() mutable {
    std::exception_ptr failure;
    try {
      task();
      return;
    } catch (...) {
      failure = std::current_exception();
    }
    if (!on_failure) return;
    try {
      on_failure(join_error_text(id, failure));
    } catch (...) {
    }
  };
}

}  // namespace

void Runtime::spawn(std::function<void()> task,
                    std::function<void(const std::string& failure)> on_failure) {
  const std::size_t id = next_job_id();
  if (!tasks_.post(guarded_job(id, std::move(task), on_failure)) && on_failure) {
    on_failure(stopped_text(id));
  }
}

void Runtime::spawn_process_task(std::function<void()> task,
                                 std::function<void(const std::string& failure)> on_failure) {
  const std::size_t id = next_job_id();
  if (!process_tasks_.post(guarded_job(id, std::move(task), on_failure)) && on_failure) {
    on_failure(stopped_text(id));
  }
}

void Runtime::shutdown() {
  // Tasks first: a task may still hand work to the blocking pool and wait for it.
  tasks_.stop();
  process_tasks_.stop();
  blocking_.stop();
}

std::string Runtime::stopped_text(std::size_t job_id) {
  return "task " + std::to_string(job_id) + " was cancelled: the runtime has stopped";
}

std::size_t Runtime::next_job_id() {
  std::lock_guard lock(id_mutex_);
  return ++job_counter_;
}

}  // namespace shell
