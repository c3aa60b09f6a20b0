/*
 * Assembles and starts the application: run registers the shared background state, the extensions,
 * the setup step, the dispatcher and the lost-page and second-start hooks on a builder, then
 * builds the generated context on a big-stack thread and hands its converted form to the builder's
 * run. Every failure on this path prints a fatal line and ends the process at once with code 101,
 * which skips destructors and exit handlers.
 */
#include "startup.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app_context.hpp"
#include "background_state.hpp"
#include "capture.hpp"
#include "dispatcher.hpp"
#include "shell/app_builder.hpp"
#include "shell/page_assets.hpp"
#include "shell/permissions.hpp"
#include "shortcut.hpp"
#include "tray.hpp"
#include "windows.hpp"

namespace host {

namespace {

// Eight MiB, the size named in the thread-creation failure message.
constexpr std::size_t kContextThreadStack = 8u * 1024u * 1024u;

[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "fatal: %s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(101);
}

// Shared with the builder thread by pointer; the caller reads it only after pthread_join, which
// orders the thread's writes before those reads.
struct ContextJob {
  const shell::PageAssets* assets;
  std::optional<AppContext> context;
  bool ended_abnormally = false;
};

void* context_thread_entry(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  pthread_setname_np(pthread_self(), "gen-context");
  try {
    job->context = context_thread_body(*job->assets);
  } catch (...) {
    job->ended_abnormally = true;
  }
  return nullptr;
}

// Builds the generated context on a thread of its own with a large stack (the
// generated constants are big) and waits for it.
AppContext build_context_on_thread(const shell::PageAssets& assets) {
  ContextJob job{&assets, std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kContextThreadStack);
  pthread_t thread;
  const int created = pthread_create(&thread, &attributes, context_thread_entry, &job);
  pthread_attr_destroy(&attributes);
  if (created != 0) fatal("unable to create a thread with an 8 MiB stack to build the context");
  pthread_join(thread, nullptr);
  if (job.ended_abnormally || !job.context) {
    std::fputs("the generated application context failed abnormally while being created\n", stderr);
    std::fflush(stderr);
    std::_Exit(101);
  }
  return std::move(*job.context);
}

shell::RunContext to_run_context(const AppContext& context) {
  shell::RunContext run;
  run.product_name = context.identity.product_name;
  run.identifier = context.identity.identifier;
  run.windows = {context.main_window};
  run.content_security_policy = context.content_security_policy;
  run.assets = context.assets;
  // make_shared copies the grant into a new object that the run context shares.
  run.grant = std::make_shared<shell::PermissionGrant>(context.grant);
  run.default_icon_rgba = context.default_window_icon.rgba;
  run.default_icon_size = context.default_window_icon.width;
  return run;
}

}  // namespace

// Stops at the first failure, so the tray is built only once both hidden windows exist.
shell::Status setup_app(shell::AppHandle& app) {
  if (auto capture = create_capture_window(app); !capture) return capture.error();
  if (auto floating = create_floating_window(app); !floating) return floating.error();
  return setup_tray(app);
}

void run() {
  shell::AppBuilder builder;
  if (!builder.manage(std::make_shared<BackgroundState>())) {
    fatal("the application state was registered twice");
  }
  builder.add_extension(shell::init_dialog_extension());
  auto hotkeys = shell::HotkeyExtensionBuilder("global-shortcut")
                     .with_shortcuts({})
                     .with_handler(on_global_shortcut)
                     .build();
  if (!hotkeys) fatal("failed to build the hotkey extension: " + hotkeys.error_text());
  builder.add_extension(std::move(hotkeys.value()));
  builder.add_extension(shell::init_notification_extension());
  builder.setup(setup_app);
  builder.invoke_handler(app_invoke_handler);
  builder.on_page_process_lost(end_capture_of_lost_pages);
  // Started again while running: the running one comes forward as for the tray's open.
  builder.on_second_start([](shell::AppHandle& app) { (void)show_main_window(app); });

  // Built only after the builder is configured; a failure here does not return.
  AppContext context = build_context_on_thread(shell::embedded_page_assets());

  // run returns only with an error, so reaching the next line always ends the process.
  shell::Error failure = builder.run(to_run_context(context));
  fatal("error while running the application: " + failure.text);
}

}  // namespace host
