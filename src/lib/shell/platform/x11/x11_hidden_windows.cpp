#include "shell/platform/x11/x11_hidden_windows.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <vector>

#include "shell/platform/x11/x11_error_trap.hpp"

namespace shell {
namespace {

using Clock = std::chrono::steady_clock;

struct Watched {
  Window top = 0;         // the window as the root window holds it (its frame, or itself)
  Region left = nullptr;  // the part of its area not drawn again since it went
  bool unmapped = false;
  Clock::time_point deadline;
};

}  // namespace

struct HiddenWindowWatch::Impl {
  std::chrono::milliseconds limit;
  Display* display = nullptr;
  bool damage_available = false;
  int damage_event_base = 0;
  Damage damage = 0;
  std::vector<Watched> watched;

  ~Impl() {
    for (auto& item : watched) XDestroyRegion(item.left);
    if (display) XCloseDisplay(display);
  }

  bool open() {
    if (display) return true;
    display = x11::open_trapped_display();
    if (!display) return false;
    int error_base = 0;
    int major = 1;
    int minor = 1;
    damage_available = XDamageQueryExtension(display, &damage_event_base, &error_base) &&
                       XDamageQueryVersion(display, &major, &minor);
    return true;
  }

  Window root() const { return DefaultRootWindow(display); }

  // The ancestor of `window` that is a child of the root window, 0 when it is gone.
  Window top_level(Window window) {
    for (;;) {
      Window root_window = 0;
      Window parent = 0;
      Window* children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(display, window, &root_window, &parent, &children, &count)) return 0;
      if (children) XFree(children);
      if (!parent || parent == root_window) return window;
      window = parent;
    }
  }

  void will_hide(Window window) {
    if (!open()) return;
    x11::ErrorTrap trap;
    const Window top = top_level(window);
    if (!top || trap.error_code()) return;
    for (const auto& item : watched) {
      if (item.top == top) return;
    }
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, top, &attributes) || attributes.map_state != IsViewable) {
      return;
    }
    // Where it lies on the root window (the screen), border included.
    const int screen = DefaultScreen(display);
    const int left = std::max(0, attributes.x);
    const int top_edge = std::max(0, attributes.y);
    const int right = std::min(DisplayWidth(display, screen),
                               attributes.x + attributes.width + 2 * attributes.border_width);
    const int bottom = std::min(DisplayHeight(display, screen),
                                attributes.y + attributes.height + 2 * attributes.border_width);
    if (right <= left || bottom <= top_edge) return;
    XSelectInput(display, top, StructureNotifyMask);
    if (damage_available && !damage) {
      damage = XDamageCreate(display, root(), XDamageReportRawRectangles);
    }
    // In place on the server before the toolkit's unmap can be: this connection's requests
    // are all handled when the sync returns.
    XSync(display, False);
    if (trap.error_code()) return;
    Region area = XCreateRegion();
    XRectangle rectangle{static_cast<short>(left), static_cast<short>(top_edge),
                         static_cast<unsigned short>(right - left),
                         static_cast<unsigned short>(bottom - top_edge)};
    XUnionRectWithRegion(&rectangle, area, area);
    watched.push_back({top, area, false, Clock::now() + limit});
  }

  void take_events() {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == UnmapNotify || event.type == DestroyNotify) {
        const Window gone =
            event.type == UnmapNotify ? event.xunmap.window : event.xdestroywindow.window;
        for (auto& item : watched) {
          if (item.top != gone) continue;
          item.unmapped = true;
          // Without damage reports the unmap is all there is to wait for.
          if (!damage) XSubtractRegion(item.left, item.left, item.left);
        }
      } else if (damage && event.type == damage_event_base + XDamageNotify) {
        // Drawing after the unmap: the compositing manager's frame without the window, or
        // the X server and the windows under it filling the area in.
        XRectangle drawn = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
        Region region = XCreateRegion();
        XUnionRectWithRegion(&drawn, region, region);
        for (auto& item : watched) {
          if (item.unmapped) XSubtractRegion(item.left, region, item.left);
        }
        XDestroyRegion(region);
      }
    }
  }

  void forget_settled() {
    const auto now = Clock::now();
    x11::ErrorTrap trap;
    auto done = [&](const Watched& item) {
      return (item.unmapped && XEmptyRegion(item.left)) || now >= item.deadline;
    };
    for (auto& item : watched) {
      if (!done(item)) continue;
      XSelectInput(display, item.top, NoEventMask);  // an error if it is gone: trapped
      XDestroyRegion(item.left);
      item.left = nullptr;
    }
    std::erase_if(watched, [](const Watched& item) { return item.left == nullptr; });
    if (watched.empty() && damage) {
      // No report is wanted while nothing is watched: an idle connection gathers nothing.
      XDamageDestroy(display, damage);
      damage = 0;
    }
    XFlush(display);
  }

  void wait() {
    if (!display) return;
    for (;;) {
      {
        x11::ErrorTrap trap;
        take_events();
      }
      forget_settled();
      if (watched.empty()) return;
      auto first = std::min_element(
          watched.begin(), watched.end(),
          [](const Watched& a, const Watched& b) { return a.deadline < b.deadline; });
      // Reports already read from the connection would never wake the poll.
      if (XQLength(display) > 0) continue;
      const auto remaining =
          std::chrono::ceil<std::chrono::milliseconds>(first->deadline - Clock::now()).count();
      pollfd events{ConnectionNumber(display), POLLIN, 0};
      if (remaining > 0) poll(&events, 1, static_cast<int>(remaining));
    }
  }

  void drain() {
    if (!display) return;
    {
      x11::ErrorTrap trap;
      take_events();
    }
    if (!watched.empty()) forget_settled();
  }
};

HiddenWindowWatch::HiddenWindowWatch(std::chrono::milliseconds limit)
    : impl_(std::make_unique<Impl>()) {
  impl_->limit = limit;
}
HiddenWindowWatch::~HiddenWindowWatch() = default;

void HiddenWindowWatch::will_hide(unsigned long window) {
  impl_->will_hide(window);
}
void HiddenWindowWatch::wait() {
  impl_->wait();
}
void HiddenWindowWatch::drain() {
  impl_->drain();
}
int HiddenWindowWatch::connection() const {
  return impl_->display ? ConnectionNumber(impl_->display) : -1;
}
std::size_t HiddenWindowWatch::watched() const {
  return impl_->watched.size();
}

}  // namespace shell
