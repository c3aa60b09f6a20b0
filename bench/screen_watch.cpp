// Watches the screen for a colour, for benchmarks that time what reaches the screen. Reads one
// request a line on standard input:
//   watch X Y W H RRGGBB COUNT TIMEOUT_MS
// and grabs that rectangle of the root window (shared memory, every 2 ms) until at least COUNT
// of its sampled pixels (every 2nd pixel of every 2nd row) are within 24 of the colour in each
// channel. Answers "seen NS" with the CLOCK_MONOTONIC time of the grab that showed it, or
// "timeout". Exits at the end of its input.
#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "shell/platform/x11/x11_grab.hpp"

namespace {

// Wide enough for a picture seen through a light tint (a selection drawn over the screen).
constexpr int kTolerance = 24;

int64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

bool near(const uint8_t* pixel, const shell::PixelLayout& layout, uint32_t colour) {
  const int wanted[3] = {static_cast<int>(colour >> 16 & 0xFF),
                         static_cast<int>(colour >> 8 & 0xFF), static_cast<int>(colour & 0xFF)};
  const int got[3] = {pixel[layout.red], pixel[layout.green], pixel[layout.blue]};
  for (int i = 0; i < 3; ++i) {
    if (std::abs(got[i] - wanted[i]) > kTolerance) return false;
  }
  return true;
}

std::size_t count_near(const shell::PixelView& view, uint32_t width, uint32_t height,
                       uint32_t colour) {
  std::size_t found = 0;
  for (uint32_t y = 0; y < height; y += 2) {
    const uint8_t* row = view.pixels + static_cast<std::size_t>(y) * view.stride;
    for (uint32_t x = 0; x < width; x += 2) {
      if (near(row + static_cast<std::size_t>(x) * 4, view.layout, colour)) ++found;
    }
  }
  return found;
}

}  // namespace

int main() {
  shell::X11ScreenGrabber grabber;
  char line[256];
  while (std::fgets(line, sizeof line, stdin)) {
    int x = 0, y = 0;
    unsigned width = 0, height = 0, colour = 0, timeout_ms = 0;
    std::size_t count = 0;
    if (std::sscanf(line, "watch %d %d %u %u %x %zu %u", &x, &y, &width, &height, &colour, &count,
                    &timeout_ms) != 7) {
      std::printf("bad request\n");
      std::fflush(stdout);
      continue;
    }
    const shell::Screen area{x, y, width, height};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string answer = "timeout";
    while (std::chrono::steady_clock::now() < deadline) {
      const int64_t at = monotonic_ns();
      auto view = grabber.grab(area);
      if (!view) break;
      if (count_near(view.value(), width, height, colour) >= count) {
        answer = "seen " + std::to_string(at);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::printf("%s\n", answer.c_str());
    std::fflush(stdout);
  }
  return 0;
}
