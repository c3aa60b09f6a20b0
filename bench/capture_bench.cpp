// Screen capture figures on the X server in $DISPLAY (bench/capture_bench.sh runs it in
// Xvfb at 1920x1080 and 3840x2160): grab, PNG encoding, base64, request to PNG bytes,
// each the median of 10, against `scrot` writing the same screen to a PNG file.
//
// Usage: capture_bench [--runs N] [--scene desktop|text] [--variants]
//   --scene text: a screen full of text instead of the desktop with windows and photos
//   --variants:   also the encoder's other settings

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "shell/encoding/base64.hpp"
#include "shell/image/png_encoder.hpp"
#include "shell/platform/x11/x11_capture.hpp"
#include "shell/platform/x11/x11_grab.hpp"

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change to the wall clock during a run cannot skew a figure; the
// result is fractional milliseconds.
double milliseconds_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes the times by value, so sorting leaves the caller's order alone. With an even count it
// averages the two middle values: {4, 1, 3, 2} sorts to 1, 2, 3, 4 and gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Calls step runs times and times each call separately, so whatever the lambda does around the
// measured work is counted too; main keeps runs at 1 or more.
double median_ms(int runs, const std::function<void()>& step) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    step();
    times.push_back(milliseconds_since(start));
  }
  return median(times);
}

// ---- a desktop-like picture on screen ---------------------------------------------
// Wallpaper with photographic grain, three application windows with title bars, text,
// toolbars and a photo, a panel with icons: what a real screenshot holds.

struct Rgb {
  uint8_t r, g, b;
};

// Row-major RGB buffer of width × height. fill clips to the canvas; at does not, so callers of at
// must stay inside it.
class Canvas {
 public:
  Canvas(int width, int height)
      : width_(width), height_(height), rgb_(std::size_t(width) * height) {}
  // The loops start at max(0, …) and stop at the canvas edge, so a rectangle such as the frame
  // border at fx - 1 may overhang without harm.
  void fill(int x, int y, int w, int h, Rgb c) {
    for (int j = std::max(0, y); j < std::min(height_, y + h); ++j) {
      for (int i = std::max(0, x); i < std::min(width_, x + w); ++i) at(i, j) = c;
    }
  }
  Rgb& at(int x, int y) { return rgb_[std::size_t(y) * width_ + x]; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_;
  int height_;
  std::vector<Rgb> rgb_;
};

// Clamps before the cast, so out-of-range sums saturate instead of wrapping; the cast then
// truncates, e.g. 254.7 becomes 254.
uint8_t clamp8(double v) {
  return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
}

// Draws from random in a fixed order (three grain values per wallpaper pixel, then six per photo
// pixel), so the same seed always paints the same picture.
void paint_desktop(Canvas& canvas, std::mt19937& random) {
  const int w = canvas.width();
  const int h = canvas.height();
  std::uniform_int_distribution<int> grain(-6, 6);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double t = double(x) / w;
      const double u = double(y) / h;
      // A smooth ripple between -30 and +30 shared by all three channels: red and green follow it,
      // blue moves against it.
      const double wave = 30 * std::sin(x * 0.004 + y * 0.007) * std::cos(y * 0.003);
      // Red rises from 30 at the top to 120 at the bottom, green from 60 at the left to 130 at the
      // right, blue falls from 200 to 120 downwards, each with ±6 of grain.
      canvas.at(x, y) = {clamp8(30 + 90 * u + wave + grain(random)),
                         clamp8(60 + 70 * t + wave * 0.5 + grain(random)),
                         clamp8(120 + 80 * (1 - u) - wave + grain(random))};
    }
  }
  // Panel with icons.
  const int panel = h / 27;
  // The panel is h / 27 high: 40 px at 1080 rows, 80 px at 2160.
  canvas.fill(0, h - panel, w, panel, {32, 34, 40});
  // At 1080 rows the 14 icons are 26 px squares, 60 px apart, 6 px below the panel's top edge; the
  // last one starts at x = 12 + 13 × 60 = 792.
  for (int i = 0; i < 14; ++i) {
    canvas.fill(12 + i * panel * 3 / 2, h - panel + panel / 6, panel * 2 / 3, panel * 2 / 3,
                {static_cast<uint8_t>(60 + i * 13), static_cast<uint8_t>(200 - i * 9),
                 static_cast<uint8_t>(90 + i * 11)});
  }
  // Windows: editor (left), browser (right), a small dialog.
  struct Frame {
    double x, y, w, h;
    Rgb body;
  };
  // Frames are fractions of the screen and overlap; each is painted over the ones before it, so
  // the dialog lies on top of both windows.
  const Frame frames[] = {{0.03, 0.05, 0.52, 0.82, {250, 250, 250}},
                          {0.45, 0.10, 0.52, 0.78, {255, 255, 255}},
                          {0.30, 0.55, 0.25, 0.25, {236, 236, 236}}};
  for (const auto& f : frames) {
    // At 1920×1080 the editor frame becomes fx 57, fy 54, fw 998, fh 885 (the casts truncate 57.6
    // and 885.6).
    const int fx = int(f.x * w), fy = int(f.y * h), fw = int(f.w * w), fh = int(f.h * h);
    // A one-pixel grey border: a rectangle one pixel larger all round, then the body painted over
    // all but its edge.
    canvas.fill(fx - 1, fy - 1, fw + 2, fh + 2, {120, 120, 120});
    canvas.fill(fx, fy, fw, fh, f.body);
    // The title bar is h / 36 high and the toolbar below it h / 30, i.e. 30 and 36 px at 1080
    // rows.
    canvas.fill(fx, fy, fw, h / 36, {222, 224, 228});           // title bar
    canvas.fill(fx, fy + h / 36, fw, h / 30, {244, 245, 247});  // toolbar
    // A sidebar one sixth of the frame's width, filling the height left under the two bars.
    canvas.fill(fx, fy + h / 36 + h / 30, fw / 6, fh - h / 36 - h / 30, {238, 240, 243});
  }
  // A photo in the browser window.
  const int px = int(0.62 * w), py = int(0.20 * h), pw = int(0.30 * w), ph = int(0.30 * h);
  // The photo spans 0.62 to 0.92 of the width and 0.20 to 0.50 of the height, so at() stays inside
  // the canvas; its grain is doubled to ±12.
  for (int y = py; y < py + ph; ++y) {
    for (int x = px; x < px + pw; ++x) {
      const double v =
          50 * std::sin(x * 0.02) * std::cos(y * 0.017) + 30 * std::sin((x + y) * 0.005);
      canvas.at(x, y) = {clamp8(140 + v + grain(random) * 2),
                         clamp8(110 + v * 0.7 + grain(random) * 2),
                         clamp8(80 - v * 0.4 + grain(random) * 2)};
    }
  }
}

// Scales each 8-bit channel to the width of its visual mask with rounding and shifts it into
// place. An 8-bit mask keeps the value: (v × 255 + 127) / 255 = v. A 5-bit mask 0xF800 maps 255 to
// 31 << 11.
unsigned long to_pixel(const Visual* visual, Rgb c) {
  auto place = [](unsigned long mask, uint8_t value) {
    const int shift = __builtin_ctzl(mask);
    return ((value * (mask >> shift) + 127) / 255) << shift;
  };
  return place(visual->red_mask, c.r) | place(visual->green_mask, c.g) |
         place(visual->blue_mask, c.b);
}

// pick in draw_text draws indices into these 22 words.
const char* const kWords[] = {"capture", "return", "const",    "screen", "struct", "width",
                              "the",     "height", "if",       "for",    "while",  "auto",
                              "value",   "result", "page",     "window", "pixel",  "void",
                              "int",     "static", "template", "shell"};

// Text drawn by the X server with its own fonts, so glyphs are real glyphs.
void draw_text(Display* display, Pixmap pixmap, int width, int height, bool everywhere,
               std::mt19937& random) {
  GC gc = XCreateGC(display, pixmap, 0, nullptr);
  // Screens over 1500 rows high (2160 in the 4K run) get the larger font; when neither font loads,
  // text is drawn with the GC's default font, spaced 16 px apart with an 8 px advance.
  XFontStruct* font = XLoadQueryFont(display, height > 1500 ? "10x20" : "9x15");
  if (!font) font = XLoadQueryFont(display, "fixed");
  if (font) XSetFont(display, gc, font->fid);
  // Baselines sit one font height plus 4 px apart.
  const int line = font ? font->ascent + font->descent + 4 : 16;
  const Visual* visual = DefaultVisual(display, DefaultScreen(display));
  const Rgb inks[] = {{30, 30, 30}, {0, 90, 170}, {160, 40, 100}, {20, 120, 60}, {110, 110, 110}};
  struct Column {
    double x, y, w, h;
  };
  const Column windows[] = {
      {0.12, 0.12, 0.42, 0.74}, {0.54, 0.53, 0.42, 0.34}, {0.32, 0.62, 0.22, 0.16}};
  // The text scene's single column covers the screen with a 1% margin left and right.
  const Column page[] = {{0.01, 0.0, 0.98, 0.98}};
  // The same draw also chooses the indent (% 4) and the ink (% 5), so one generator sequence fixes
  // the words, their places and their colours.
  std::uniform_int_distribution<int> pick(0, std::size(kWords) - 1);
  for (const auto& c :
       everywhere ? std::span<const Column>(page) : std::span<const Column>(windows)) {
    const int x0 = int(c.x * width), y0 = int(c.y * height);
    // The first baseline is one line below the column's top, so the first row's ascent stays
    // inside it.
    for (int y = y0 + line; y < y0 + int(c.h * height); y += line) {
      // Each row starts at an indent of 0, 16, 32 or 48 px.
      int x = x0 + (pick(random) % 4) * 16;
      // A row ends once less than 120 px remain before the column's right edge.
      while (x < x0 + int(c.w * width) - 120) {
        const char* word = kWords[pick(random)];
        XSetForeground(display, gc, to_pixel(visual, inks[pick(random) % std::size(inks)]));
        XDrawString(display, pixmap, gc, x, y, word, static_cast<int>(std::strlen(word)));
        // Advances by the word plus one space at the font's widest glyph width.
        x += (static_cast<int>(std::strlen(word)) + 1) * (font ? font->max_bounds.width : 8);
      }
    }
  }
  // The glyphs are already in the pixmap, so the font can go once drawing is done.
  if (font) XFreeFont(display, font);
  XFreeGC(display, gc);
}

// Puts the desktop (or a page of text) on screen as the background of a window over the
// whole screen. Returns the connection that keeps it there.
Display* show_desktop(bool text_scene) {
  // A null name opens the display named by $DISPLAY.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return nullptr;
  const int screen = DefaultScreen(display);
  const int width = DisplayWidth(display, screen);
  const int height = DisplayHeight(display, screen);
  Visual* visual = DefaultVisual(display, screen);
  const int depth = DefaultDepth(display, screen);
  const Window root = RootWindow(display, screen);

  // A fixed seed makes every run, and both screen sizes, show the same scene.
  std::mt19937 random(20240611);
  Canvas canvas(width, height);
  if (text_scene) {
    canvas.fill(0, 0, width, height, {255, 255, 255});
  } else {
    paint_desktop(canvas, random);
  }
  // The image is created without data and given a buffer of bytes_per_line × height; XDestroyImage
  // frees that buffer later.
  XImage* image = XCreateImage(display, visual, depth, ZPixmap, 0, nullptr, width, height, 32, 0);
  image->data = static_cast<char*>(std::malloc(std::size_t(image->bytes_per_line) * height));
  for (int y = 0; y < height; ++y) {
    // Pixel-by-pixel conversion through the visual's masks; slow, but it is set-up and not timed.
    for (int x = 0; x < width; ++x) XPutPixel(image, x, y, to_pixel(visual, canvas.at(x, y)));
  }
  Pixmap pixmap = XCreatePixmap(display, root, width, height, depth);
  GC gc = XCreateGC(display, pixmap, 0, nullptr);
  // Uploads the picture into a server-side pixmap; the text is then drawn by the server on top of
  // it.
  XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, width, height);
  XFreeGC(display, gc);
  XDestroyImage(image);
  draw_text(display, pixmap, width, height, text_scene, random);

  XSetWindowAttributes attributes{};
  // Override-redirect keeps a window manager from moving or decorating the window, and the
  // background pixmap lets the server repaint it without a client drawing.
  attributes.override_redirect = True;
  attributes.background_pixmap = pixmap;
  Window window = XCreateWindow(display, root, 0, 0, width, height, 0, depth, InputOutput, visual,
                                CWOverrideRedirect | CWBackPixmap, &attributes);
  // The window now holds the pixmap as its background, so this handle is no longer needed.
  XFreePixmap(display, pixmap);
  XMapRaised(display, window);
  // Waits until the server has mapped the window, so the first grab already sees the scene.
  XSync(display, False);
  return display;
}

// ---- scrot ----------------------------------------------------------------------------

struct ScrotFigures {
  double median_ms = 0;
  long file_bytes = 0;
};

// Removes the file before each run so each scrot writes it anew; each time covers the whole
// process from spawn to exit. A failed spawn or a non-zero exit in any run yields nullopt, which
// main reports as not available.
std::optional<ScrotFigures> time_scrot(int runs, const std::string& path) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    std::remove(path.c_str());
    std::vector<char*> argv = {const_cast<char*>("scrot"), const_cast<char*>("-o"),
                               const_cast<char*>(path.c_str()), nullptr};
    const auto start = Clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, "scrot", nullptr, nullptr, argv.data(), environ) != 0) {
      return std::nullopt;
    }
    int status = 0;
    waitpid(child, &status, 0);
    times.push_back(milliseconds_since(start));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  }
  struct stat info {};
  // The size is that of the file written by the last run.
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return ScrotFigures{median(times), static_cast<long>(info.st_size)};
}

// ---- request to capture-result in the page ---------------------------------------------
// Runs the page-side measurement (bench/capture_page_event.py, named by
// LUMACREST_PAGE_EVENT_SCRIPT) on this display against the real app: the bubble asks for
// the whole screen and the main page notes when `capture-result` arrives. Its lines are
// passed on; the last one is the median in ms.
std::optional<double> measure_request_to_page_event(int runs, const shell::Screen& screen) {
  const char* script = std::getenv("LUMACREST_PAGE_EVENT_SCRIPT");
  // An unset or empty variable means no page measurement.
  if (!script || !*script) return std::nullopt;
  // The script path goes inside single quotes for the shell; the script's stderr is discarded.
  const std::string command = std::string("python3 '") + script + "' --runs " +
                              std::to_string(runs) + " --width " + std::to_string(screen.width) +
                              " --height " + std::to_string(screen.height) + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string last;
  char line[512];
  // Prints each line only once the next one has arrived, so every line but the last is passed on
  // and the last is kept to be parsed.
  while (std::fgets(line, sizeof line, pipe)) {
    if (!last.empty()) std::printf("%s", last.c_str());
    last = line;
  }
  // A non-zero exit status or no output at all yields nullopt.
  if (pclose(pipe) != 0 || last.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(last.c_str(), &end);
  // strtod must consume at least one character, otherwise the last line is not a number.
  if (end == last.c_str()) return std::nullopt;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 10;
  bool variants = false;
  bool text_scene = false;
  for (int i = 1; i < argc; ++i) {
    // A non-numeric or non-positive count gives 1 run.
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    if (std::strcmp(argv[i], "--scene") == 0 && i + 1 < argc)
      text_scene = !std::strcmp(argv[++i], "text");
    if (std::strcmp(argv[i], "--variants") == 0) variants = true;
  }
  // The scene must be up before capture starts, and desktop stays open until the end because the
  // window lives only as long as this connection.
  Display* desktop = show_desktop(text_scene);
  if (!desktop) {
    std::fprintf(stderr, "capture_bench: no X display (run it through bench/capture_bench.sh)\n");
    return 1;
  }
  auto capture = shell::make_x11_screen_capture();
  auto screen = capture->screen_at_point(0, 0);
  if (!screen) {
    std::fprintf(stderr, "capture_bench: no primary screen\n");
    return 1;
  }
  const shell::Screen whole{screen->x, screen->y, screen->width, screen->height};
  std::printf("screen %ux%u (%s), %d runs each, medians\n", whole.width, whole.height,
              text_scene ? "text" : "desktop", runs);

  // Grab and encode apart, with the objects the capture uses inside.
  shell::X11ScreenGrabber grabber;
  shell::PngEncoder encoder;
  shell::PixelView view;
  // An untimed first grab, so set-up costs fall outside the median.
  if (auto first = grabber.grab(whole)) view = first.value();  // warm: segment, page faults
  const double grab_ms = median_ms(runs, [&] {
    if (auto grabbed = grabber.grab(whole)) view = grabbed.value();
  });
  shell::PngBytes png;
  (void)encoder.encode(view);
  const double encode_ms = median_ms(runs, [&] {
    // png keeps the last encoding; base64 and the size ratio use it.
    if (auto encoded = encoder.encode(view)) png = std::move(encoded.value());
  });
  if (variants) {
    const struct {
      const char* name;
      shell::PngOptions options;
    } settings[] = {{"level 2, 1 thread", {2, false, 1}},
                    {"level 2, sub filter", {2, false, 0, shell::PngFilter::Sub}},
                    {"level 1", {1, false, 0}},
                    {"level 1, sub filter", {1, false, 0, shell::PngFilter::Sub}},
                    {"level 1 rle", {1, true, 0}},
                    {"level 3", {3, false, 0}},
                    {"level 6", {6, false, 0}}};
    for (const auto& setting : settings) {
      shell::PngEncoder other(setting.options);
      std::size_t size = 0;
      const double ms = median_ms(runs, [&] {
        // size is that of the last run's output.
        if (auto encoded = other.encode(view)) size = encoded.value().size();
      });
      std::printf("  png encode, %-22s %8.2f ms  (%zu bytes)\n", setting.name, ms, size);
    }
  }
  std::string url;
  const double base64_ms = median_ms(runs, [&] {
    // Resetting the prefix on every run stops url from growing from run to run.
    url = "data:image/png;base64,";
    shell::base64_append_standard(url, png);
  });

  // The whole request as the capture command's blocking work does it.
  (void)capture->capture_screen(whole);
  shell::PngBytes request_png;
  // Each run also looks up the screen, as a request would; a run that returns early is still
  // timed.
  const double request_ms = median_ms(runs, [&] {
    auto primary = capture->screen_at_point(0, 0);
    if (!primary) return;
    if (auto bytes = capture->capture_screen(*primary)) request_png = std::move(bytes.value());
  });
  // The same request with the base64 data URL built on top.
  const double request_url_ms = median_ms(runs, [&] {
    auto primary = capture->screen_at_point(0, 0);
    if (!primary) return;
    auto bytes = capture->capture_screen(*primary);
    if (!bytes) return;
    url = "data:image/png;base64,";
    shell::base64_append_standard(url, bytes.value());
  });

  std::printf("shared memory grab      %s\n", grabber.uses_shared_memory() ? "yes" : "no");
  std::printf("grab                    %8.2f ms\n", grab_ms);
  // Pixel bytes at 4 per pixel over the encode time: 1920 × 1080 × 4 = 8,294,400 bytes in 20 ms
  // gives 414.72 MB/s.
  std::printf("png encode              %8.2f ms  (%zu bytes, %.0f MB/s of pixels)\n", encode_ms,
              png.size(), whole.width * 4.0 * whole.height / encode_ms / 1000.0);
  // Rate over the PNG bytes consumed: 2,000,000 bytes in 1 ms gives 2.00 GB/s.
  std::printf("base64                  %8.2f ms  (%zu chars, %.2f GB/s)\n", base64_ms, url.size(),
              png.size() / base64_ms / 1e6);
  std::printf("request to png bytes    %8.2f ms\n", request_ms);
  std::printf("request to data url     %8.2f ms\n", request_url_ms);

  // The process id in the name keeps simultaneous runs from sharing a file.
  const std::string scrot_file =
      std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
      "/lumacrest_bench_scrot_" + std::to_string(getpid()) + ".png";
  auto scrot = time_scrot(runs, scrot_file);
  std::remove(scrot_file.c_str());
  if (scrot) {
    std::printf("scrot (whole process)   %8.2f ms  (%ld bytes)\n", scrot->median_ms,
                scrot->file_bytes);
  } else {
    std::printf("scrot                   not available\n");
  }
  const auto page_event_ms = measure_request_to_page_event(runs, whole);
  if (page_event_ms) {
    std::printf("request to capture-result in page %8.2f ms\n", *page_event_ms);
  } else {
    std::printf("request to capture-result in page  not measured yet\n");
  }

  std::printf(
      "-- ratios (goals: request-to-png <= 0.25 and size <= 1.5 at 4K; page event <= 0.3 of scrot "
      "at 4K, <= 0.4 at 1080p)\n");
  if (scrot) {
    std::printf("request-to-png / scrot time     %.3f\n", request_ms / scrot->median_ms);
    // The size ratio uses the PNG from the last timed request.
    std::printf("png size / scrot file size      %.3f\n",
                double(request_png.size()) / double(scrot->file_bytes));
    if (page_event_ms) {
      std::printf("request-to-page-event / scrot   %.3f\n", *page_event_ms / scrot->median_ms);
    } else {
      std::printf("request-to-page-event / scrot   n/a\n");
    }
  } else {
    std::printf("n/a (scrot missing)\n");
  }
  // Closing the connection takes the scene window off the screen.
  XCloseDisplay(desktop);
  return 0;
}
