#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "shell/result.hpp"

namespace shell {

// A pool of threads that grows on demand up to a limit and never shrinks below its
// base size. Jobs must not throw (the runtime wraps them).
class ThreadPool {
 public:
  ThreadPool(std::string name, std::size_t base_threads, std::size_t max_threads);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // False once the pool is stopping: the job is not run.
  bool post(std::function<void()> job);
  // Runs the jobs already queued, then joins every thread. Idempotent.
  void stop();

 private:
  void worker_loop();

  std::string name_;
  std::size_t max_threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

// Text of a blocking job that ended by an escaping exception.
std::string join_error_text(std::size_t job_id, const std::exception_ptr& failure);

// The async runtime: detached tasks run on the task threads; blocking work is moved to
// the blocking pool and awaited from a task. Every method may be called from any thread.
class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs the task on a task thread; nobody waits for it. An exception escaping the task
  // cannot take the process down: `on_failure` (when given) receives the runtime's
  // description of it, as for blocking work.
  void spawn(std::function<void()> task,
             std::function<void(const std::string& failure)> on_failure = nullptr);

  // Lets the running and queued work finish and joins every thread of both pools; work
  // posted afterwards is refused (a blocking call answers an error). For the end of the
  // process, before anything the work may use is torn down.
  void shutdown();

  // Runs a task that waits on another program (which may hang until its own time limit)
  // on a small pool kept for such tasks: however many of them hang, they hold neither a
  // task thread nor the blocking pool, so every other command still gets its answer.
  // Tasks beyond the pool's size wait their turn. Exceptions as for `spawn`.
  void spawn_process_task(std::function<void()> task,
                          std::function<void(const std::string& failure)> on_failure = nullptr);

  // Runs `work` on the blocking pool and waits for it. The outer error is the join
  // error (the work threw); otherwise the work's own result.
  template <typename F>
  auto run_blocking(F work) -> Result<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    auto promise = std::make_shared<std::promise<Result<R>>>();
    auto future = promise->get_future();
    std::size_t id = next_job_id();
    const bool posted = blocking_.post([promise, id, work = std::move(work)]() mutable {
      try {
        promise->set_value(Result<R>(work()));
      } catch (...) {
        promise->set_value(Result<R>(make_error(join_error_text(id, std::current_exception()))));
      }
    });
    if (!posted) return make_error(stopped_text(id));
    return future.get();
  }

  // Runs `work` on the calling thread, with the same outcome as `run_blocking`: the join
  // error when it throws, otherwise its own result. For work already off the task threads.
  template <typename F>
  auto run_here(F work) -> Result<std::invoke_result_t<F>> {
    return run_caught(next_job_id(), work);
  }

 private:
  template <typename F>
  static auto run_caught(std::size_t id, F& work) -> Result<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    try {
      return Result<R>(work());
    } catch (...) {
      return Result<R>(make_error(join_error_text(id, std::current_exception())));
    }
  }

  std::size_t next_job_id();
  static std::string stopped_text(std::size_t job_id);

  std::mutex id_mutex_;
  std::size_t job_counter_ = 0;
  ThreadPool tasks_;
  ThreadPool blocking_;
  ThreadPool process_tasks_;
};

}  // namespace shell
