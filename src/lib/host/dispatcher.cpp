#include "dispatcher.hpp"

#include <array>
#include <string_view>

#include "capture.hpp"
#include "export/export_commands.hpp"
#include "shortcut.hpp"
#include "windows.hpp"

namespace host {

namespace {

using shell::CommandRequest;

void reply_status(CommandRequest& request, const shell::Status& status) {
  if (status) {
    request.reply.ok(nullptr);
  } else {
    request.reply.fail(status.error_text());
  }
}

void show_app(CommandRequest request) {
  reply_status(request, show_main_window(shell::command_app_handle(request)));
}

void quit_app(CommandRequest request) {
  // The exit is posted to the event loop, so this reply still reaches the page.
  shell::command_app_handle(request).request_exit(0);
  request.reply.ok(nullptr);
}

void start_capture(CommandRequest request) {
  reply_status(request, open_capture_overlay(shell::command_app_handle(request)));
}

void hide_to_background(CommandRequest request) {
  reply_status(request, go_to_background(shell::command_app_handle(request)));
}

void set_background_mode(CommandRequest request) {
  shell::AppHandle& app = shell::command_app_handle(request);
  // `enabled` must be there, but it is the shortcut (or null) that switches it.
  auto enabled = shell::read_bool_argument(request, "set_background_mode", "enabled");
  if (!enabled) return request.reply.fail(enabled.error_text());
  auto shortcut = shell::read_optional_string_argument(request, "set_background_mode", "shortcut");
  if (!shortcut) return request.reply.fail(shortcut.error_text());
  reply_status(request, apply_background_shortcut(app, std::move(shortcut.value())));
}

void spawn_task(CommandRequest request, void (*body)(CommandRequest)) {
  shell::Runtime& runtime = shell::command_app_handle(request).runtime();
  runtime.spawn([body, request = std::move(request)]() mutable { body(std::move(request)); });
}

// The Word commands wait on PowerShell: they run on the runtime's process tasks, so a
// hung Word never holds the task threads the other commands need.
void spawn_word_task(CommandRequest request, void (*body)(CommandRequest)) {
  shell::Runtime& runtime = shell::command_app_handle(request).runtime();
  runtime.spawn_process_task(
      [body, request = std::move(request)]() mutable { body(std::move(request)); });
}

// The list command needs nothing of the request but the way back to the page.
void list_word_docs_wrapper(CommandRequest request) {
  shell::AppHandle& app = shell::command_app_handle(request);
  app.runtime().spawn_process_task([&app, reply = std::move(request.reply)]() mutable {
    image_export::list_word_docs_command(app, std::move(reply));
  });
}

struct CommandEntry {
  std::string_view name;
  enum class Kind { Immediate, Task, WordTask, WordList } kind;
  void (*body)(CommandRequest);
};

constexpr std::array<CommandEntry, 11> kCommands = {{
    {"show_app", CommandEntry::Kind::Immediate, show_app},
    {"quit_app", CommandEntry::Kind::Immediate, quit_app},
    {"start_capture", CommandEntry::Kind::Immediate, start_capture},
    {"hide_to_background", CommandEntry::Kind::Immediate, hide_to_background},
    {"set_background_mode", CommandEntry::Kind::Immediate, set_background_mode},
    {"capture_region", CommandEntry::Kind::Task, capture_region_command},
    {"capture_fullscreen", CommandEntry::Kind::Task, capture_fullscreen_command},
    {"cancel_capture", CommandEntry::Kind::Task, cancel_capture_command},
    {"list_word_docs", CommandEntry::Kind::WordList, nullptr},
    {"save_image_file", CommandEntry::Kind::Task, image_export::save_image_file_command},
    {"insert_into_word", CommandEntry::Kind::WordTask, image_export::insert_into_word_command},
}};

}  // namespace

bool app_invoke_handler(CommandRequest request) {
  for (const CommandEntry& entry : kCommands) {
    if (entry.name != request.name) continue;
    switch (entry.kind) {
      case CommandEntry::Kind::Immediate:
        entry.body(std::move(request));
        break;
      case CommandEntry::Kind::Task:
        spawn_task(std::move(request), entry.body);
        break;
      case CommandEntry::Kind::WordTask:
        spawn_word_task(std::move(request), entry.body);
        break;
      case CommandEntry::Kind::WordList:
        list_word_docs_wrapper(std::move(request));
        break;
    }
    return true;
  }
  return false;
}

}  // namespace host
