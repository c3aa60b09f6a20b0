/*
 * Routes page commands by name through one fixed table: each entry either runs a handler at once
 * on the event-loop thread or starts a task command. Every immediate handler here finishes the
 * request's reply, either with the Status of a host call or with the failure text of an argument
 * that could not be read.
 */
#include "dispatcher.hpp"

#include <array>
#include <string_view>

#include "capture_commands.hpp"
#include "export/export_commands.hpp"
#include "quit.hpp"
#include "shortcut.hpp"
#include "windows.hpp"

namespace host {

namespace {

using shell::CommandRequest;

void show_app(CommandRequest request) {
  request.reply.finish(show_main_window(shell::command_app_handle(request)));
}

void quit_app(CommandRequest request) {
  // The exit is posted to the event loop, so this reply still reaches the page.
  quit_now(shell::command_app_handle(request));
  request.reply.ok(nullptr);
}

void hide_to_background(CommandRequest request) {
  request.reply.finish(go_to_background(shell::command_app_handle(request)));
}

void set_background_mode(CommandRequest request) {
  shell::AppHandle& app = shell::command_app_handle(request);
  // `enabled` must be there, but it is the shortcut (or null) that switches it.
  auto enabled = shell::read_bool_argument(request, "set_background_mode", "enabled");
  if (!enabled) return request.reply.fail(enabled.error_text());
  auto shortcut = shell::read_optional_string_argument(request, "set_background_mode", "shortcut");
  if (!shortcut) return request.reply.fail(shortcut.error_text());
  request.reply.finish(apply_background_shortcut(app, std::move(shortcut.value())));
}

// The task pointer decides the route: when it is set, the entry is spawned as a task command and
// its immediate function is not used.
struct CommandEntry {
  std::string_view name;
  void (*immediate)(CommandRequest) = nullptr;  // runs on the calling (event-loop) thread
  const shell::TaskCommand* task = nullptr;     // else: runs as a detached task
};

// The template count must equal the number of entries; a twelfth entry does not compile until it
// is raised.
constexpr std::array<CommandEntry, 11> kCommands = {{
    {"show_app", show_app},
    {"quit_app", quit_app},
    {"start_capture", start_capture_command},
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

// Same order as kCommands; the views point at string literals, so they stay valid after the
// return.
std::vector<std::string_view> app_command_names() {
  std::vector<std::string_view> names;
  names.reserve(kCommands.size());
  for (const CommandEntry& entry : kCommands) names.push_back(entry.name);
  return names;
}

bool app_invoke_handler(CommandRequest request) {
  // Linear scan where the first match wins, so a later entry with a repeated name is never
  // reached.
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
