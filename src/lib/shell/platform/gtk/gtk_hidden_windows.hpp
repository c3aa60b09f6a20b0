#pragma once

// The windows on their way off the screen, as the toolkit hides them: the X11 watch with
// its reports taken in the main loop. UI thread only. Internal to the shell's platform back
// end.

#include <gtk/gtk.h>

#include "shell/platform/x11/x11_hidden_windows.hpp"

namespace shell::gtk {

class HiddenWindows {
 public:
  HiddenWindows();
  ~HiddenWindows();
  HiddenWindows(const HiddenWindows&) = delete;
  HiddenWindows& operator=(const HiddenWindows&) = delete;

  // Just before `toplevel` is hidden: watched when it is on screen.
  void will_hide(GtkWidget* toplevel);
  // Returns once the windows hidden so far are off the screen (or their time is up).
  void settle();

 private:
  HiddenWindowWatch watch_;
  guint source_ = 0;  // the main loop's watch of the reports
};

}  // namespace shell::gtk
