/*
 * Captures screen pixels from an X server through a private Impl that owns one display connection,
 * opened lazily by open(), which also checks for RandR 1.5 monitors, MIT-SHM and XRender. grab()
 * fetches an area of the root window or of a given pixmap. It first tries a reused shared-memory
 * segment and falls back to plain XGetImage when the shared image or segment cannot be made.
 * view_of() then exposes the pixels as a PixelView, pointing either straight into the XImage or
 * into a converted RGBA buffer. The image, segment and buffer are kept between calls, so a view
 * lasts until the next grab or release_kept(). copy_to_pixmap() has the server copy the screen
 * into a pixmap without sending pixels here.
 */
#include "shell/platform/x11/x11_grab.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/platform/x11/x11_error_trap.hpp"

namespace shell {
namespace {

// Byte offset of an 8-bit channel inside a 32-bit pixel as stored in the image, or -1
// when the mask is not one whole byte.
int channel_byte(unsigned long mask, int byte_order) {
  // Tries each of the four byte positions. For example, mask 0xFF0000 matches byte 2, which is
  // byte 2 of an LSBFirst pixel but byte 1 of an MSBFirst one, because MSBFirst stores the most
  // significant byte first.
  for (int byte = 0; byte < 4; ++byte) {
    if (mask == 0xFFul << (8 * byte)) return byte_order == LSBFirst ? byte : 3 - byte;
  }
  return -1;
}

// Scales a channel of any width to 0..255 with rounding. For a 5-bit mask 0xF800, shift is 11 and
// top is 31, so a field value of 16 gives (16*255+15)/31 = 132. A zero mask returns early, before
// __builtin_ctzl, whose result is undefined for zero.
uint8_t scale_channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  const int shift = __builtin_ctzl(mask);
  const unsigned long top = mask >> shift;
  const unsigned long value = (pixel & mask) >> shift;
  return static_cast<uint8_t>((value * 255 + top / 2) / top);
}

// Half-open test with the right and bottom edges summed in 64 bits so x + width cannot overflow. A
// rect at x 1920 with width 1920 contains 3839 but not 3840.
bool contains(const Screen& rect, int32_t x, int32_t y) {
  return x >= rect.x && y >= rect.y && int64_t{x} < int64_t{rect.x} + rect.width &&
         int64_t{y} < int64_t{rect.y} + rect.height;
}

}  // namespace

struct X11ScreenGrabber::Impl {
  // Copied from the constructor before the first open(); false keeps shared_memory off for the
  // grabber's whole life.
  bool allow_shared_memory = true;
  Display* display = nullptr;
  bool randr_monitors = false;
  bool render = false;
  bool shared_memory = false;
  XShmSegmentInfo segment{};
  bool segment_attached = false;
  // Byte size of the attached segment, 0 when none is attached; ensure_segment reuses the segment
  // whenever this is large enough.
  std::size_t segment_size = 0;
  XImage* image = nullptr;
  // True when image->data points into the segment, so release_image must stop XDestroyImage from
  // freeing it.
  bool image_in_segment = false;
  // RGBA copy for pixel formats that cannot be viewed in place; it must outlive the returned view,
  // so it is kept and reused.
  std::vector<uint8_t> converted;

  // Releases the image before detaching the segment, because a shared image's data lies in that
  // segment.
  ~Impl() {
    if (!display) return;
    x11::ErrorTrap trap;
    release_image();
    detach_segment();
    XCloseDisplay(display);
  }

  // Idempotent. A failed open leaves display null, so the next call tries again. RandR needs 1.5
  // for XRRGetMonitors: 1.4 gives false, while 1.5 or 2.0 gives true. XRender counts only when
  // both formats used by copy_to_pixmap exist.
  bool open() {
    if (display) return true;
    display = x11::open_trapped_display();
    if (!display) return false;
    x11::ErrorTrap trap;
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    randr_monitors = XRRQueryExtension(display, &event_base, &error_base) &&
                     XRRQueryVersion(display, &major, &minor) &&
                     (major > 1 || (major == 1 && minor >= 5));
    shared_memory = allow_shared_memory && XShmQueryExtension(display);
    render = XRenderQueryExtension(display, &event_base, &error_base) &&
             XRenderFindStandardFormat(display, PictStandardARGB32) &&
             XRenderFindVisualFormat(display, DefaultVisual(display, DefaultScreen(display)));
    return true;
  }

  Window root() const { return DefaultRootWindow(display); }

  void release_image() {
    if (!image) return;
    if (image_in_segment) image->data = nullptr;  // the segment is not the image's to free
    XDestroyImage(image);
    image = nullptr;
  }

  void detach_segment() {
    if (!segment_attached) return;
    XShmDetach(display, &segment);
    // Waits until the server has really detached before this process unmaps its side.
    XSync(display, False);
    shmdt(segment.shmaddr);
    segment_attached = false;
    segment_size = 0;
  }

  // A segment of at least `size` bytes, attached on both sides. False when the server
  // cannot use it (a remote server, for one).
  bool ensure_segment(std::size_t size) {
    if (segment_attached && segment_size >= size) return true;
    detach_segment();
    // A private segment readable and writable by this user only; a failure leaves nothing
    // attached.
    segment.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (segment.shmid < 0) return false;
    segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    // shmat reports failure as (void*)-1, not null.
    if (segment.shmaddr == reinterpret_cast<char*>(-1)) {
      shmctl(segment.shmid, IPC_RMID, nullptr);
      return false;
    }
    segment.readOnly = False;
    x11::ErrorTrap trap;
    const Status attached = XShmAttach(display, &segment);
    // The sync makes an attach error reach the trap before it is checked below.
    XSync(display, False);
    // Marked for removal now: the kernel frees it once both sides have detached, even
    // if this process dies.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (!attached || trap.error_code()) {
      // The segment is already marked for removal, so detaching this side frees it.
      shmdt(segment.shmaddr);
      return false;
    }
    segment_attached = true;
    segment_size = size;
    return true;
  }

  // Empty when shared memory cannot be used at all (then plain GetImage takes over).
  std::optional<Result<XImage*>> grab_shared(Drawable source, int depth, const Screen& area) {
    const int screen = DefaultScreen(display);
    // With null data this only works out the layout (bytes_per_line and pad); the data pointer is
    // set once a segment exists.
    XImage* shared = XShmCreateImage(display, DefaultVisual(display, screen), depth, ZPixmap,
                                     nullptr, &segment, area.width, area.height);
    if (!shared) return std::nullopt;
    const std::size_t needed = std::size_t(shared->bytes_per_line) * area.height;
    // Sized for the whole root window on first use, so that later pictures reuse it.
    std::size_t wanted = needed;
    // Only when a new segment must be made is it sized for the whole root. Otherwise the current
    // one already holds `needed`.
    if (!segment_attached || segment_size < needed) {
      unsigned root_width = 0;
      unsigned root_height = 0;
      if (auto bounds = root_bounds()) {
        root_width = bounds->width;
        root_height = bounds->height;
      }
      const std::size_t pad = std::max(shared->bitmap_pad, 8);
      // Line length rounded up to the pad in bits, then turned into bytes. For a 1920-wide root at
      // 32 bpp with a 32-bit pad, that is 7680 bytes, and times 1080 rows gives 8294400.
      const std::size_t root_line =
          (std::size_t{root_width} * shared->bits_per_pixel + pad - 1) / pad * pad / 8;
      wanted = std::max(needed, root_line * root_height);
    }
    // Failure turns shared memory off for this grabber, so later grabs go straight to XGetImage.
    if (!ensure_segment(wanted)) {
      // No data was allocated for this image, so XDestroyImage must not free any.
      shared->data = nullptr;
      XDestroyImage(shared);
      shared_memory = false;
      return std::nullopt;
    }
    shared->data = segment.shmaddr;
    x11::ErrorTrap trap;
    const Status got = XShmGetImage(display, source, shared, area.x, area.y, AllPlanes);
    // A failed read returns an error, not nullopt, so grab() does not retry with XGetImage this
    // time. The segment stays attached for the next call.
    if (!got || trap.error_code()) {
      shared->data = nullptr;
      XDestroyImage(shared);
      return Result<XImage*>(make_error("XShmGetImage failed"));
    }
    return Result<XImage*>(shared);
  }

  // XGetImage allocates the image data itself, and XDestroyImage frees it later in release_image.
  Result<XImage*> grab_plain(Drawable source, const Screen& area) {
    x11::ErrorTrap trap;
    XImage* plain =
        XGetImage(display, source, area.x, area.y, area.width, area.height, AllPlanes, ZPixmap);
    if (!plain || trap.error_code()) {
      if (plain) XDestroyImage(plain);
      return make_error("XGetImage failed");
    }
    return plain;
  }

  PixelView view_of(XImage* source) {
    const auto width = static_cast<uint32_t>(source->width);
    const auto height = static_cast<uint32_t>(source->height);
    // Fast path: at 32 bpp, with each channel one whole byte, the view points into the image rows
    // with their own stride, and nothing is copied.
    if (source->bits_per_pixel == 32) {
      const int red = channel_byte(source->red_mask, source->byte_order);
      const int green = channel_byte(source->green_mask, source->byte_order);
      const int blue = channel_byte(source->blue_mask, source->byte_order);
      if (red >= 0 && green >= 0 && blue >= 0) {
        return PixelView{reinterpret_cast<const uint8_t*>(source->data), width, height,
                         static_cast<std::size_t>(source->bytes_per_line),
                         PixelLayout{static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                                     static_cast<uint8_t>(blue), -1}};
      }
    }
    // Any other TrueColor format: pixel by pixel.
    converted.resize(std::size_t{width} * height * 4);
    // Slow path, for example a 16-bit 5-6-5 visual: each pixel is read with XGetPixel into tightly
    // packed RGBA with opaque alpha.
    uint8_t* out = converted.data();
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x, out += 4) {
        const unsigned long pixel = XGetPixel(source, static_cast<int>(x), static_cast<int>(y));
        out[0] = scale_channel(pixel, source->red_mask);
        out[1] = scale_channel(pixel, source->green_mask);
        out[2] = scale_channel(pixel, source->blue_mask);
        out[3] = 255;
      }
    }
    return PixelView{converted.data(), width, height, std::size_t{width} * 4, kRgbaLayout};
  }

  // Opens the connection if needed; the origin is always 0,0. Returns nothing on a failed open or
  // an X error.
  std::optional<Screen> root_bounds() {
    if (!open()) return std::nullopt;
    x11::ErrorTrap trap;
    Window root_window = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    if (!XGetGeometry(display, root(), &root_window, &x, &y, &width, &height, &border, &depth) ||
        trap.error_code()) {
      return std::nullopt;
    }
    return Screen{0, 0, width, height};
  }

  std::optional<Screen> monitor_at(int32_t x, int32_t y) {
    if (!open()) return std::nullopt;
    if (randr_monitors) {
      x11::ErrorTrap trap;
      int count = 0;
      // True asks for active monitors only.
      XRRMonitorInfo* monitors = XRRGetMonitors(display, root(), True, &count);
      std::optional<Screen> found;
      bool found_primary = false;
      for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& monitor = monitors[i];
        if (monitor.width <= 0 || monitor.height <= 0) continue;
        const Screen rect{monitor.x, monitor.y, static_cast<uint32_t>(monitor.width),
                          static_cast<uint32_t>(monitor.height)};
        // Once a primary monitor holding the point is found, later ones are skipped. Otherwise the
        // first holding monitor is kept until a primary one replaces it. With two mirrored
        // monitors at 0,0 where only the second is primary, the second wins.
        if (!contains(rect, x, y) || found_primary) continue;
        if (!found || monitor.primary) {
          found = rect;
          found_primary = monitor.primary;
        }
      }
      if (monitors) XRRFreeMonitors(monitors);
      // When RandR listed monitors without error, the result is final even if no monitor holds the
      // point; the root fallback runs only when RandR is absent, lists none or errs.
      if (count > 0 && !trap.error_code()) return found;
    }
    auto bounds = root_bounds();
    if (bounds && contains(*bounds, x, y)) return bounds;
    return std::nullopt;
  }

  // `depth` 0: the root window's.
  Result<PixelView> grab(Drawable source, int depth, const Screen& area) {
    if (!open()) return make_error("cannot open the X display");
    if (area.width == 0 || area.height == 0) return make_error("empty area");
    if (!source) source = root();
    if (!depth) depth = DefaultDepth(display, DefaultScreen(display));
    // The previous picture is dropped first, which ends the validity of any earlier view.
    release_image();
    std::optional<Result<XImage*>> grabbed;
    if (shared_memory) grabbed = grab_shared(source, depth, area);
    // Three outcomes: shared success; no shared attempt or shared unusable, which falls back to
    // XGetImage; or a shared read error, which is returned as is.
    if (grabbed && grabbed->ok()) {
      image_in_segment = true;
    } else if (!grabbed) {
      grabbed = grab_plain(source, area);
      image_in_segment = false;
    }
    // `grabbed` always holds a value here, since the empty case was filled by grab_plain.
    if (!grabbed->ok()) return grabbed->error();
    image = grabbed->value();
    if (!image->red_mask && !image->green_mask && !image->blue_mask) {
      // A pixmap has no visual to give the image its channels: it holds the root's (a
      // 32-bit copy keeps them where they are and adds an opaque alpha on top).
      const Visual* visual = DefaultVisual(display, DefaultScreen(display));
      image->red_mask = visual->red_mask;
      image->green_mask = visual->green_mask;
      image->blue_mask = visual->blue_mask;
    }
    return view_of(image);
  }

  Result<ServerPixmap> copy_to_pixmap(const Screen& area) {
    if (!open()) return make_error("cannot open the X display");
    if (area.width == 0 || area.height == 0) return make_error("empty area");
    x11::ErrorTrap trap;
    const int screen = DefaultScreen(display);
    // 32 bits with XRender, matching the ARGB32 picture below; otherwise the root's depth, so
    // XCopyArea can copy between drawables of equal depth.
    const int depth = render ? 32 : DefaultDepth(display, screen);
    Pixmap pixmap = XCreatePixmap(display, root(), area.width, area.height, depth);
    // Either way, what the screen shows: the root window with every window over it.
    if (render) {
      // Made 32 bits deep (the root's pixels have no alpha, so each comes out opaque): such a
      // copy can be the background of a window with an alpha channel.
      XRenderPictureAttributes attributes{};
      // IncludeInferiors makes the copy take in the windows drawn over the root, not just the
      // root's own background.
      attributes.subwindow_mode = IncludeInferiors;
      Picture from = XRenderCreatePicture(
          display, root(), XRenderFindVisualFormat(display, DefaultVisual(display, screen)),
          CPSubwindowMode, &attributes);
      Picture to = XRenderCreatePicture(
          display, pixmap, XRenderFindStandardFormat(display, PictStandardARGB32), 0, nullptr);
      // PictOpSrc replaces the destination pixels instead of blending into the new pixmap's
      // undefined contents.
      XRenderComposite(display, PictOpSrc, from, None, to, area.x, area.y, 0, 0, 0, 0, area.width,
                       area.height);
      XRenderFreePicture(display, to);
      XRenderFreePicture(display, from);
    } else {
      XGCValues values{};
      values.subwindow_mode = IncludeInferiors;
      // No GraphicsExpose or NoExpose events are wanted from this copy.
      values.graphics_exposures = False;
      GC gc = XCreateGC(display, pixmap, GCSubwindowMode | GCGraphicsExposures, &values);
      XCopyArea(display, root(), pixmap, gc, area.x, area.y, area.width, area.height, 0, 0);
      XFreeGC(display, gc);
    }
    // Sync so that any error from the requests above reaches the trap before it is checked.
    XSync(display, False);
    if (trap.error_code()) {
      XFreePixmap(display, pixmap);
      XSync(display, False);
      return make_error("copying the screen failed (X error " + std::to_string(trap.error_code()) +
                        ")");
    }
    // The depth travels with the pixmap so grab_pixmap can build an image of the same depth.
    return ServerPixmap{static_cast<unsigned long>(pixmap), depth};
  }

  void free_pixmap(unsigned long pixmap) {
    // A call before any connection, or with pixmap 0, does nothing.
    if (!display || !pixmap) return;
    x11::ErrorTrap trap;
    XFreePixmap(display, pixmap);
    // Gone on the server before the caller goes on: another connection may look for it.
    XSync(display, False);
  }
};

// No connection is opened here; the first call that needs one opens it.
X11ScreenGrabber::X11ScreenGrabber(bool use_shared_memory) : impl_(std::make_unique<Impl>()) {
  impl_->allow_shared_memory = use_shared_memory;
}
X11ScreenGrabber::~X11ScreenGrabber() = default;

std::optional<Screen> X11ScreenGrabber::monitor_at(int32_t x, int32_t y) {
  return impl_->monitor_at(x, y);
}
std::optional<Screen> X11ScreenGrabber::root_bounds() {
  return impl_->root_bounds();
}
Result<PixelView> X11ScreenGrabber::grab(const Screen& area) {
  // Source 0 and depth 0 select the root window and its default depth.
  return impl_->grab(0, 0, area);
}
Result<PixelView> X11ScreenGrabber::grab_pixmap(const ServerPixmap& pixmap, const Screen& area) {
  // Rejected here because Impl::grab would read a source of 0 as the root window.
  if (!pixmap.pixmap) return make_error("no pixmap");
  return impl_->grab(pixmap.pixmap, pixmap.depth, area);
}
Result<ServerPixmap> X11ScreenGrabber::copy_to_pixmap(const Screen& area) {
  return impl_->copy_to_pixmap(area);
}
void X11ScreenGrabber::free_pixmap(unsigned long pixmap) {
  impl_->free_pixmap(pixmap);
}
bool X11ScreenGrabber::uses_shared_memory() const {
  // True while a segment is attached, even if the last shared read failed, and false again after
  // release_kept.
  return impl_->segment_attached && impl_->shared_memory;
}

void X11ScreenGrabber::release_kept() {
  if (!impl_->display) return;
  x11::ErrorTrap trap;
  impl_->release_image();
  impl_->detach_segment();
  // Swapping with an empty vector frees the buffer's capacity, which clear() would keep. The next
  // grab makes a new root-sized segment.
  std::vector<uint8_t>().swap(impl_->converted);
}

}  // namespace shell
