#pragma once

// The first window on screen at once: shown right after GTK starts, before the web
// context and the web process exist, painted natively in the colour its page had last
// time (the page reports it), with the web view revealed once its page has painted.

#include <gtk/gtk.h>

#include <string>

#include "shell/window.hpp"

namespace shell::gtk {

struct NativeWindow;

// Shows a toplevel for `attributes` with the native cover, already in its colour on screen
// when this returns (the X server paints it, the main loop need not run). `colour_folder`
// holds the colours pages reported.
void show_window_early(const WindowAttributes& attributes, const std::string& product_name,
                       const std::string& colour_folder);

// The toplevel shown early for `label`, handed over once (nullptr when there is none).
GtkWidget* take_early_window(const std::string& label);

// Where a window's web view goes: under the cover of an early window, else the window.
GtkContainer* view_parent(GtkWidget* toplevel);

// For an early window: takes the page's paint reports (reveal, colour) and shows the
// view in the stored colour until its page draws.
void watch_first_paint(NativeWindow& window);

// The window is an early one whose page has not painted yet: its paint report will come.
bool awaits_first_paint(const NativeWindow& window);

}  // namespace shell::gtk
