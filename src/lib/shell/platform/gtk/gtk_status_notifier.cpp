// The notification-area icon as a StatusNotifierItem, the protocol of the desktops that
// show tray icons through a StatusNotifierWatcher on the session bus. The item and its
// menu (com.canonical.dbusmenu) are exported directly over GDBus: that gives the item a
// tooltip, reports a plain left click (Activate) and needs no picture, none of which the
// indicator libraries offer.

#include <gio/gio.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shell/platform/gtk/gtk_handles.hpp"
#include "shell/platform/gtk/gtk_tray_backends.hpp"

namespace shell::gtk {
namespace {

// The watcher is reached by its well-known name and fixed object path. The item and its menu are
// exported at fixed paths on this tray's own connection, so they cannot collide with other
// objects.
constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
constexpr char kItemPath[] = "/StatusNotifierItem";
constexpr char kMenuPath[] = "/MenuBar";
// The limit for the asynchronous RegisterStatusNotifierItem call and for the blocking NameHasOwner
// check made before the tray is built.
constexpr int kBusTimeoutMs = 2000;

// Parsed once in `start()`. GDBus checks incoming calls and property reads against these
// declarations before the vtable callbacks run, and the two interfaces are looked up from it by
// name.
constexpr char kIntrospection[] = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <method name="ContextMenu">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Activate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="SecondaryActivate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Scroll">
      <arg name="delta" type="i" direction="in"/>
      <arg name="orientation" type="s" direction="in"/>
    </method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus">
      <arg name="status" type="s"/>
    </signal>
  </interface>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg name="parentId" type="i" direction="in"/>
      <arg name="recursionDepth" type="i" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="revision" type="u" direction="out"/>
      <arg name="layout" type="(ia{sv}av)" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="properties" type="a(ia{sv})" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg name="id" type="i" direction="in"/>
      <arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="Event">
      <arg name="id" type="i" direction="in"/>
      <arg name="eventId" type="s" direction="in"/>
      <arg name="data" type="v" direction="in"/>
      <arg name="timestamp" type="u" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg name="events" type="a(isvu)" direction="in"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg name="id" type="i" direction="in"/>
      <arg name="needUpdate" type="b" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="updatesNeeded" type="ai" direction="out"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg name="updatedProps" type="a(ia{sv})"/>
      <arg name="removedProps" type="a(ias)"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg name="revision" type="u"/>
      <arg name="parent" type="i"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg name="id" type="i"/>
      <arg name="timestamp" type="u"/>
    </signal>
  </interface>
</node>)xml";

// A floating empty array of (width, height, bytes) entries, so it is consumed by whichever variant
// or reply it is put into.
GVariant* no_pixmaps() {
  return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

// dbusmenu reads "_" as the mark of a mnemonic; the texts are shown as they are.
std::string menu_label(const std::string& text) {
  // Each underscore is doubled so it shows as a literal character: "Save_as" becomes "Save__as" on
  // the wire and "Save_as" on screen.
  std::string label;
  for (char c : text) {
    label += c;
    if (c == '_') label += '_';
  }
  return label;
}

// The menu is fixed for the life of the icon: revision 1 forever.
constexpr guint32 kMenuRevision = 1;

// The tray exports the item and the menu on a connection of its own and owns a bus name unique to
// the process and the tray. It registers that name with every watcher that appears. Every GDBus
// callback is given `this` as its data, so the object must stay put until the destructor has
// unhooked them all.
class StatusNotifierTray final : public PlatformTray {
 public:
  StatusNotifierTray(ObjectPtr<GDBusConnection> connection, std::shared_ptr<TrayTarget> target)
      : connection_(std::move(connection)), target_(std::move(target)) {}

  // Teardown order: stop the name watch and the name ownership first, so no callback can reach
  // `this` afterwards. Then unregister each exported object, and only then close the private
  // connection.
  ~StatusNotifierTray() override {
    if (watch_id_) g_bus_unwatch_name(watch_id_);
    if (own_id_) g_bus_unown_name(own_id_);
    for (guint id : registrations_) g_dbus_connection_unregister_object(connection_.get(), id);
    g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
  }

  // Returns false if the introspection does not parse or either object fails to export. Any object
  // already exported is recorded in `registrations_`, so the destructor removes it.
  bool start() {
    info_.reset(g_dbus_node_info_new_for_xml(kIntrospection, nullptr));
    if (!info_) return false;
    // No set_property callback is given, matching the read-only properties declared in the
    // introspection.
    static const GDBusInterfaceVTable item_vtable = {
        &StatusNotifierTray::item_call, &StatusNotifierTray::item_property, nullptr, {}};
    static const GDBusInterfaceVTable menu_vtable = {
        &StatusNotifierTray::menu_call, &StatusNotifierTray::menu_property, nullptr, {}};
    if (!export_object(kItemPath, "org.kde.StatusNotifierItem", &item_vtable) ||
        !export_object(kMenuPath, "com.canonical.dbusmenu", &menu_vtable)) {
      return false;
    }
    // The pid separates processes and the counter separates trays within one process: for example
    // "org.kde.StatusNotifierItem-4242-1", then "…-4242-2".
    static std::atomic<unsigned> counter{0};
    bus_name_ =
        "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    // With DO_NOT_QUEUE and no name-lost callback, a name that is already taken fails silently.
    // `name_acquired_` then stays false and the item never registers.
    own_id_ = g_bus_own_name_on_connection(
        connection_.get(), bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
        &StatusNotifierTray::name_acquired, nullptr, this, nullptr);
    // The watcher may restart (a new desktop shell); the item registers with each one.
    watch_id_ = g_bus_watch_name_on_connection(
        connection_.get(), kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
        &StatusNotifierTray::watcher_appeared, &StatusNotifierTray::watcher_vanished, this,
        nullptr);
    return true;
  }

 private:
  // Looks up the interface by name in the parsed node and registers it with this tray as user
  // data. The returned id is kept for unregistering, and an id of 0 means the export failed.
  bool export_object(const char* path, const char* interface, const GDBusInterfaceVTable* vtable) {
    GDBusInterfaceInfo* info = g_dbus_node_info_lookup_interface(info_.get(), interface);
    guint id = g_dbus_connection_register_object(connection_.get(), path, info, vtable, this,
                                                 nullptr, nullptr);
    if (id == 0) return false;
    registrations_.push_back(id);
    return true;
  }

  // Registration needs two things, the bus name held and a watcher known, and those two callbacks
  // can arrive in either order, so both call this. Comparing against the watcher's unique owner
  // makes it happen once per watcher. If the watcher restarts as ":1.57" after ":1.40", the owner
  // differs and the item registers again.
  void register_with_watcher() {
    if (!name_acquired_ || watcher_owner_.empty() || registered_with_ == watcher_owner_) return;
    registered_with_ = watcher_owner_;
    // A refusal leaves the icon unseen on this desktop and the application as usable.
    g_dbus_connection_call(connection_.get(), kWatcherName, kWatcherPath, kWatcherName,
                           "RegisterStatusNotifierItem", g_variant_new("(s)", bus_name_.c_str()),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr, nullptr,
                           nullptr);
  }

  // Runs once the bus grants the name; from then on registration can proceed as soon as a watcher
  // is known.
  static void name_acquired(GDBusConnection*, const gchar*, gpointer self) {
    auto* tray = static_cast<StatusNotifierTray*>(self);
    run_guarded("the tray's bus name", [tray] {
      tray->name_acquired_ = true;
      tray->register_with_watcher();
    });
  }

  // `owner` is the watcher's unique connection name. That name, not the well-known name, is what
  // `register_with_watcher` compares, so each new watcher instance counts as new.
  static void watcher_appeared(GDBusConnection*, const gchar*, const gchar* owner, gpointer self) {
    auto* tray = static_cast<StatusNotifierTray*>(self);
    run_guarded("the tray watcher", [tray, owner] {
      // A null owner is stored as empty, and an empty owner blocks registration.
      tray->watcher_owner_ = owner ? owner : "";
      tray->register_with_watcher();
    });
  }

  static void watcher_vanished(GDBusConnection*, const gchar*, gpointer self) {
    auto* tray = static_cast<StatusNotifierTray*>(self);
    run_guarded("the tray watcher", [tray] {
      tray->watcher_owner_.clear();
      // Forgetting the last registration lets a watcher that comes back be registered with again,
      // even under the same owner.
      tray->registered_with_.clear();
    });
  }

  // A method call that threw before it was answered gets a D-Bus error. What runs after
  // an answer (the application's handlers) is guarded on its own, so nothing answers
  // twice.
  template <typename F>
  static void answer_guarded(GDBusMethodInvocation* invocation, F&& body) {
    // A failed body means it threw before answering. The invocation is answered here with a
    // generic D-Bus failure, so the caller does not wait for the timeout.
    if (!run_guarded("a tray D-Bus call", std::forward<F>(body))) {
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_FAILED,
                                            "the call failed");
    }
  }

  // A property read that threw gives a D-Bus error.
  template <typename F>
  static GVariant* property_guarded(GError** error, F&& read) {
    // `value` stays null when the read throws, and then the error is set here instead.
    GVariant* value = nullptr;
    if (!run_guarded("a tray D-Bus property", [&] { value = read(); })) {
      g_set_error_literal(error, G_DBUS_ERROR, G_DBUS_ERROR_FAILED, "the property failed");
      return nullptr;
    }
    return value;
  }

  // --- org.kde.StatusNotifierItem ---

  static GVariant* item_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                 const gchar* name, GError** error, gpointer self) {
    // The read may itself set `error` and return null for an unknown property name. That is passed
    // through unchanged, because no exception was thrown.
    return property_guarded(error, [&] { return read_item_property(name, error, self); });
  }

  static GVariant* read_item_property(const gchar* name, GError** error, gpointer self) {
    const auto& spec = static_cast<StatusNotifierTray*>(self)->target_->spec();
    const std::string property = name;
    // With no tooltip in the spec, the Title and the tooltip text are both empty strings.
    const std::string tooltip = spec.tooltip.value_or("");
    if (property == "Category") return g_variant_new_string("ApplicationStatus");
    if (property == "Id") return g_variant_new_string(spec.id.c_str());
    if (property == "Title") return g_variant_new_string(tooltip.c_str());
    if (property == "Status") return g_variant_new_string("Active");
    if (property == "WindowId") return g_variant_new_int32(0);
    if (property == "Menu") return g_variant_new_object_path(kMenuPath);
    // The tray spec's `menu_on_left_click` becomes ItemIsMenu, which asks the host to open the
    // menu on a primary click rather than calling Activate.
    if (property == "ItemIsMenu") return g_variant_new_boolean(spec.menu_on_left_click);
    // No picture: every icon name is empty and every pixmap list has no entry.
    if (property == "IconThemePath" || property == "IconName" || property == "OverlayIconName" ||
        property == "AttentionIconName" || property == "AttentionMovieName") {
      return g_variant_new_string("");
    }
    if (property == "IconPixmap" || property == "OverlayIconPixmap" ||
        property == "AttentionIconPixmap") {
      return no_pixmaps();
    }
    if (property == "ToolTip") {
      // ToolTip is the tuple (icon name, pixmaps, title, description). The spec's tooltip goes in
      // the title and the rest are empty. `@` inserts the floating pixmap array as it is.
      return g_variant_new("(s@a(iiay)ss)", "", no_pixmaps(), tooltip.c_str(), "");
    }
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
    return nullptr;
  }

  static void item_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                        const gchar* method, GVariant*, GDBusMethodInvocation* invocation,
                        gpointer self) {
    // The method arguments are not passed on; click coordinates and scroll amounts are not used.
    answer_guarded(invocation, [&] { on_item_call(method, invocation, self); });
  }

  static void on_item_call(const gchar* method, GDBusMethodInvocation* invocation, gpointer self) {
    auto& target = *static_cast<StatusNotifierTray*>(self)->target_;
    const std::string name = method;
    // Every item method, Scroll included, gets an empty reply before any event is raised. Scroll
    // and any other name send no event at all.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // The host sends these for a finished click (button released).
    using Kind = TrayIconEvent::Kind;
    if (name == "Activate") {
      target.icon_event(Kind::Click, MouseButton::Left, ButtonState::Released);
    } else if (name == "ContextMenu") {
      target.icon_event(Kind::Click, MouseButton::Right, ButtonState::Released);
    } else if (name == "SecondaryActivate") {
      target.icon_event(Kind::Click, MouseButton::Middle, ButtonState::Released);
    }
  }

  // --- com.canonical.dbusmenu ---

  static GVariant* menu_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                 const gchar* name, GError** error, gpointer) {
    // The menu's properties are constants, so the tray pointer is not needed.
    return property_guarded(error, [&] { return read_menu_property(name, error); });
  }

  static GVariant* read_menu_property(const gchar* name, GError** error) {
    const std::string property = name;
    // The dbusmenu protocol version this menu reports.
    if (property == "Version") return g_variant_new_uint32(3);
    if (property == "TextDirection") return g_variant_new_string("ltr");
    if (property == "Status") return g_variant_new_string("normal");
    if (property == "IconThemePath") return g_variant_new_strv(nullptr, 0);
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
    return nullptr;
  }

  // Menu item ids: 0 is the root, 1..n the tray description's items in order.
  bool known_item(gint32 id) const {
    // With three menu items, ids 0 to 3 are known, and -1 and 4 are not.
    return id >= 0 && static_cast<std::size_t>(id) <= target_->spec().menu.size();
  }

  // The item's properties, limited to `wanted` unless that is empty.
  GVariant* item_properties(gint32 id, const std::set<std::string>& wanted) const {
    // Each value arrives floating. A value that is added is consumed by the builder; any other is
    // sunk and released at once, so none leak.
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    auto add = [&](const char* key, GVariant* value) {
      if (wanted.empty() || wanted.count(key)) {
        g_variant_builder_add(&properties, "{sv}", key, value);
      } else {
        g_variant_unref(g_variant_ref_sink(value));
      }
    };
    // The root carries only `children-display`, which marks it as holding a submenu; it has no
    // label of its own.
    if (id == 0) {
      add("children-display", g_variant_new_string("submenu"));
    } else {
      // Indexing assumes the caller already checked the id with `known_item`, so `id - 1` lies
      // within the menu.
      const auto& item = target_->spec().menu[static_cast<std::size_t>(id - 1)];
      add("type", g_variant_new_string("standard"));
      add("label", g_variant_new_string(menu_label(item.text).c_str()));
      add("enabled", g_variant_new_boolean(item.enabled));
      add("visible", g_variant_new_boolean(TRUE));
    }
    return g_variant_builder_end(&properties);
  }

  // Depth -1 means the whole tree, 0 the node alone, and n means n levels below it. Only the root
  // has children, so a depth of 1 or more gives the root with every item, and depth 0 gives the
  // root with an empty child list. An item id always comes back with no children.
  GVariant* layout(gint32 id, gint32 depth, const std::set<std::string>& wanted) const {
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    // Each child is wrapped as a variant ("v"), as the `av` children array requires. The depth
    // passed down stays -1 or drops by one.
    if (id == 0 && depth != 0) {
      for (std::size_t i = 1; i <= target_->spec().menu.size(); ++i) {
        g_variant_builder_add(&children, "v",
                              layout(static_cast<gint32>(i), depth < 0 ? -1 : depth - 1, wanted));
      }
    }
    return g_variant_new("(i@a{sv}@av)", id, item_properties(id, wanted),
                         g_variant_builder_end(&children));
  }

  // "&s" borrows each string from `strv`; the set copies them, so it outlives the variant.
  static std::set<std::string> names_of(GVariant* strv) {
    std::set<std::string> names;
    GVariantIter iter;
    g_variant_iter_init(&iter, strv);
    const gchar* name = nullptr;
    while (g_variant_iter_next(&iter, "&s", &name)) names.insert(name);
    return names;
  }

  static std::vector<gint32> ids_of(GVariant* ai) {
    std::vector<gint32> ids;
    GVariantIter iter;
    g_variant_iter_init(&iter, ai);
    gint32 id = 0;
    while (g_variant_iter_next(&iter, "i", &id)) ids.push_back(id);
    return ids;
  }

  static void unknown_item(GDBusMethodInvocation* invocation, gint32 id) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                          "no menu item with id %d", id);
  }

  // Returns the item index an event asks to choose, when it is a click on a known item.
  std::optional<std::size_t> clicked_item(gint32 id, const char* event_id) const {
    // Only a "clicked" event on a real item, id 1 or more, chooses anything. Events on the root
    // and other events such as "hovered" give nothing.
    if (id <= 0 || !known_item(id) || std::string(event_id) != "clicked") return std::nullopt;
    return static_cast<std::size_t>(id - 1);
  }

  static void menu_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                        const gchar* method, GVariant* parameters,
                        GDBusMethodInvocation* invocation, gpointer self) {
    answer_guarded(invocation, [&] {
      static_cast<StatusNotifierTray*>(self)->on_menu_call(method, parameters, invocation);
    });
  }

  void on_menu_call(const std::string& method, GVariant* parameters,
                    GDBusMethodInvocation* invocation) {
    if (method == "GetLayout") {
      gint32 parent = 0;
      gint32 depth = 0;
      GVariant* names = nullptr;
      // `@as` hands back a new reference to the name list, which `names_owner` releases. The
      // integers are copied out.
      g_variant_get(parameters, "(ii@as)", &parent, &depth, &names);
      VariantPtr names_owner(names);
      // An unknown parent gets an invalid-arguments error and no layout.
      if (!known_item(parent)) return unknown_item(invocation, parent);
      g_dbus_method_invocation_return_value(
          invocation,
          g_variant_new("(u@(ia{sv}av))", kMenuRevision, layout(parent, depth, names_of(names))));
    } else if (method == "GetGroupProperties") {
      GVariant* ids = nullptr;
      GVariant* names = nullptr;
      g_variant_get(parameters, "(@ai@as)", &ids, &names);
      VariantPtr ids_owner(ids);
      VariantPtr names_owner(names);
      const auto wanted = names_of(names);
      GVariantBuilder result;
      g_variant_builder_init(&result, G_VARIANT_TYPE("a(ia{sv})"));
      // Unknown ids are skipped rather than reported, so the result may list fewer items than were
      // asked for.
      for (gint32 id : ids_of(ids)) {
        if (known_item(id)) {
          g_variant_builder_add(&result, "(i@a{sv})", id, item_properties(id, wanted));
        }
      }
      g_dbus_method_invocation_return_value(
          invocation, g_variant_new("(@a(ia{sv}))", g_variant_builder_end(&result)));
    } else if (method == "GetProperty") {
      gint32 id = 0;
      const gchar* name = nullptr;
      g_variant_get(parameters, "(i&s)", &id, &name);
      if (!known_item(id)) return unknown_item(invocation, id);
      // Asking for the single name either yields that one property or an empty dictionary.
      // `item_properties` returns a floating value, which is sunk here so that `properties` owns
      // it.
      VariantPtr properties(g_variant_ref_sink(item_properties(id, {name})));
      GVariant* value = g_variant_lookup_value(properties.get(), name, nullptr);
      // A name the item lacks, such as "icon-name", gets an invalid-arguments error.
      if (!value) {
        return g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR,
                                                     G_DBUS_ERROR_INVALID_ARGS,
                                                     "menu item %d has no %s", id, name);
      }
      // The looked-up value is a new reference. It is wrapped in the reply and then released here.
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
      g_variant_unref(value);
    } else if (method == "Event") {
      gint32 id = 0;
      const gchar* event_id = nullptr;
      GVariant* data = nullptr;
      guint32 timestamp = 0;
      // The event's data is a new reference owned by `data_owner`, while `event_id` is borrowed
      // from `parameters`. The timestamp is read but not used.
      g_variant_get(parameters, "(i&svu)", &id, &event_id, &data, &timestamp);
      VariantPtr data_owner(data);
      if (!known_item(id)) return unknown_item(invocation, id);
      // A known item that received an event other than a click is answered with an empty reply and
      // chooses nothing.
      auto chosen = clicked_item(id, event_id);
      // Answer first: the action may take a while (or end the process).
      g_dbus_method_invocation_return_value(invocation, nullptr);
      if (chosen) target_->choose(*chosen);
    } else if (method == "EventGroup") {
      GVariant* events = nullptr;
      g_variant_get(parameters, "(@a(isvu))", &events);
      VariantPtr events_owner(events);
      std::vector<std::size_t> chosen;
      GVariantBuilder errors;
      g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
      GVariantIter iter;
      g_variant_iter_init(&iter, events);
      gint32 id = 0;
      const gchar* event_id = nullptr;
      GVariant* data = nullptr;
      guint32 timestamp = 0;
      // Each event's data is released at the end of its own iteration. Example with three items
      // and events on ids 2, 9 and 1, all "clicked": the reply lists [9], and then `choose(1)` and
      // `choose(0)` run in that order.
      while (g_variant_iter_next(&iter, "(i&svu)", &id, &event_id, &data, &timestamp)) {
        VariantPtr data_owner(data);
        if (!known_item(id)) {
          g_variant_builder_add(&errors, "i", id);
        } else if (auto index = clicked_item(id, event_id)) {
          chosen.push_back(*index);
        }
      }
      g_dbus_method_invocation_return_value(invocation,
                                            g_variant_new("(@ai)", g_variant_builder_end(&errors)));
      for (std::size_t index : chosen) target_->choose(index);
    } else if (method == "AboutToShow") {
      gint32 id = 0;
      g_variant_get(parameters, "(i)", &id);
      if (!known_item(id)) return unknown_item(invocation, id);
      // The menu never changes, so no update is ever needed.
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
    } else if (method == "AboutToShowGroup") {
      GVariant* ids = nullptr;
      g_variant_get(parameters, "(@ai)", &ids);
      VariantPtr ids_owner(ids);
      GVariantBuilder updates;
      GVariantBuilder errors;
      g_variant_builder_init(&updates, G_VARIANT_TYPE("ai"));
      g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
      // `updatesNeeded` is always empty; only unknown ids appear, in `idErrors`.
      for (gint32 id : ids_of(ids)) {
        if (!known_item(id)) g_variant_builder_add(&errors, "i", id);
      }
      g_dbus_method_invocation_return_value(
          invocation, g_variant_new("(@ai@ai)", g_variant_builder_end(&updates),
                                    g_variant_builder_end(&errors)));
    } else {
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                            "no method %s", method.c_str());
    }
  }

  ObjectPtr<GDBusConnection> connection_;
  std::shared_ptr<TrayTarget> target_;
  // The parsed introspection. It must live as long as the registrations that use its interface
  // info.
  NodeInfoPtr info_;
  std::vector<guint> registrations_;
  std::string bus_name_;
  guint own_id_ = 0;
  guint watch_id_ = 0;
  bool name_acquired_ = false;
  // The watcher's current unique name, empty while no watcher is known.
  std::string watcher_owner_;
  // The watcher owner this item last registered with, empty after that watcher vanishes.
  std::string registered_with_;
};

// A session-bus connection of the icon's own: its object paths and bus name cannot clash
// with anything else the process exports.
ObjectPtr<GDBusConnection> open_session_connection() {
  GError* raw_error = nullptr;
  // Resolves the session bus address. With no session bus this returns null, any error is freed,
  // and no connection is made.
  CharPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
  ErrorPtr error(raw_error);
  if (!address) return nullptr;
  raw_error = nullptr;
  // Client authentication plus the message-bus flag make GDBus perform the bus handshake, so the
  // connection gets a unique name and can own names.
  ObjectPtr<GDBusConnection> connection(g_dbus_connection_new_for_address_sync(
      address.get(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &raw_error));
  error.reset(raw_error);
  // Closing this connection, whether by the bus or by the tray's destructor, never ends the
  // process.
  if (connection) g_dbus_connection_set_exit_on_close(connection.get(), FALSE);
  return connection;
}

// Asks the bus whether anyone owns the watcher name. An error or a timeout counts as no watcher.
bool watcher_present(GDBusConnection* connection) {
  GError* raw_error = nullptr;
  VariantPtr reply(g_dbus_connection_call_sync(
      connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "NameHasOwner", g_variant_new("(s)", kWatcherName), G_VARIANT_TYPE("(b)"),
      G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr, &raw_error));
  ErrorPtr error(raw_error);
  if (!reply) return false;
  gboolean present = FALSE;
  g_variant_get(reply.get(), "(b)", &present);
  return present;
}

}  // namespace

// Returns null when there is no session bus, no watcher at that moment, or the tray fails to
// start. A tray that fails `start` is destroyed, and its destructor closes the connection.
std::unique_ptr<PlatformTray> make_status_notifier_tray(std::shared_ptr<TrayTarget> target) {
  auto connection = open_session_connection();
  if (!connection || !watcher_present(connection.get())) return nullptr;
  auto tray = std::make_unique<StatusNotifierTray>(std::move(connection), std::move(target));
  if (!tray->start()) return nullptr;
  return tray;
}

}  // namespace shell::gtk
