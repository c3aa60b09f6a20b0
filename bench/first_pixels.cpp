// Start-up as the screen shows it: starts a program on the X server in $DISPLAY and
// watches the screen's pixels (shared-memory grabs, every few milliseconds) until
//   shown:   a window's worth of pixels differs from the screen before the start;
//   content: inside that area, a few dozen sampled pixels differ from its most common colour
//            (text or pictures over the window's plain background).
// Prints "shown <ms> content <ms>" (a time is -1 when not seen before the timeout), then
// stops the program's process group, which it made for it, and only that.
//
// Usage: first_pixels [--timeout S] [--shown-only] -- program [args...]

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unordered_map>
#include <vector>

#include "shell/platform/x11/x11_grab.hpp"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kWindowPixels = 100 * 100;
constexpr std::size_t kContentPixels = 20;

uint32_t pixel_at(const shell::PixelView& view, uint32_t x, uint32_t y) {
  uint32_t value;
  std::memcpy(&value, view.pixels + y * view.stride + x * 4, 4);
  return value & 0xFFFFFF;
}

}  // namespace

int main(int argc, char** argv) {
  double timeout_s = 30;
  bool shown_only = false;
  int first = 1;
  for (; first < argc; ++first) {
    if (!std::strcmp(argv[first], "--timeout") && first + 1 < argc) {
      timeout_s = std::atof(argv[++first]);
    } else if (!std::strcmp(argv[first], "--shown-only")) {
      shown_only = true;
    } else if (!std::strcmp(argv[first], "--")) {
      ++first;
      break;
    }
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: first_pixels [--timeout S] [--shown-only] -- program [args]\n");
    return 2;
  }
  shell::X11ScreenGrabber grabber;
  auto screen = grabber.monitor_at(0, 0);
  if (!screen) {
    std::fprintf(stderr, "first_pixels: no X screen\n");
    return 1;
  }
  const shell::Screen whole{0, 0, screen->width, screen->height};
  auto before_view = grabber.grab(whole);
  if (!before_view) return 1;
  // Every 2nd pixel of every 2nd row is enough to see a window and its text.
  constexpr uint32_t kStep = 2;
  std::vector<uint32_t> before;
  for (uint32_t y = 0; y < whole.height; y += kStep) {
    for (uint32_t x = 0; x < whole.width; x += kStep)
      before.push_back(pixel_at(before_view.value(), x, y));
  }

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t child = 0;
  const auto started = Clock::now();
  if (posix_spawnp(&child, argv[first], nullptr, &attributes, argv + first, environ) != 0) {
    std::fprintf(stderr, "first_pixels: cannot start %s\n", argv[first]);
    return 1;
  }
  auto elapsed_ms = [&] {
    return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
  };
  double shown_ms = -1;
  double content_ms = -1;
  std::unordered_map<uint32_t, std::size_t> counts;
  while (elapsed_ms() < timeout_s * 1000) {
    auto view = grabber.grab(whole);
    if (!view) break;
    const double at = elapsed_ms();
    std::size_t changed = 0;
    counts.clear();
    std::size_t i = 0;
    for (uint32_t y = 0; y < whole.height; y += kStep) {
      for (uint32_t x = 0; x < whole.width; x += kStep, ++i) {
        const uint32_t now = pixel_at(view.value(), x, y);
        if (now != before[i]) {
          ++changed;
          ++counts[now];
        }
      }
    }
    if (shown_ms < 0 && changed >= kWindowPixels) shown_ms = at;
    if (shown_ms >= 0) {
      std::size_t most = 0;
      for (const auto& [colour, count] : counts) most = std::max(most, count);
      if (changed - most >= kContentPixels) {
        content_ms = at;
        break;
      }
      if (shown_only) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::printf("shown %.1f content %.1f\n", shown_ms, content_ms);
  std::fflush(stdout);
  kill(-child, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(-child, SIGKILL);
  waitpid(child, nullptr, 0);
  return 0;
}
