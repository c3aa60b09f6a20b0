#pragma once

// Brings the pages back when the web process they share ends without being asked to
// (killed, out of memory, a crash). Internal to the shell's platform back end; UI thread.

#include <webkit2/webkit2.h>

#include <set>
#include <string>

#include "shell/runtime/restart_budget.hpp"

namespace shell::gtk {

class GtkApp;
struct NativeWindow;

class WebProcessWatch {
 public:
  explicit WebProcessWatch(GtkApp& app);
  ~WebProcessWatch();
  WebProcessWatch(const WebProcessWatch&) = delete;
  WebProcessWatch& operator=(const WebProcessWatch&) = delete;

  // Follows the web process of a new window's view.
  void watch(NativeWindow& window);
  // Before the window record goes: its view may outlive it.
  void unwatch(NativeWindow& window);

 private:
  static void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                            gpointer self);
  void page_lost(WebKitWebView* view, WebKitWebProcessTerminationReason reason);
  void recover();

  GtkApp& app_;
  RestartBudget budget_;
  // The views of one process end one after the other; they are brought back together.
  std::set<std::string> lost_labels_;
  const char* reason_ = "";
  guint gather_source_ = 0;
};

}  // namespace shell::gtk
