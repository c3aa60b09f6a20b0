#pragma once

// The framework operations that pages call on their own or another window ("window.*"),
// on events ("event.*"), on the system-wide shortcut and those of the extensions, each call
// checked against the permission grant. Internal to the shell's platform back end; UI thread.

#include <map>
#include <string>
#include <vector>

#include "shell/app_builder.hpp"

namespace shell::gtk {

class GtkApp;
struct NativeWindow;

class FrameworkOperations {
 public:
  FrameworkOperations(GtkApp& app, const std::vector<Extension>& extensions);

  // Runs the operation `request` names for a page of `window`, or answers why not.
  void dispatch(NativeWindow& window, CommandRequest request);

 private:
  GtkApp& app_;
  std::map<std::string, OperationHandler> handlers_;
};

}  // namespace shell::gtk
