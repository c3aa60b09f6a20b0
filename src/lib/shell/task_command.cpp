/*
 * Runs a task command's body and replies with its result, either on the calling thread or as a
 * spawned task that replies with the command's prefixed failure text if the task fails.
 */
#include "shell/task_command.hpp"

namespace shell {

void answer_task_command(CommandRequest& request, const TaskCommand& command) {
  TaskCall call(request, command.failed_prefix);
  request.reply.send(command.body(call));
}

void spawn_task_command(CommandRequest request, const TaskCommand& command) {
  Runtime& runtime = command_app_handle(request).runtime();
  // The channel is copied before the request moves into the job, so the failure handler can still
  // answer.
  ReplyChannel reply = request.reply;
  auto job = [request = std::move(request), &command]() mutable {
    answer_task_command(request, command);
  };
  auto on_failure = [reply, &command](const std::string& failure) mutable {
    reply.fail(std::string(command.failed_prefix) + failure);
  };
  if (command.waits_on_program) {
    runtime.spawn_process_task(std::move(job), std::move(on_failure));
  } else {
    runtime.spawn(std::move(job), std::move(on_failure));
  }
}

}  // namespace shell
