#pragma once

#include <string>

#include "shell/window.hpp"

namespace shell::gtk {

class GtkApp;

// A window handle that holds only the label: every operation finds the native window
// again on the UI thread, so a closed window is simply absent.
class GtkWindowProxy final : public Window {
 public:
  GtkWindowProxy(GtkApp& app, std::string label) : app_(app), label_(std::move(label)) {}
  const std::string& label() const override { return label_; }

  Status show() override;
  Status hide() override;
  Status focus() override;
  Status unminimize() override;
  Status set_position(PhysicalPosition position) override;

  Result<bool> is_visible() override;
  Result<bool> is_minimized() override;
  Result<std::optional<Monitor>> primary_monitor() override;
  Result<PhysicalSize> inner_size() override;

 private:
  template <typename F>
  Status setter(F change);

  GtkApp& app_;
  std::string label_;
};

// UI thread only: the operations on a native window, shared by the handle above and by
// the pages' own window operations.
struct NativeWindow;
void native_show(NativeWindow& window);
void native_hide(NativeWindow& window);
void native_focus(NativeWindow& window);
void native_unminimize(NativeWindow& window);
void native_set_position(NativeWindow& window, PhysicalPosition position);
bool native_is_visible(NativeWindow& window);
bool native_is_minimized(NativeWindow& window);
std::optional<Monitor> native_primary_monitor(NativeWindow& window);
PhysicalSize native_inner_size(NativeWindow& window);
void native_start_dragging(NativeWindow& window);

}  // namespace shell::gtk
