#pragma once

// Owners of the GLib/GObject/GIO resources the shell holds.

#include <gio/gio.h>
#include <glib-object.h>
#include <glib.h>

#include <string>

#include "shell/unique_handle.hpp"

namespace shell::gtk {

template <typename T>
using ObjectPtr = UniquePointer<T, g_object_unref>;

// Takes a new reference (for borrowed pointers we keep).
template <typename T>
ObjectPtr<T> retain(T* object) {
  return ObjectPtr<T>(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

using ErrorPtr = UniquePointer<GError, g_error_free>;
using CharPtr = UniquePointer<char, g_free>;
using BytesPtr = UniquePointer<GBytes, g_bytes_unref>;
using VariantPtr = UniquePointer<GVariant, g_variant_unref>;
using NodeInfoPtr = UniquePointer<GDBusNodeInfo, g_dbus_node_info_unref>;

inline std::string error_message(const GError* error) {
  return error && error->message ? error->message : "unknown error";
}

}  // namespace shell::gtk
