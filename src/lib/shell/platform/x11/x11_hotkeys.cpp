#include "shell/platform/x11/x11_hotkeys.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "shell/platform/x11/x11_error_trap.hpp"
#include "shell/platform/x11/x11_hotkey_grammar.hpp"
#include "shell/runtime/callback_guard.hpp"
#include "shell/unique_handle.hpp"

// Xlib's macro of that name would hide the shell's result type.
#undef Status

namespace shell {
namespace {

using DisplayPtr = UniquePointer<Display, XCloseDisplay>;
using ModifierMapPtr = UniquePointer<XModifierKeymap, XFreeModifiermap>;

constexpr char kServiceStopped[] = "the system-wide shortcut service has stopped";

std::string in_quotes(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// Hands every press and release to the handler, in order, on a thread of its own. The
// handler may wait for the UI thread (opening the overlay queries windows there) while
// the UI thread waits for the watcher (a shortcut change); with the handler off the
// watcher thread neither can block the other.
class EventRelay {
 public:
  EventRelay(AppHandle& app, ShortcutHandler handler)
      : app_(app), handler_(std::move(handler)), thread_([this] { run(); }) {
    pthread_setname_np(thread_.native_handle(), "hotkey-events");
  }
  ~EventRelay() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  EventRelay(const EventRelay&) = delete;
  EventRelay& operator=(const EventRelay&) = delete;

  void report(std::string combination, ShortcutState state) {
    {
      std::lock_guard lock(mutex_);
      queue_.emplace_back(std::move(combination), state);
    }
    wake_.notify_one();
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      auto [combination, state] = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      // A handler that throws loses that one event; the relay goes on with the next.
      if (handler_) {
        run_guarded("the shortcut handler", [&] { handler_(app_, combination, state); });
      }
      lock.lock();
    }
  }

  AppHandle& app_;
  ShortcutHandler handler_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<std::string, ShortcutState>> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

class X11HotkeyService final : public HotkeyService {
 public:
  X11HotkeyService(AppHandle& app, ShortcutHandler handler);
  ~X11HotkeyService() override;
  X11HotkeyService(const X11HotkeyService&) = delete;
  X11HotkeyService& operator=(const X11HotkeyService&) = delete;

  Status register_shortcut(std::string_view combination) override {
    return on_watcher([this, text = std::string(combination)] { return grab(text); });
  }
  Status unregister_shortcut(std::string_view combination) override {
    return on_watcher([this, text = std::string(combination)] { return ungrab(text); });
  }

 private:
  struct Grab {
    std::string text;
    KeyCode keycode = 0;
    unsigned modifiers = 0;
  };
  struct Target {
    KeyCode keycode = 0;
    unsigned modifiers = 0;
  };
  struct Job {
    std::function<Status()> work;
    std::promise<Status> answer;
  };

  Status on_watcher(std::function<Status()> work);
  void wake_watcher();
  void watch();
  void watch_events();
  bool run_jobs();
  void stop_jobs();
  void handle_event(XEvent& event);
  void on_key_press(const XKeyEvent& key);
  void on_key_release(const XKeyEvent& key);
  bool is_auto_repeat(const XKeyEvent& release);

  Status grab(const std::string& text);
  Status ungrab(const std::string& text);
  Result<Target> resolve(const std::string& text);
  void read_modifier_masks();
  std::vector<unsigned> lock_variants() const;
  ::Window root() const { return DefaultRootWindow(display_.get()); }

  std::string display_name_;
  DisplayPtr display_;
  UniqueFd wake_read_;
  UniqueFd wake_write_;
  EventRelay relay_;

  std::mutex jobs_mutex_;
  std::deque<Job> jobs_;
  bool stopping_ = false;

  // Used on the watcher thread only.
  unsigned alt_mask_ = Mod1Mask;
  unsigned num_lock_mask_ = 0;
  std::vector<Grab> grabs_;
  std::optional<Grab> held_;
  // The server sends held keys as presses only: every release is a real one.
  bool repeats_detectable_ = false;

  std::thread watcher_;  // started last, joined first
};

X11HotkeyService::X11HotkeyService(AppHandle& app, ShortcutHandler handler)
    : relay_(app, std::move(handler)) {
  if (const char* name = std::getenv("DISPLAY")) display_name_ = name;
  display_.reset(XOpenDisplay(nullptr));
  if (!display_) return;
  // Holding a combination then sends presses without releases in between, which the
  // watcher folds into one press.
  Bool detectable = False;
  XkbSetDetectableAutoRepeat(display_.get(), True, &detectable);
  repeats_detectable_ = detectable == True;
  x11::route_errors_to_traps(display_.get());
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    display_.reset();
    return;
  }
  wake_read_ = UniqueFd(fds[0]);
  wake_write_ = UniqueFd(fds[1]);
  watcher_ = std::thread([this] { watch(); });
  pthread_setname_np(watcher_.native_handle(), "hotkey-watcher");
}

X11HotkeyService::~X11HotkeyService() {
  if (!watcher_.joinable()) return;
  {
    std::lock_guard lock(jobs_mutex_);
    stopping_ = true;
  }
  wake_watcher();
  watcher_.join();
  // Closing the connection releases its grabs.
}

Status X11HotkeyService::on_watcher(std::function<Status()> work) {
  if (!display_) {
    return make_error("no X display for system-wide shortcuts (cannot open " +
                      in_quotes(display_name_) + ")");
  }
  if (std::this_thread::get_id() == watcher_.get_id()) return work();
  Job job{std::move(work), {}};
  auto answer = job.answer.get_future();
  {
    std::lock_guard lock(jobs_mutex_);
    if (stopping_) return make_error(kServiceStopped);
    jobs_.push_back(std::move(job));
  }
  wake_watcher();
  return answer.get();
}

void X11HotkeyService::wake_watcher() {
  const char byte = 1;
  // A full pipe already holds a wake-up.
  [[maybe_unused]] auto written = ::write(wake_write_.get(), &byte, 1);
}

// Runs the queued jobs; false once the service is stopping.
bool X11HotkeyService::run_jobs() {
  std::deque<Job> batch;
  {
    std::lock_guard lock(jobs_mutex_);
    if (stopping_) return false;
    batch.swap(jobs_);
  }
  for (auto& job : batch) {
    Status answer = make_error("the system-wide shortcut service failed");
    run_guarded("a shortcut change", [&] { answer = job.work(); });
    job.answer.set_value(std::move(answer));
  }
  return true;
}

// From now on every call is answered at once: the queued ones and any later one.
void X11HotkeyService::stop_jobs() {
  std::deque<Job> left;
  {
    std::lock_guard lock(jobs_mutex_);
    stopping_ = true;
    left.swap(jobs_);
  }
  for (auto& job : left) job.answer.set_value(make_error(kServiceStopped));
}

void X11HotkeyService::watch() {
  // Whatever ends the watcher (a stop, a failed poll, an exception), the service is
  // stopped from then on, so no caller waits for a thread that is gone.
  run_guarded("the shortcut watcher", [this] { watch_events(); });
  stop_jobs();
}

void X11HotkeyService::watch_events() {
  Display* display = display_.get();
  const int x_fd = ConnectionNumber(display);
  while (run_jobs()) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      handle_event(event);
    }
    pollfd fds[2] = {{x_fd, POLLIN, 0}, {wake_read_.get(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
    if (fds[1].revents & POLLIN) {
      char drain[64];
      while (::read(wake_read_.get(), drain, sizeof drain) > 0) {
      }
    }
  }
}

void X11HotkeyService::handle_event(XEvent& event) {
  switch (event.type) {
    case KeyPress:
      on_key_press(event.xkey);
      break;
    case KeyRelease:
      on_key_release(event.xkey);
      break;
    case MappingNotify:
      XRefreshKeyboardMapping(&event.xmapping);
      break;
    default:
      break;
  }
}

void X11HotkeyService::on_key_press(const XKeyEvent& key) {
  const unsigned modifiers =
      key.state & (ShiftMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask) &
      ~(LockMask | num_lock_mask_);
  auto grab = std::find_if(grabs_.begin(), grabs_.end(), [&](const Grab& candidate) {
    return candidate.keycode == key.keycode && candidate.modifiers == modifiers;
  });
  if (grab == grabs_.end()) return;
  // Held down: the key repeats, and each repeat is another press of the same key.
  if (held_ && held_->keycode == key.keycode) return;
  held_ = *grab;
  relay_.report(grab->text, ShortcutState::Pressed);
}

void X11HotkeyService::on_key_release(const XKeyEvent& key) {
  // The key decides, not the modifiers: they may have been let go first.
  if (!held_ || held_->keycode != key.keycode) return;
  if (is_auto_repeat(key)) return;
  relay_.report(held_->text, ShortcutState::Released);
  held_.reset();
}

// Where the server cannot make auto-repeat detectable, a repeat is a release followed at
// once by a press of the same key with the same time stamp. Where it can, that pair is two
// real taps handled by the server together, and both count.
bool X11HotkeyService::is_auto_repeat(const XKeyEvent& release) {
  if (repeats_detectable_) return false;
  Display* display = display_.get();
  if (XEventsQueued(display, QueuedAfterReading) == 0) return false;
  XEvent next;
  XPeekEvent(display, &next);
  return next.type == KeyPress && next.xkey.keycode == release.keycode &&
         next.xkey.time == release.time;
}

void X11HotkeyService::read_modifier_masks() {
  Display* display = display_.get();
  ModifierMapPtr map(XGetModifierMapping(display));
  alt_mask_ = Mod1Mask;
  num_lock_mask_ = 0;
  if (!map) return;
  bool alt_found = false;
  // Shift, Lock and Control (indices 0-2) are fixed; Alt and Num Lock sit on Mod1-Mod5.
  for (int index = 3; index < 8; ++index) {
    for (int slot = 0; slot < map->max_keypermod; ++slot) {
      const KeyCode code = map->modifiermap[index * map->max_keypermod + slot];
      if (code == 0) continue;
      const KeySym symbol = XkbKeycodeToKeysym(display, code, 0, 0);
      const unsigned mask = 1u << index;
      if (symbol == XK_Num_Lock) num_lock_mask_ = mask;
      if (!alt_found && (symbol == XK_Alt_L || symbol == XK_Alt_R)) {
        alt_mask_ = mask;
        alt_found = true;
      }
    }
  }
}

std::vector<unsigned> X11HotkeyService::lock_variants() const {
  std::vector<unsigned> variants = {0, LockMask};
  if (num_lock_mask_ != 0 && num_lock_mask_ != alt_mask_) {
    variants.push_back(num_lock_mask_);
    variants.push_back(num_lock_mask_ | LockMask);
  }
  return variants;
}

Result<X11HotkeyService::Target> X11HotkeyService::resolve(const std::string& text) {
  auto parsed = x11::parse_hotkey(text);
  if (!parsed) return parsed.error();
  const auto& combination = parsed.value();
  Display* display = display_.get();
  KeySym lower = 0;
  KeySym upper = 0;
  XConvertCase(combination.keysym, &lower, &upper);
  KeyCode code = XKeysymToKeycode(display, lower);
  if (code == 0) code = XKeysymToKeycode(display, upper);
  if (code == 0) {
    return make_error("the key " + combination.key + " of " + in_quotes(text) +
                      " is not on this keyboard");
  }
  Target target;
  target.keycode = code;
  if (combination.modifiers & x11::kHotkeyCtrl) target.modifiers |= ControlMask;
  if (combination.modifiers & x11::kHotkeyShift) target.modifiers |= ShiftMask;
  if (combination.modifiers & x11::kHotkeyAlt) target.modifiers |= alt_mask_;
  return target;
}

Status X11HotkeyService::grab(const std::string& text) {
  read_modifier_masks();
  auto resolved = resolve(text);
  if (!resolved) return resolved.error();
  const Target target = resolved.value();
  for (const auto& existing : grabs_) {
    if (existing.keycode == target.keycode && existing.modifiers == target.modifiers) {
      std::string message = in_quotes(text) + " is already registered";
      if (existing.text != text) message += " as " + in_quotes(existing.text);
      return make_error(message);
    }
  }

  Display* display = display_.get();
  const auto variants = lock_variants();
  int failure = Success;
  {
    x11::ErrorTrap trap;
    for (unsigned locks : variants) {
      XGrabKey(display, target.keycode, target.modifiers | locks, root(), False, GrabModeAsync,
               GrabModeAsync);
    }
    XSync(display, False);
    failure = trap.error_code();
  }
  if (failure != Success) {
    // Undo the variants that did succeed; releasing one we never got is harmless.
    x11::ErrorTrap cleanup;
    for (unsigned locks : variants) {
      XUngrabKey(display, target.keycode, target.modifiers | locks, root());
    }
    XSync(display, False);
    if (failure == BadAccess)
      return make_error(in_quotes(text) + " is already taken by another program");
    char description[256] = {};
    XGetErrorText(display, failure, description, sizeof description);
    return make_error("the X server refused to grab " + in_quotes(text) + ": " + description);
  }
  grabs_.push_back(Grab{text, target.keycode, target.modifiers});
  return success();
}

Status X11HotkeyService::ungrab(const std::string& text) {
  auto resolved = resolve(text);
  if (!resolved) return resolved.error();
  const Target target = resolved.value();
  auto found = std::find_if(grabs_.begin(), grabs_.end(), [&](const Grab& existing) {
    return existing.keycode == target.keycode && existing.modifiers == target.modifiers;
  });
  if (found == grabs_.end()) return make_error(in_quotes(text) + " is not registered");

  Display* display = display_.get();
  int failure = Success;
  {
    x11::ErrorTrap trap;
    for (unsigned locks : lock_variants()) {
      XUngrabKey(display, target.keycode, target.modifiers | locks, root());
    }
    XSync(display, False);
    failure = trap.error_code();
  }
  if (failure != Success) {
    char description[256] = {};
    XGetErrorText(display, failure, description, sizeof description);
    return make_error("the X server refused to release " + in_quotes(text) + ": " + description);
  }
  if (held_ && held_->keycode == found->keycode && held_->modifiers == found->modifiers) {
    held_.reset();
  }
  grabs_.erase(found);
  return success();
}

}  // namespace

std::unique_ptr<HotkeyService> make_x11_hotkey_service(AppHandle& app, ShortcutHandler handler) {
  return std::make_unique<X11HotkeyService>(app, std::move(handler));
}

}  // namespace shell
