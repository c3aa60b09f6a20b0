#pragma once

#include <X11/Xlib.h>

namespace shell::x11 {

// Sends every protocol error of `display` to the innermost ErrorTrap of the thread that
// reads it, instead of Xlib's process-wide handler (whose default ends the process and
// which GTK owns in the application). Per connection: nothing process-wide changes.
// Call once, right after opening the connection.
bool route_errors_to_traps(Display* display);

// A connection of its own to $DISPLAY with its errors routed to traps; nullptr when either
// fails.
Display* open_trapped_display();

// Collects the errors that arrive while it lives on this thread (errors of requests
// without a reply arrive at the next round trip: sync before reading the code).
class ErrorTrap {
 public:
  ErrorTrap();
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // The first error code seen, 0 for none.
  int error_code() const { return error_code_; }
  void record(int code) {
    if (!error_code_) error_code_ = code;
  }

 private:
  int error_code_ = 0;
  ErrorTrap* outer_;
};

}  // namespace shell::x11
