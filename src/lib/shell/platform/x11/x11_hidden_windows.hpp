#pragma once

#include <chrono>
#include <cstddef>
#include <memory>

namespace shell {

// Tells when windows that are being hidden are off the screen: the X server no longer
// shows them and whatever draws the area they covered has drawn it anew (a compositing
// manager, or without one the X server and the windows under them). Watches the X server
// over a connection of its own: the window's top-level (its frame when a window manager
// put it in one) for its unmap, then the root window's damage over the area it covered.
// Not thread-safe: one thread (the UI thread) makes every call.
class HiddenWindowWatch {
 public:
  // `limit`: how long after its hide a window may take at most; a window that is never
  // drawn over in full (part of it lay under another window) is given up then.
  explicit HiddenWindowWatch(std::chrono::milliseconds limit);
  ~HiddenWindowWatch();
  HiddenWindowWatch(const HiddenWindowWatch&) = delete;
  HiddenWindowWatch& operator=(const HiddenWindowWatch&) = delete;

  // Just before the X window `window` is hidden: watched from now on when it is on
  // screen; nothing happens for one that is not.
  void will_hide(unsigned long window);

  // Returns once every watched window is off the screen or its time is up.
  void wait();

  // Takes what the X server reported without waiting (for a main loop that watches
  // `connection`), so reports do not gather while nobody waits.
  void drain();
  // The connection's file descriptor, -1 before the first watched window.
  int connection() const;

  // Windows still watched (for tests).
  std::size_t watched() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace shell
