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

struct CommandEntry {
  std::string_view name;
  void (*immediate)(CommandRequest) = nullptr;  // runs on the calling (event-loop) thread
  const shell::TaskCommand* task = nullptr;     // else: runs as a detached task
};

constexpr std::array<CommandEntry, 11> kCommands = {{
    {"show_app", show_app},
    {"quit_app", quit_app},
    {"start_capture", start_capture},
    {"hide_to_background", hide_to_background},
    {"set_background_mode", set_background_mode},
    {"capture_region", nullptr, &kCaptureRegionCommand},
    {"capture_fullscreen", nullptr, &kCaptureFullscreenCommand},
    {"cancel_capture", nullptr, &kCancelCaptureCommand},
    {"list_word_docs", nullptr, &image_export::kListWordDocsCommand},
    {"save_image_file", nullptr, &image_export::kSaveImageFileCommand},
    {"insert_into_word", nullptr, &image_export::kInsertIntoWordCommand},
}};

}  // namespace

bool app_invoke_handler(CommandRequest request) {
  for (const CommandEntry& entry : kCommands) {
    if (entry.name != request.name) continue;
    if (entry.task) {
      shell::spawn_task_command(std::move(request), *entry.task);
    } else {
      entry.immediate(std::move(request));
    }
    return true;
  }
  return false;
}

}  // namespace host
