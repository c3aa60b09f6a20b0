// The notification-area icon in the X11 system tray (the XEmbed protocol), for desktops
// without a StatusNotifierWatcher. GtkStatusIcon is deprecated in GTK 3 because newer
// desktops dropped the XEmbed tray, but it is the only GTK 3 way into one, so its
// deprecation warnings are silenced for this file's calls alone.

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/platform/gtk/gtk_handles.hpp"
#include "shell/platform/gtk/gtk_tray_backends.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace shell::gtk {
namespace {

// Pressed and released buttons both go to `on_button` with the tray as data, and each menu item's
// activation goes to `on_item` with its own `ItemSlot`. The icon shows no image, so the tray shows
// an empty slot that still takes clicks.
class StatusIconTray final : public PlatformTray {
 public:
  explicit StatusIconTray(std::shared_ptr<TrayTarget> target) : target_(std::move(target)) {
    const auto& spec = target_->spec();
    // No image is set: the tray shows an empty slot that still takes clicks.
    icon_.reset(gtk_status_icon_new());
    // The spec's id becomes the icon's name, and the tooltip, when present, is used as both
    // tooltip text and title; with no tooltip neither is set.
    gtk_status_icon_set_name(icon_.get(), spec.id.c_str());
    if (spec.tooltip) {
      gtk_status_icon_set_tooltip_text(icon_.get(), spec.tooltip->c_str());
      gtk_status_icon_set_title(icon_.get(), spec.tooltip->c_str());
    }
    // The menu is built before the button handlers are connected and the icon is shown, so the
    // first release can already pop it up.
    build_menu();
    g_signal_connect(icon_.get(), "button-press-event", G_CALLBACK(&StatusIconTray::on_button),
                     this);
    g_signal_connect(icon_.get(), "button-release-event", G_CALLBACK(&StatusIconTray::on_button),
                     this);
    gtk_status_icon_set_visible(icon_.get(), TRUE);
  }

  ~StatusIconTray() override {
    // Both button handlers were connected with `this` as their data. Removing them by that data
    // means no event can reach the tray while its members are being torn down.
    if (icon_) g_signal_handlers_disconnect_by_data(icon_.get(), this);
    // The menu was ref-sunk when it was built; destroying it also takes its items, and with them
    // the activate handlers that point into `slots_`.
    if (menu_) gtk_widget_destroy(GTK_WIDGET(menu_.get()));
  }

 private:
  // Callback data for one menu item: the tray it belongs to and the item's zero-based index in
  // `spec().menu`.
  struct ItemSlot {
    StatusIconTray* tray;
    std::size_t index;
  };

  void build_menu() {
    menu_.reset(GTK_MENU(g_object_ref_sink(gtk_menu_new())));
    const auto& items = target_->spec().menu;
    // Each item's handler keeps `&slots_.back()`. Reserving the full count first means no later
    // `push_back` reallocates and leaves the earlier items pointing at freed slots.
    slots_.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      slots_.push_back(ItemSlot{this, i});
      GtkWidget* item = gtk_menu_item_new_with_label(items[i].text.c_str());
      gtk_widget_set_sensitive(item, items[i].enabled);
      g_signal_connect(item, "activate", G_CALLBACK(&StatusIconTray::on_item), &slots_.back());
      gtk_menu_shell_append(GTK_MENU_SHELL(menu_.get()), item);
    }
    gtk_widget_show_all(GTK_WIDGET(menu_.get()));
  }

  static void on_item(GtkMenuItem*, gpointer data) {
    auto* slot = static_cast<ItemSlot*>(data);
    // The index is the item's position in `spec().menu`, so the first item chooses index 0.
    run_guarded("a tray menu item", [slot] { slot->tray->target_->choose(slot->index); });
  }

  static gboolean on_button(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
    run_guarded("a tray icon click",
                [&] { static_cast<StatusIconTray*>(self)->handle_button(event); });
    // The event is reported as handled for every button, including the ones `handle_button`
    // ignores.
    return TRUE;
  }

  // Only the primary, middle and secondary buttons are reported; any other button number returns
  // here before any event is sent.
  void handle_button(GdkEventButton* event) {
    MouseButton button;
    switch (event->button) {
      case GDK_BUTTON_PRIMARY:
        button = MouseButton::Left;
        break;
      case GDK_BUTTON_MIDDLE:
        button = MouseButton::Middle;
        break;
      case GDK_BUTTON_SECONDARY:
        button = MouseButton::Right;
        break;
      default:
        return;
    }
    using Kind = TrayIconEvent::Kind;
    // For a double click GDK delivers a plain press before the double press, so the target sees
    // Click Pressed on both presses and then DoubleClick. A triple press falls to the default case
    // and is ignored.
    switch (event->type) {
      case GDK_BUTTON_PRESS:
        target_->icon_event(Kind::Click, button, ButtonState::Pressed);
        break;
      case GDK_2BUTTON_PRESS:
        target_->icon_event(Kind::DoubleClick, button, ButtonState::Pressed);
        break;
      case GDK_BUTTON_RELEASE: {
        // The menu opens when the button is let go over the icon.
        const bool opens_menu = button == MouseButton::Right ||
                                (button == MouseButton::Left && target_->spec().menu_on_left_click);
        // With an empty menu nothing pops up, but the release is still reported as a click.
        if (opens_menu && !target_->spec().menu.empty()) {
          // Giving GTK the release event lets it place the menu at the pointer and take the grab
          // from that event.
          gtk_menu_popup_at_pointer(menu_.get(), reinterpret_cast<GdkEvent*>(event));
        }
        target_->icon_event(Kind::Click, button, ButtonState::Released);
        break;
      }
      default:
        break;
    }
  }

  std::shared_ptr<TrayTarget> target_;
  ObjectPtr<GtkStatusIcon> icon_;
  ObjectPtr<GtkMenu> menu_;
  std::vector<ItemSlot> slots_;
};

}  // namespace

std::unique_ptr<PlatformTray> make_status_icon_tray(std::shared_ptr<TrayTarget> target) {
  return std::make_unique<StatusIconTray>(std::move(target));
}

}  // namespace shell::gtk

#pragma GCC diagnostic pop
