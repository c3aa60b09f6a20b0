#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "shell/app_handle.hpp"
#include "shell/command.hpp"

namespace shell {

// What the body of a task command works with: its request, and the text its failures
// begin with ("capture task failed: ", "save_image_file task failed: ", ...).
class TaskCall {
 public:
  TaskCall(CommandRequest& request, std::string_view failed_prefix)
      : request_(request), failed_prefix_(failed_prefix) {}

  const CommandRequest& request() const { return request_; }
  AppHandle& app() const { return command_app_handle(request_); }

  // The command's failure text for `cause`.
  std::string failure_text(std::string_view cause) const {
    return std::string(failed_prefix_) + std::string(cause);
  }

  // Runs `work` (which gives a `Result`) on the blocking pool and waits for it: work that
  // threw gives the command's failure text followed by the join error's; otherwise the
  // work's own result.
  template <typename F>
  auto blocking(F work) -> std::invoke_result_t<F> {
    auto joined = app().runtime().run_blocking(std::move(work));
    if (!joined) return make_error(failure_text(joined.error_text()));
    return std::move(joined).value();
  }

  // Runs `work` right here, with the same outcome as `blocking`: for bodies that are
  // already off the task threads (process tasks).
  template <typename F>
  auto here(F work) -> std::invoke_result_t<F> {
    auto done = app().runtime().run_here(std::move(work));
    if (!done) return make_error(failure_text(done.error_text()));
    return std::move(done).value();
  }

 private:
  CommandRequest& request_;
  std::string_view failed_prefix_;
};

// A command whose body runs as a task: the body gives the reply's value or its failure
// text; `failed_prefix` begins the text of a failed task.
struct TaskCommand {
  std::string_view failed_prefix;
  Result<ReplyValue> (*body)(TaskCall& call);
  // The body waits on another program, which may hang until its own time limit: it runs
  // on the runtime's process tasks, so it never holds a task thread other commands need.
  bool waits_on_program = false;
};

// Runs the command's body on the calling thread and replies with what it gives.
void answer_task_command(CommandRequest& request, const TaskCommand& command);

// Runs the command as a detached task and replies on every path: a body that throws is
// answered with the command's failure text followed by the runtime's description of the
// failure, so the page's call never waits forever.
void spawn_task_command(CommandRequest request, const TaskCommand& command);

}  // namespace shell
