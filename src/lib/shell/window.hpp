#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "shell/result.hpp"

namespace shell {

struct PhysicalPosition {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};

struct PhysicalSize {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

struct Monitor {
  std::string name;
  PhysicalPosition position;  // full rectangle, physical pixels
  PhysicalSize size;
  PhysicalPosition work_position;
  PhysicalSize work_size;
  double scale_factor = 1.0;
};

// Attributes of a new window; everything not set keeps the default of an ordinary
// desktop window (visible, decorated, resizable, in the taskbar, with a shadow).
struct WindowAttributes {
  std::string label;
  std::string route = "/";
  std::optional<std::string> title;  // none: the framework's default title
  double width = 800;                // logical pixels, inner size
  double height = 600;
  bool visible = true;
  bool resizable = true;
  bool decorations = true;
  bool transparent = false;  // window and page background
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool fullscreen = false;
  bool skip_taskbar = false;
  bool shadow = true;
  bool focused = true;
  bool native_file_drop = true;  // false: dropped files reach the page as drag and drop
  // While the screen capture keeps a copy of the screen (ScreenCapture::freeze), the window
  // shows it under its page, at the place on the desktop it was taken from: a transparent
  // page over it shows the screen as it was, with or without a compositing manager.
  bool shows_screen_copy = false;
  // Once the window has been hidden this long (0: never), its page gives back the buffers
  // its frames are drawn into: the next show draws the page anew, a little later than a show
  // that finds them kept. With `shows_screen_copy`, the screen capture then also gives back
  // what it keeps for the next picture (ScreenCapture::release_kept).
  uint32_t frees_frames_after_hidden_ms = 0;
};

// A window known by its label. Every call looks the native window up again, so a
// handle of a window that was closed answers an error instead of touching freed state.
// All methods may be called from any thread: setters are posted to the UI loop and do
// not wait (on the UI thread they take effect at once); queries wait for the answer.
class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;

  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status focus() = 0;
  virtual Status unminimize() = 0;
  virtual Status set_position(PhysicalPosition position) = 0;

  virtual Result<bool> is_visible() = 0;
  virtual Result<bool> is_minimized() = 0;
  virtual Result<std::optional<Monitor>> primary_monitor() = 0;
  // The size of the window's content area now, physical pixels (also while it is hidden).
  virtual Result<PhysicalSize> inner_size() = 0;
};

}  // namespace shell
