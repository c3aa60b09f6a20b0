// Watches several areas of the screen at once, for benchmarks that time when each of many
// pictures reaches the screen while it fades in. Reads one request a line on standard input:
//   tiles TIMEOUT_MS BACKGROUND N  X Y W H RRGGBB  (N times)
// Each area shows, when its picture is fully in, the colour RRGGBB; before, the BACKGROUND
// colour; while it fades in, a mix of the two. Every 2 ms it grabs the rectangle around all the
// areas from the root window (shared memory) and, for each area, estimates per sampled pixel
// (every 2nd pixel of every 2nd row) how far the mix has gone (0 background, 1 picture; a pixel
// far off the line between the two counts as neither). An area has *appeared* at the first grab
// where half its samples are at least 0.2 of the way, and is *in* where half are at least 0.9.
// Answers "seen A1 I1 A2 I2 ..." (CLOCK_MONOTONIC ns of those grabs, -1 when not seen before
// the timeout), once every area is in or the time is up. Exits at the end of its input.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/platform/x11/x11_grab.hpp"

namespace {

constexpr double kAppeared = 0.2;
constexpr double kIn = 0.9;
// How far (per channel, on average) a pixel may lie off the background-to-picture line.
constexpr double kOffLine = 28;

int64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

struct Rgb {
  double r, g, b;
};

Rgb rgb_of(unsigned colour) {
  return {static_cast<double>(colour >> 16 & 0xFF), static_cast<double>(colour >> 8 & 0xFF),
          static_cast<double>(colour & 0xFF)};
}

struct Area {
  int x, y;
  unsigned width, height;
  Rgb colour;
  int64_t appeared = -1;
  int64_t in = -1;
};

// Where the pixel lies between background and picture; negative when it is off the line.
double mix_of(const uint8_t* pixel, const shell::PixelLayout& layout, Rgb bg, Rgb fg) {
  const Rgb p{static_cast<double>(pixel[layout.red]), static_cast<double>(pixel[layout.green]),
              static_cast<double>(pixel[layout.blue])};
  const Rgb d{fg.r - bg.r, fg.g - bg.g, fg.b - bg.b};
  const double length2 = d.r * d.r + d.g * d.g + d.b * d.b;
  const double t = ((p.r - bg.r) * d.r + (p.g - bg.g) * d.g + (p.b - bg.b) * d.b) / length2;
  const Rgb off{p.r - (bg.r + t * d.r), p.g - (bg.g + t * d.g), p.b - (bg.b + t * d.b)};
  const double miss2 = off.r * off.r + off.g * off.g + off.b * off.b;
  return miss2 > 3 * kOffLine * kOffLine ? -1 : t;
}

void look(const shell::PixelView& view, int left, int top, Rgb bg, Area& area, int64_t at) {
  std::size_t samples = 0, appeared = 0, in = 0;
  for (unsigned y = 0; y < area.height; y += 2) {
    const uint8_t* row = view.pixels + static_cast<std::size_t>(area.y - top + y) * view.stride;
    for (unsigned x = 0; x < area.width; x += 2) {
      const double mix = mix_of(row + static_cast<std::size_t>(area.x - left + x) * 4, view.layout,
                                bg, area.colour);
      ++samples;
      if (mix >= kAppeared) ++appeared;
      if (mix >= kIn) ++in;
    }
  }
  if (area.appeared < 0 && appeared * 2 >= samples) area.appeared = at;
  if (area.in < 0 && in * 2 >= samples) area.in = at;
}

}  // namespace

int main() {
  shell::X11ScreenGrabber grabber;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream request(line);
    std::string word;
    unsigned timeout_ms = 0, background = 0;
    std::size_t count = 0;
    request >> word >> timeout_ms >> std::hex >> background >> std::dec >> count;
    std::vector<Area> areas;
    for (std::size_t i = 0; i < count && request; ++i) {
      Area area{};
      unsigned colour = 0;
      request >> area.x >> area.y >> area.width >> area.height >> std::hex >> colour >> std::dec;
      area.colour = rgb_of(colour);
      if (request && area.width > 0 && area.height > 0) areas.push_back(area);
    }
    if (word != "tiles" || areas.size() != count || count == 0) {
      std::printf("bad request\n");
      std::fflush(stdout);
      continue;
    }
    int left = areas[0].x, top = areas[0].y, right = left, bottom = top;
    for (const Area& a : areas) {
      left = std::min(left, a.x);
      top = std::min(top, a.y);
      right = std::max(right, a.x + static_cast<int>(a.width));
      bottom = std::max(bottom, a.y + static_cast<int>(a.height));
    }
    const shell::Screen box{left, top, static_cast<uint32_t>(right - left),
                            static_cast<uint32_t>(bottom - top)};
    const Rgb bg = rgb_of(background);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
      const int64_t at = monotonic_ns();
      auto view = grabber.grab(box);
      if (!view) break;
      bool all_in = true;
      for (Area& area : areas) {
        look(view.value(), left, top, bg, area, at);
        all_in = all_in && area.in >= 0;
      }
      if (all_in) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::string answer = "seen";
    for (const Area& area : areas) {
      answer += " " + std::to_string(area.appeared) + " " + std::to_string(area.in);
    }
    std::printf("%s\n", answer.c_str());
    std::fflush(stdout);
  }
  return 0;
}
