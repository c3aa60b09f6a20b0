#pragma once

#include <webkit2/webkit2.h>

namespace shell::gtk {

class GtkApp;

// The automation switch of the test build: a control socket through which tests run
// scripts in a window's page and read native window facts. In the shipped build both
// functions do nothing.
void start_test_control(GtkApp& app);
void apply_test_view_settings(WebKitSettings* settings);

}  // namespace shell::gtk
