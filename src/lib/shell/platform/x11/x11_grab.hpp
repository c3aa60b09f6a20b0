#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "shell/image/png_encoder.hpp"
#include "shell/result.hpp"
#include "shell/screen_capture.hpp"

namespace shell {

// A pixmap on the X server, with its depth (its pixels in the root window's channels).
struct ServerPixmap {
  unsigned long pixmap = 0;
  int depth = 0;
};

// Reads screen pixels from the X server over a connection of its own ($DISPLAY, opened
// on first use and again after a failed open), through one shared-memory segment that is
// kept and reused (plain GetImage where MIT-SHM is missing or refused). Not thread-safe:
// the owner serialises every call.
class X11ScreenGrabber {
 public:
  // `use_shared_memory` false: always plain GetImage (the fallback path, for tests).
  explicit X11ScreenGrabber(bool use_shared_memory = true);
  ~X11ScreenGrabber();
  X11ScreenGrabber(const X11ScreenGrabber&) = delete;
  X11ScreenGrabber& operator=(const X11ScreenGrabber&) = delete;

  // The monitor that contains the desktop point (the primary one among mirrored
  // monitors), from XRandR; without XRandR monitors, the root window when it contains
  // the point.
  std::optional<Screen> monitor_at(int32_t x, int32_t y);

  // The root window's rectangle now.
  std::optional<Screen> root_bounds();

  // The pixels of a rectangle that lies inside the root window. The view stays valid
  // until the next grab.
  Result<PixelView> grab(const Screen& area);

  // The pixels of a rectangle of a pixmap of this server (pixmap coordinates), as grab.
  Result<PixelView> grab_pixmap(const ServerPixmap& pixmap, const Screen& area);

  // A new pixmap holding what the screen shows now in `area` (inside the root window): a
  // copy made by the X server, no pixel comes to this process. 32 bits deep, each pixel
  // opaque, where the server has XRender; else of the root window's depth.
  // The caller frees it with free_pixmap; it lives on the server until then (or until this
  // connection closes), for any connection to use.
  Result<ServerPixmap> copy_to_pixmap(const Screen& area);
  void free_pixmap(unsigned long pixmap);

  // True once a picture came through the shared segment.
  bool uses_shared_memory() const;

  // Gives back the shared segment (a picture's size of memory, shared with the X server) and
  // the last picture, whose view is then no longer valid. The next grab makes a new segment.
  void release_kept();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace shell
