#include "shell/platform/gtk/gtk_single_instance.hpp"

#include <gio/gio.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

namespace shell::gtk {

namespace {

// The desktop's interface for bringing a running application forward.
constexpr char kInterface[] = "org.freedesktop.Application";
constexpr char kIntrospection[] =
    "<node><interface name='org.freedesktop.Application'>"
    "<method name='Activate'><arg type='a{sv}' name='platform_data' direction='in'/></method>"
    "</interface></node>";
constexpr guint32 kDoNotQueue = 4;  // DBUS_NAME_FLAG_DO_NOT_QUEUE
constexpr guint32 kPrimaryOwner = 1;
constexpr guint32 kAlreadyOwner = 4;
constexpr int kActivateTimeoutMs = 5000;
// A first instance that ends between our two calls frees the name: ask again.
constexpr int kAttempts = 3;

struct Instance {
  GDBusConnection* bus = nullptr;
  std::function<void()> on_activate;
};
// Kept for the whole process: the exported object answers as long as the process runs.
Instance* g_instance = nullptr;

std::string object_path(const std::string& app_id) {
  std::string path = "/" + app_id;
  for (char& c : path) {
    if (c == '.') c = '/';
    if (c == '-') c = '_';
  }
  return path;
}

void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                    GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
  auto* instance = static_cast<Instance*>(data);
  if (g_strcmp0(method, "Activate") != 0) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                          "unknown method %s", method);
    return;
  }
  g_dbus_method_invocation_return_value(invocation, nullptr);
  if (instance->on_activate) instance->on_activate();
}

const GDBusInterfaceVTable kVTable = {on_method_call, nullptr, nullptr, {nullptr}};

// The name's current state for this connection: owned, taken by another, or an error.
enum class NameRequest { owned, taken, failed };

// A call of the bus itself; null on any error.
GVariant* bus_call(GDBusConnection* bus, const char* method, GVariant* args, const char* reply) {
  GError* error = nullptr;
  GVariant* answer = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method, args,
      G_VARIANT_TYPE(reply), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  if (!answer) g_error_free(error);
  return answer;
}

NameRequest request_name(GDBusConnection* bus, const std::string& app_id) {
  GVariant* reply =
      bus_call(bus, "RequestName", g_variant_new("(su)", app_id.c_str(), kDoNotQueue), "(u)");
  if (!reply) return NameRequest::failed;
  guint32 answer = 0;
  g_variant_get(reply, "(u)", &answer);
  g_variant_unref(reply);
  return answer == kPrimaryOwner || answer == kAlreadyOwner ? NameRequest::owned
                                                            : NameRequest::taken;
}

// The unique connection name of the name's owner, or none when it has no owner now.
std::optional<std::string> name_owner(GDBusConnection* bus, const std::string& app_id) {
  GVariant* reply = bus_call(bus, "GetNameOwner", g_variant_new("(s)", app_id.c_str()), "(s)");
  if (!reply) return std::nullopt;
  const gchar* owner = nullptr;
  g_variant_get(reply, "(&s)", &owner);
  std::string name = owner;
  g_variant_unref(reply);
  return name;
}

// The user id the bus knows the connection by, or none when it is gone.
std::optional<guint32> connection_user(GDBusConnection* bus, const std::string& connection) {
  GVariant* reply =
      bus_call(bus, "GetConnectionUnixUser", g_variant_new("(s)", connection.c_str()), "(u)");
  if (!reply) return std::nullopt;
  guint32 uid = 0;
  g_variant_get(reply, "(u)", &uid);
  g_variant_unref(reply);
  return uid;
}

enum class Activation { answered, gone, refused };

// Asks the owner of the name to come forward. Asked by its unique name, so the process
// whose user was checked is the one that answers.
Activation activate_owner(GDBusConnection* bus, const std::string& app_id,
                          const std::string& path) {
  auto owner = name_owner(bus, app_id);
  if (!owner) return Activation::gone;
  auto uid = connection_user(bus, *owner);
  if (!uid) return Activation::gone;
  if (*uid != ::getuid()) {
    // Handing over would show nothing to this user; running beside it would share a name
    // that is not ours. Neither is a start.
    std::fprintf(stderr,
                 "lumacrest: not started: the name %s on the session bus belongs to a process "
                 "of another user (uid %u)\n",
                 app_id.c_str(), static_cast<unsigned>(*uid));
    return Activation::refused;
  }
  GError* error = nullptr;
  GVariant* platform_data = g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0);
  GVariant* reply = g_dbus_connection_call_sync(bus, owner->c_str(), path.c_str(), kInterface,
                                                "Activate", g_variant_new_tuple(&platform_data, 1),
                                                nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                kActivateTimeoutMs, nullptr, &error);
  if (reply) {
    g_variant_unref(reply);
    return Activation::answered;
  }
  // Only a connection that has left the bus is gone; one that is there but does not answer
  // (no reply in time, no such object) still runs, and a second copy beside it would write
  // the same storage.
  const bool gone = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                    g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
  if (!gone) {
    std::fprintf(stderr,
                 "lumacrest: not started: a running LumaCrest holds %s but did not answer (%s); "
                 "end it or wait for it, then start again\n",
                 app_id.c_str(), error->message);
  }
  g_error_free(error);
  return gone ? Activation::gone : Activation::refused;
}

}  // namespace

InstanceRole claim_single_instance(const std::string& app_id, std::function<void()> on_activate) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return InstanceRole::no_session_bus;
  g_instance = new Instance{bus, std::move(on_activate)};

  // The object is in place before the name is ours, so a start right after ours finds it.
  const std::string path = object_path(app_id);
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  const guint registration = g_dbus_connection_register_object(
      bus, path.c_str(), node->interfaces[0], &kVTable, g_instance, nullptr, nullptr);
  g_dbus_node_info_unref(node);

  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    switch (request_name(bus, app_id)) {
      case NameRequest::owned:
        return InstanceRole::first;
      case NameRequest::failed:
        // A bus that cannot hand out names tells instances apart no better than none.
        return InstanceRole::no_session_bus;
      case NameRequest::taken:
        switch (activate_owner(bus, app_id, path)) {
          case Activation::answered:
            if (registration) g_dbus_connection_unregister_object(bus, registration);
            g_dbus_connection_flush_sync(bus, nullptr, nullptr);
            return InstanceRole::handed_over;
          case Activation::refused:
            return InstanceRole::refused;
          case Activation::gone:
            break;  // it ended between our calls: ask for the name again
        }
        break;
    }
  }
  // Every try found an owner that was gone by the next call: never run beside one.
  std::fprintf(stderr, "lumacrest: not started: the name %s keeps changing hands\n",
               app_id.c_str());
  return InstanceRole::refused;
}

}  // namespace shell::gtk
