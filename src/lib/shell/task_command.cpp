#include "task_command.hpp"

namespace shell {

void answer_task_command(CommandRequest& request, const TaskCommand& command) {
  TaskCall call(request, command.failed_prefix);
  request.reply.send(command.body(call));
}

void spawn_task_command(CommandRequest request, const TaskCommand& command) {
  Runtime& runtime = command_app_handle(request).runtime();
  ReplyChannel reply = request.reply;
  runtime.spawn(
      [request = std::move(request), &command]() mutable { answer_task_command(request, command); },
      [reply, &command](const std::string& failure) mutable {
        reply.fail(std::string(command.failed_prefix) + failure);
      });
}

}  // namespace shell
