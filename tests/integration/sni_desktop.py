"""A stand-in for the desktop side of the StatusNotifierItem protocol, used by the tray tests.

It owns org.kde.StatusNotifierWatcher on the session bus (DBUS_SESSION_BUS_ADDRESS),
remembers the items that register, and talks to them as a panel would. Requests come
one JSON object a line on standard input; each gets one JSON line on standard output:
{"ok": true, "value": ...} or {"ok": false, "error": "..."}. The first line it writes is
{"ready": true}, once the watcher name is owned.

Requests:
  {"op": "items"}  the registered items, oldest first: [{"service", "path"}]
  {"op": "properties", "service", "path", "interface"}  Properties.GetAll, unpacked
  {"op": "call", "service", "path", "interface", "method", "signature", "args"}
      a method call; the reply unpacked
  {"op": "menu_event", "service", "path", "id", "event"}  com.canonical.dbusmenu.Event
  {"op": "menu_event_group", "service", "path", "ids", "event"}  the same for several items
      at once (EventGroup); the ids the menu did not know

Needs PyGObject (Debian: python3-gi).
"""

import json
import sys
import threading

from gi.repository import Gio, GLib

WATCHER_NAME = "org.kde.StatusNotifierWatcher"
WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem">
      <arg name="service" type="s" direction="in"/>
    </method>
    <method name="RegisterStatusNotifierHost">
      <arg name="service" type="s" direction="in"/>
    </method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""
TIMEOUT_MS = 10000

lock = threading.Lock()
items = []
output_lock = threading.Lock()


def write(message):
    with output_lock:
        sys.stdout.write(json.dumps(message) + "\n")
        sys.stdout.flush()


def on_watcher_call(connection, sender, path, interface, method, parameters, invocation):
    if method == "RegisterStatusNotifierItem":
        (service,) = parameters.unpack()
        # A path alone names an object of the caller; a bus name means the standard path.
        item = ({"service": sender, "path": service} if service.startswith("/")
                else {"service": service, "path": "/StatusNotifierItem"})
        with lock:
            items.append(item)
        invocation.return_value(None)
        connection.emit_signal(None, "/StatusNotifierWatcher", WATCHER_NAME,
                               "StatusNotifierItemRegistered",
                               GLib.Variant("(s)", (item["service"] + item["path"],)))
    else:
        invocation.return_value(None)


def on_watcher_property(connection, sender, path, interface, name):
    with lock:
        registered = [item["service"] + item["path"] for item in items]
    if name == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", registered)
    if name == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", True)
    if name == "ProtocolVersion":
        return GLib.Variant("i", 0)
    return None


def serve(bus, request):
    op = request["op"]
    if op == "items":
        with lock:
            return list(items)
    if op == "properties":
        reply = bus.call_sync(request["service"], request["path"],
                              "org.freedesktop.DBus.Properties", "GetAll",
                              GLib.Variant("(s)", (request["interface"],)), None,
                              Gio.DBusCallFlags.NONE, TIMEOUT_MS, None)
        return reply.unpack()[0]
    if op == "call":
        signature = request.get("signature") or "()"
        reply = bus.call_sync(request["service"], request["path"], request["interface"],
                              request["method"],
                              GLib.Variant(signature, tuple(request.get("args", []))), None,
                              Gio.DBusCallFlags.NONE, TIMEOUT_MS, None)
        return reply.unpack() if reply is not None else None
    if op == "menu_event":
        reply = bus.call_sync(request["service"], request["path"], "com.canonical.dbusmenu",
                              "Event",
                              GLib.Variant("(isvu)", (request["id"], request.get("event", "clicked"),
                                                      GLib.Variant("i", 0), 0)),
                              None, Gio.DBusCallFlags.NONE, TIMEOUT_MS, None)
        return reply.unpack()
    if op == "menu_event_group":
        events = [(item_id, request.get("event", "clicked"), GLib.Variant("i", 0), 0)
                  for item_id in request["ids"]]
        reply = bus.call_sync(request["service"], request["path"], "com.canonical.dbusmenu",
                              "EventGroup", GLib.Variant("(a(isvu))", (events,)), None,
                              Gio.DBusCallFlags.NONE, TIMEOUT_MS, None)
        return reply.unpack()[0]
    raise ValueError(f"unknown op {op!r}")


def read_requests(bus, loop):
    for line in sys.stdin:
        if not line.strip():
            continue
        try:
            write({"ok": True, "value": serve(bus, json.loads(line))})
        except Exception as error:  # every failure goes back to the test as text
            write({"ok": False, "error": str(error)})
    GLib.idle_add(loop.quit)


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    info = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML)
    bus.register_object("/StatusNotifierWatcher", info.interfaces[0], on_watcher_call,
                        on_watcher_property, None)
    loop = GLib.MainLoop()

    def acquired(connection, name):
        write({"ready": True})
        threading.Thread(target=read_requests, args=(bus, loop), daemon=True).start()

    def lost(connection, name):
        write({"ready": False, "error": f"could not own {name}"})
        loop.quit()

    Gio.bus_own_name_on_connection(bus, WATCHER_NAME, Gio.BusNameOwnerFlags.DO_NOT_QUEUE,
                                   acquired, lost)
    loop.run()


if __name__ == "__main__":
    main()
