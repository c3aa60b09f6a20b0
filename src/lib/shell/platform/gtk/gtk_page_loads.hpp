#pragma once

// When the windows' pages load. Hidden windows load theirs once the first shown page is on
// screen (its first frame drawn, or loaded when it has no early window), or five seconds
// after start at the latest, so they do not compete with it at start-up. Internal to the
// shell's platform back end; UI thread.

#include <glib.h>

#include <string>
#include <vector>

namespace shell::gtk {

class GtkApp;
struct NativeWindow;

class PageLoads {
 public:
  explicit PageLoads(GtkApp& app);
  ~PageLoads();
  PageLoads(const PageLoads&) = delete;
  PageLoads& operator=(const PageLoads&) = delete;

  // Loads the window's page now, or once the first page is shown.
  void load(NativeWindow& window);
  // The first shown page is on screen: the deferred pages load.
  void first_page_shown();

 private:
  GtkApp& app_;
  bool first_page_pending_ = true;
  std::vector<std::string> deferred_;
  // The wait for the first page, one for all the windows shown at start.
  guint timer_ = 0;
};

}  // namespace shell::gtk
