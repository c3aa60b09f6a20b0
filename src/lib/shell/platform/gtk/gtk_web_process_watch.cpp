#include "shell/platform/gtk/gtk_web_process_watch.hpp"

#include <cstdio>

#include "shell/platform/gtk/gtk_app.hpp"

namespace shell::gtk {

namespace {

// A process that dies more often than this is left dead rather than restarted in a loop.
constexpr std::size_t kRestartsPerPeriod = 3;
constexpr auto kRestartPeriod = std::chrono::minutes(1);
// The views of one process hear of its end in turn; they are gathered this long.
constexpr guint kGatherMs = 50;

const char* reason_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "it crashed or was killed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "it exceeded its memory limit";
    default:
      return "it was terminated";
  }
}

}  // namespace

WebProcessWatch::WebProcessWatch(GtkApp& app)
    : app_(app), budget_(kRestartsPerPeriod, kRestartPeriod) {}

WebProcessWatch::~WebProcessWatch() {
  if (gather_source_) g_source_remove(gather_source_);
}

void WebProcessWatch::watch(NativeWindow& window) {
  g_signal_connect(window.view, "web-process-terminated", G_CALLBACK(on_terminated), this);
}

void WebProcessWatch::unwatch(NativeWindow& window) {
  if (window.view) g_signal_handlers_disconnect_by_data(window.view, this);
}

void WebProcessWatch::on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                    gpointer self) {
  static_cast<WebProcessWatch*>(self)->page_lost(view, reason);
}

void WebProcessWatch::page_lost(WebKitWebView* view, WebKitWebProcessTerminationReason reason) {
  // The application ending its own web process is no loss.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || !app_.loop_running()) return;
  NativeWindow* window = nullptr;
  for (NativeWindow* candidate : app_.windows()) {
    if (candidate->view == view) window = candidate;
  }
  if (!window) return;
  // Nothing of the dead page may reach the next one: its calls in flight are never
  // answered, and events wait for nobody until the new page listens again.
  window->alive->store(false);
  window->alive = std::make_shared<std::atomic<bool>>(true);
  window->listened_events.clear();
  lost_labels_.insert(window->attributes.label);
  reason_ = reason_text(reason);
  if (gather_source_) return;
  gather_source_ = g_timeout_add(
      kGatherMs,
      [](gpointer self) -> gboolean {
        static_cast<WebProcessWatch*>(self)->recover();
        return G_SOURCE_REMOVE;
      },
      this);
}

void WebProcessWatch::recover() {
  gather_source_ = 0;
  auto labels = std::move(lost_labels_);
  lost_labels_.clear();
  const bool restart = budget_.allow(RestartBudget::Clock::now());
  if (restart) {
    std::fprintf(stderr, "%s: the web process of the pages ended (%s); loading them again\n",
                 app_.product_name().c_str(), reason_);
  } else {
    std::fprintf(stderr,
                 "%s: the web process of the pages ended (%s), %zu times within a minute; "
                 "the pages are not loaded again\n",
                 app_.product_name().c_str(), reason_, budget_.recent_failures());
  }
  std::fflush(stderr);
  if (app_.hooks().on_page_process_lost) app_.hooks().on_page_process_lost(app_);
  if (!restart) return;
  // Each window keeps its visibility, size and position; only its page starts afresh.
  for (const auto& label : labels) {
    if (NativeWindow* window = app_.find_window(label)) app_.load_page(*window);
  }
}

}  // namespace shell::gtk
