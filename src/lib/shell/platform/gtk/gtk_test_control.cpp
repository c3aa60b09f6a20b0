/*
 * A test-only control channel that lets a driver inspect and operate the application's windows
 * over a Unix socket. When built with LUMACREST_TEST_HOOKS and the LUMACREST_TEST_CONTROL variable
 * names a path, a socket service listens there. Each client's requests are read one
 * newline-terminated JSON line at a time and answered with a JSON line carrying the request's
 * `id`, `ok`, and either `value` or `error`. The operations are `windows`, `eval`, `close`,
 * `minimize` and `reload`; `eval` is answered later, when the script finishes. Without the macro
 * both entry points do nothing.
 */
#include "shell/platform/gtk/gtk_test_control.hpp"

#ifdef LUMACREST_TEST_HOOKS

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/bridge/bridge_protocol.hpp"
#include "shell/platform/gtk/gtk_app.hpp"

// Last: Xlib defines macros (Status, None, ...) that clash with names above.
#include <gdk/gdkx.h>

namespace shell::gtk {

namespace {

// One client connection, heap-allocated when it arrives and deleted when reading from it stops.
struct Connection {
  GtkApp* app;
  ObjectPtr<GSocketConnection> socket;
  ObjectPtr<GDataInputStream> input;
};

void read_next(Connection* connection);

// Each reply is one JSON object followed by a newline, written in full synchronously on the
// calling thread. The write's result is not checked.
void write_reply(Connection* connection, const nlohmann::json& reply) {
  std::string text = json_text(reply) + "\n";
  GOutputStream* output = g_io_stream_get_output_stream(G_IO_STREAM(connection->socket.get()));
  g_output_stream_write_all(output, text.data(), text.size(), nullptr, nullptr, nullptr);
}

// GTK reports position and size in logical pixels; multiplying by the scale factor gives device
// pixels, so an 800×600 window at scale 2 reports 1600×1200. An unrealized window reports xid 0
// and is never minimized.
nlohmann::json window_facts(NativeWindow& window) {
  GtkWindow* gtk_window = GTK_WINDOW(window.window);
  const int scale = gtk_widget_get_scale_factor(window.window);
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(gtk_window, &x, &y);
  gtk_window_get_size(gtk_window, &width, &height);
  GdkWindow* gdk_window = gtk_widget_get_window(window.window);
  unsigned long xid = gdk_window ? GDK_WINDOW_XID(gdk_window) : 0;
  const bool minimized =
      gdk_window && (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_ICONIFIED);
  const char* uri = webkit_web_view_get_uri(window.view);
  return {{"label", window.attributes.label},
          {"visible", static_cast<bool>(gtk_widget_get_visible(window.window))},
          {"minimized", minimized},
          {"title", gtk_window_get_title(gtk_window) ? gtk_window_get_title(gtk_window) : ""},
          {"x", x * scale},
          {"y", y * scale},
          {"width", width * scale},
          {"height", height * scale},
          {"xid", xid},
          {"decorated", static_cast<bool>(gtk_window_get_decorated(gtk_window))},
          {"resizable", static_cast<bool>(gtk_window_get_resizable(gtk_window))},
          {"skip_taskbar", static_cast<bool>(gtk_window_get_skip_taskbar_hint(gtk_window))},
          {"uri", uri ? uri : ""},
          {"loading", static_cast<bool>(webkit_web_view_is_loading(window.view))}};
}

struct PendingEval {
  Connection* connection;
  nlohmann::json id;
};

// A failed script is answered with ok false and the error message. An undefined result, a result
// with no JSON form, or JSON that does not parse becomes null. The pending record is freed once
// its reply is written.
void on_eval_done(GObject* source, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<PendingEval*>(data);
  GError* raw = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &raw);
  ErrorPtr error(raw);
  nlohmann::json reply = {{"id", pending->id}};
  if (!value) {
    reply["ok"] = false;
    reply["error"] = error_message(raw);
  } else {
    ObjectPtr<JSCValue> owned(value);
    nlohmann::json parsed;
    if (jsc_value_is_undefined(value)) {
      parsed = nullptr;
    } else {
      CharPtr text(jsc_value_to_json(value, 0));
      // Parsing with exceptions off yields a discarded value on bad input, which the next line
      // maps to null.
      parsed = text ? nlohmann::json::parse(text.get(), nullptr, false) : nlohmann::json();
      if (parsed.is_discarded()) parsed = nullptr;
    }
    reply["ok"] = true;
    reply["value"] = parsed;
  }
  write_reply(pending->connection, reply);
  delete pending;
}

void handle_line(Connection* connection, const std::string& line) {
  GtkApp& app = *connection->app;
  // Bad JSON or a non-object gets an error reply with no `id`, because none could be read.
  auto request = nlohmann::json::parse(line, nullptr, false);
  if (!request.is_object()) {
    write_reply(connection, {{"ok", false}, {"error", "bad request"}});
    return;
  }
  nlohmann::json id = request.value("id", nlohmann::json());
  std::string op = request.value("op", std::string());
  std::string label = request.value("window", std::string());
  // An empty or absent `window` field leaves no window. Only `windows` can proceed without one;
  // every other operation is refused.
  NativeWindow* window = label.empty() ? nullptr : app.find_window(label);
  if (op == "windows") {
    nlohmann::json list = nlohmann::json::array();
    for (NativeWindow* each : app.windows()) list.push_back(window_facts(*each));
    write_reply(connection, {{"id", id}, {"ok", true}, {"value", list}});
    return;
  }
  if (!window) {
    write_reply(connection, {{"id", id}, {"ok", false}, {"error", "no window " + label}});
    return;
  }
  if (op == "eval") {
    std::string script = request.value("script", std::string());
    // The script is used as a function body, so its `return` value becomes the result. Length -1
    // means the text is null-terminated. The reply and the freeing of `PendingEval` happen in
    // `on_eval_done`.
    webkit_web_view_call_async_javascript_function(window->view, script.c_str(), -1, nullptr,
                                                   nullptr, nullptr, nullptr, on_eval_done,
                                                   new PendingEval{connection, id});
    return;
  }
  if (op == "close") {
    gtk_window_close(GTK_WINDOW(window->window));
  } else if (op == "minimize") {
    gtk_window_iconify(GTK_WINDOW(window->window));
  } else if (op == "reload") {
    webkit_web_view_reload(window->view);
  } else {
    write_reply(connection, {{"id", id}, {"ok", false}, {"error", "unknown op " + op}});
    return;
  }
  // Close, minimize and reload are answered as soon as they are requested, not when they take
  // effect.
  write_reply(connection, {{"id", id}, {"ok", true}, {"value", nullptr}});
}

void on_line(GObject* source, GAsyncResult* result, gpointer data) {
  auto* connection = static_cast<Connection*>(data);
  gsize length = 0;
  CharPtr line(
      g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source), result, &length, nullptr));
  // A null line means end of input or a read error; the connection is freed and no further read is
  // queued.
  if (!line) {
    delete connection;
    return;
  }
  const std::string text(line.get(), length);
  // A request whose handling throws is answered with "bad request" and no `id`.
  if (!run_guarded("a test control request", [&] { handle_line(connection, text); })) {
    write_reply(connection, {{"ok", false}, {"error", "bad request"}});
  }
  // The next line is read only after this one is handled, so requests on one connection are
  // handled in order. An `eval` reply can still arrive after later replies, and its `id` is what
  // matches it up.
  read_next(connection);
}

void read_next(Connection* connection) {
  g_data_input_stream_read_line_async(connection->input.get(), G_PRIORITY_DEFAULT, nullptr, on_line,
                                      connection);
}

gboolean on_incoming(GSocketService*, GSocketConnection* socket, GObject*, gpointer data) {
  // The socket is retained so it outlives the signal emission. The input stream is then wrapped in
  // a line reader.
  auto* connection = new Connection{static_cast<GtkApp*>(data), retain(socket), nullptr};
  connection->input.reset(
      g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(socket))));
  read_next(connection);
  // Returning TRUE tells the service this handler took the connection.
  return TRUE;
}

// Exits with status 70 at once, without running exit handlers. Standard error is flushed first
// because `_Exit` does not flush it.
[[noreturn]] void control_failed(const char* path, const std::string& why) {
  std::fprintf(stderr, "lumacrest: cannot listen on the test control socket %s: %s\n", path,
               why.c_str());
  std::fflush(stderr);
  std::_Exit(70);
}

// A socket left at the path by a run that was killed is replaced; anything else there is
// not ours to remove.
void clear_stale_socket(const char* path) {
  struct stat info;
  // `lstat` does not follow links, so a symbolic link at the path is refused rather than its
  // target removed. A path that does not exist needs nothing done.
  if (::lstat(path, &info) != 0) return;
  if (!S_ISSOCK(info.st_mode)) control_failed(path, "the path exists and is not a socket");
  if (::unlink(path) != 0) control_failed(path, std::strerror(errno));
}

}  // namespace

void start_test_control(GtkApp& app) {
  const char* path = std::getenv("LUMACREST_TEST_CONTROL");
  // An unset or empty variable leaves the application without a control socket.
  if (!path || !*path) return;
  clear_stale_socket(path);
  // The service is never unreferenced, so it keeps listening for the rest of the process.
  GSocketService* service = g_socket_service_new();
  ObjectPtr<GSocketAddress> address(g_unix_socket_address_new(path));
  GError* raw_error = nullptr;
  if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service), address.get(),
                                     G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT, nullptr,
                                     nullptr, &raw_error)) {
    ErrorPtr error(raw_error);
    control_failed(path, error_message(raw_error));
  }
  // Each incoming client is handed the application, which must outlive the service.
  g_signal_connect(service, "incoming", G_CALLBACK(on_incoming), &app);
  g_socket_service_start(service);
}

// Views in test builds get the developer tools, and their console messages are written to standard
// output.
void apply_test_view_settings(WebKitSettings* settings) {
  webkit_settings_set_enable_developer_extras(settings, TRUE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
}

}  // namespace shell::gtk

#else

namespace shell::gtk {
// Builds without test hooks keep both entry points, which do nothing.
void start_test_control(GtkApp&) {}
void apply_test_view_settings(WebKitSettings*) {}
}  // namespace shell::gtk

#endif
