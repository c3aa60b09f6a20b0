#include "shell/platform/x11/x11_error_trap.hpp"

// Xlibint.h (for the per-connection error hook) defines min/max macros: keep it in this
// file alone.
#include <X11/Xlibint.h>
#include <X11/Xproto.h>

namespace shell::x11 {
namespace {

thread_local ErrorTrap* current_trap = nullptr;

int on_protocol_error(Display*, xError* error, XExtCodes*, int* result) {
  if (current_trap) current_trap->record(error->errorCode);
  *result = 0;
  return 1;  // handled: the process-wide handler never sees it
}

}  // namespace

bool route_errors_to_traps(Display* display) {
  XExtCodes* codes = XAddExtension(display);
  if (!codes) return false;
  XESetError(display, codes->extension, on_protocol_error);
  return true;
}

Display* open_trapped_display() {
  Display* display = XOpenDisplay(nullptr);
  if (display && !route_errors_to_traps(display)) {
    XCloseDisplay(display);
    display = nullptr;
  }
  return display;
}

ErrorTrap::ErrorTrap() : outer_(current_trap) {
  current_trap = this;
}

ErrorTrap::~ErrorTrap() {
  current_trap = outer_;
}

}  // namespace shell::x11
