#pragma once

// The native windows by label. UI thread only. Internal to the shell's platform back end.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace shell::gtk {

struct NativeWindow;

class WindowRegistry {
 public:
  NativeWindow* find(std::string_view label);
  std::vector<NativeWindow*> all();
  // Takes the record under its label (the caller made sure the label is free).
  NativeWindow* add(std::unique_ptr<NativeWindow> window);
  // Frees the record when it is the one registered under its label.
  void remove(NativeWindow* window);
  bool empty() const { return windows_.empty(); }

 private:
  std::map<std::string, std::unique_ptr<NativeWindow>, std::less<>> windows_;
};

}  // namespace shell::gtk
