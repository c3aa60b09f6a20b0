/*
 * Owns each native window record in a map keyed by its label, which can be searched with a
 * string_view without building a string; add returns the raw pointer the caller keeps using, and
 * remove frees a record only by identity.
 */
#include "shell/platform/gtk/gtk_window_registry.hpp"

#include "shell/platform/gtk/gtk_app.hpp"

namespace shell::gtk {

NativeWindow* WindowRegistry::find(std::string_view label) {
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second.get();
}

std::vector<NativeWindow*> WindowRegistry::all() {
  std::vector<NativeWindow*> all;
  for (auto& [label, window] : windows_) all.push_back(window.get());
  return all;
}

NativeWindow* WindowRegistry::add(std::unique_ptr<NativeWindow> window) {
  NativeWindow* raw = window.get();
  windows_.emplace(raw->attributes.label, std::move(window));
  return raw;
}

void WindowRegistry::remove(NativeWindow* window) {
  auto found = windows_.find(window->attributes.label);
  // The pointer check keeps a stale record from erasing a newer window that now holds the same
  // label.
  if (found != windows_.end() && found->second.get() == window) windows_.erase(found);
}

}  // namespace shell::gtk
