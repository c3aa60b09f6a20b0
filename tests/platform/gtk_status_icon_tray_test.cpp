// The X11 system-tray fallback of the notification-area icon, against a minimal XEmbed
// tray (a "system tray manager" on a connection of the test's own): the icon docks, and
// clicks and the menu are driven with XTEST as a user would.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shell/platform/platform_tray.hpp"
#include "support/fake_shell.hpp"

// After the shell's headers: Xlib's Status macro would hide the shell's type.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Status

namespace {

using namespace std::chrono_literals;
using Kind = shell::TrayIconEvent::Kind;

constexpr int kTraySize = 48;
constexpr long kRequestDock = 0;

// Owns the tray selection of screen 0 and docks every icon that asks, at (0, 0) of its
// own window in the top-left corner of the screen.
class TrayManager {
 public:
  TrayManager() {
    display_ = XOpenDisplay(nullptr);
    if (!display_) return;
    const ::Window root = DefaultRootWindow(display_);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display_, 0);
    window_ =
        XCreateWindow(display_, root, 0, 0, kTraySize, kTraySize, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display_, window_);
    selection_ = XInternAtom(display_, "_NET_SYSTEM_TRAY_S0", False);
    opcode_ = XInternAtom(display_, "_NET_SYSTEM_TRAY_OPCODE", False);
    xembed_ = XInternAtom(display_, "_XEMBED", False);
    XSetSelectionOwner(display_, selection_, window_, CurrentTime);

    XClientMessageEvent manager{};
    manager.type = ClientMessage;
    manager.window = root;
    manager.message_type = XInternAtom(display_, "MANAGER", False);
    manager.format = 32;
    manager.data.l[0] = CurrentTime;
    manager.data.l[1] = static_cast<long>(selection_);
    manager.data.l[2] = static_cast<long>(window_);
    XSendEvent(display_, root, False, StructureNotifyMask, reinterpret_cast<XEvent*>(&manager));
    XSync(display_, False);
  }
  ~TrayManager() {
    if (display_) XCloseDisplay(display_);
  }
  bool ok() const { return display_ && XGetSelectionOwner(display_, selection_) == window_; }

  // Handles what arrived; true once an icon is docked and shown.
  bool pump() {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == ClientMessage && event.xclient.message_type == opcode_ &&
          event.xclient.data.l[1] == kRequestDock) {
        dock(static_cast<::Window>(event.xclient.data.l[2]));
      }
    }
    if (!icon_) return false;
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display_, icon_, &attributes) && attributes.map_state == IsViewable;
  }

 private:
  void dock(::Window icon) {
    icon_ = icon;
    XReparentWindow(display_, icon, window_, 0, 0);
    XResizeWindow(display_, icon, kTraySize, kTraySize);
    XMapWindow(display_, icon);
    XClientMessageEvent embedded{};
    embedded.type = ClientMessage;
    embedded.window = icon;
    embedded.message_type = xembed_;
    embedded.format = 32;
    embedded.data.l[0] = CurrentTime;
    embedded.data.l[1] = 0;  // XEMBED_EMBEDDED_NOTIFY
    embedded.data.l[3] = static_cast<long>(window_);
    XSendEvent(display_, icon, False, NoEventMask, reinterpret_cast<XEvent*>(&embedded));
    XSync(display_, False);
  }

  Display* display_ = nullptr;
  ::Window window_ = 0;
  ::Window icon_ = 0;
  Atom selection_ = 0;
  Atom opcode_ = 0;
  Atom xembed_ = 0;
};

struct IconEvent {
  Kind kind;
  shell::MouseButton button;
  shell::ButtonState state;
  bool operator==(const IconEvent&) const = default;
};

class StatusIconTray : public ::testing::Test {
 protected:
  void SetUp() override {
    // No session bus: the icon must take the X11 tray.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    saved_bus_ = bus ? std::optional<std::string>(bus) : std::nullopt;
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lumacrest-test-bus", 1);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs an X server";
    xtest_ = XOpenDisplay(nullptr);
    ASSERT_NE(xtest_, nullptr);
  }
  void TearDown() override {
    if (xtest_) XCloseDisplay(xtest_);
    if (saved_bus_) {
      setenv("DBUS_SESSION_BUS_ADDRESS", saved_bus_->c_str(), 1);
    } else {
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
  }

  // Runs the GTK loop (and the tray) until `done` or 5 s passed.
  bool run_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
      while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
      if (done()) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  // Runs the GTK loop for a while, for effects that may or may not come.
  void settle() {
    const auto until = std::chrono::steady_clock::now() + 300ms;
    run_until([&] { return std::chrono::steady_clock::now() >= until; });
  }

  void click(unsigned button) {
    XTestFakeMotionEvent(xtest_, 0, kTraySize / 2, kTraySize / 2, CurrentTime);
    XTestFakeButtonEvent(xtest_, button, True, CurrentTime);
    XTestFakeButtonEvent(xtest_, button, False, CurrentTime);
    XSync(xtest_, False);
  }
  void tap_key(KeySym symbol) {
    const KeyCode code = XKeysymToKeycode(xtest_, symbol);
    XTestFakeKeyEvent(xtest_, code, True, CurrentTime);
    XTestFakeKeyEvent(xtest_, code, False, CurrentTime);
    XSync(xtest_, False);
  }

  std::optional<std::string> saved_bus_;
  Display* xtest_ = nullptr;
  fake::FakeShell shell_;
  std::vector<IconEvent> icon_events_;
  std::vector<std::string> chosen_;
};

TEST_F(StatusIconTray, DocksInTheX11TrayAndReportsClicksAndTheMenu) {
  TrayManager tray;
  ASSERT_TRUE(tray.ok());

  shell::TraySpec spec;
  spec.id = "main-tray";
  spec.tooltip = "LumaCrest";
  spec.menu = {{"open", "Abrir LumaCrest", true},
               {"capture", "Tomar captura", true},
               {"quit", "Salir", true}};
  spec.menu_on_left_click = false;
  auto built = shell::build_platform_tray(
      shell_, spec,
      [this](shell::AppHandle&, const shell::TrayMenuEvent& event) { chosen_.push_back(event.id); },
      [this](shell::AppHandle&, const shell::TrayIconEvent& event) {
        EXPECT_EQ(event.tray_id, "main-tray");
        icon_events_.push_back({event.kind, event.button, event.state});
      });
  ASSERT_TRUE(built.ok()) << built.error_text();
  ASSERT_TRUE(run_until([&] { return tray.pump(); })) << "the icon never docked";

  // A left click is reported and opens no menu.
  click(1);
  ASSERT_TRUE(run_until([&] { return icon_events_.size() >= 2; }));
  EXPECT_EQ(icon_events_, (std::vector<IconEvent>{
                              {Kind::Click, shell::MouseButton::Left, shell::ButtonState::Pressed},
                              {Kind::Click, shell::MouseButton::Left, shell::ButtonState::Released},
                          }));
  tap_key(XK_Down);
  tap_key(XK_Return);
  settle();  // gives a wrongly opened menu its chance to act
  EXPECT_TRUE(chosen_.empty());

  // A right click opens the menu; its second item is "capture".
  icon_events_.clear();
  click(3);
  ASSERT_TRUE(run_until([&] { return icon_events_.size() >= 2; }));
  EXPECT_EQ(icon_events_.back(),
            (IconEvent{Kind::Click, shell::MouseButton::Right, shell::ButtonState::Released}));
  settle();  // the menu maps and grabs the keyboard
  tap_key(XK_Down);
  tap_key(XK_Down);
  tap_key(XK_Return);
  ASSERT_TRUE(run_until([&] { return !chosen_.empty(); })) << "no menu item was chosen";
  EXPECT_EQ(chosen_, std::vector<std::string>{"capture"});
}

}  // namespace
