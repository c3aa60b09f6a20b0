/*
 * Maps operation names to handlers: window, event and global-shortcut operations built in, plus
 * every operation of each extension under "extension.operation", all set up once in the
 * constructor. dispatch checks the grant for the calling window and the operation name, then looks
 * the handler up and moves the request into it. Each built-in handler answers through
 * request.reply, with ok or fail. Window operations act on the window named by a string "label"
 * argument, else on the caller's own window.
 */
#include "shell/platform/gtk/gtk_operations.hpp"

#include "shell/permissions.hpp"
#include "shell/platform/gtk/gtk_app.hpp"
#include "shell/platform/gtk/gtk_window_proxy.hpp"

namespace shell::gtk {

namespace {

// The window an operation acts on: "label" in the arguments, else the caller's own.
NativeWindow* target_window(GtkApp& app, const CommandRequest& request) {
  // A "label" that is present but not a string is ignored, so the caller's window is used. A
  // string naming no window gives nullptr, with no fallback to the caller.
  auto label = request.args.find("label");
  if (label != request.args.end() && label->is_string()) {
    return app.find_window(label->get<std::string>());
  }
  return app.find_window(request.window_label);
}

// Turns a native action with no result into a handler: it replies "window not found" when the
// target is absent, else runs the action and replies ok with null.
OperationHandler window_setter(GtkApp& app, void (*change)(NativeWindow&)) {
  return [&app, change](CommandRequest request) {
    NativeWindow* window = target_window(app, request);
    if (!window) return request.reply.fail("window not found");
    change(*window);
    request.reply.ok(nullptr);
  };
}

// Like window_setter, but the reply carries the bool that the query returns.
OperationHandler window_query(GtkApp& app, bool (*query)(NativeWindow&)) {
  return [&app, query](CommandRequest request) {
    NativeWindow* window = target_window(app, request);
    if (!window) return request.reply.fail("window not found");
    request.reply.ok(query(*window));
  };
}

}  // namespace

FrameworkOperations::FrameworkOperations(GtkApp& app, const std::vector<Extension>& extensions)
    : app_(app) {
  // Takes no arguments and lists every window with its label and visibility; with no windows the
  // reply is an empty array.
  handlers_["window.list"] = [&app](CommandRequest request) {
    Json list = Json::array();
    for (NativeWindow* window : app.windows()) {
      list.push_back(
          {{"label", window->attributes.label}, {"visible", native_is_visible(*window)}});
    }
    request.reply.ok(std::move(list));
  };
  handlers_["window.show"] = window_setter(app, native_show);
  handlers_["window.hide"] = window_setter(app, native_hide);
  handlers_["window.focus"] = window_setter(app, native_focus);
  handlers_["window.unminimize"] = window_setter(app, native_unminimize);
  handlers_["window.start_dragging"] = window_setter(app, native_start_dragging);
  handlers_["window.is_visible"] = window_query(app, native_is_visible);
  handlers_["window.is_minimized"] = window_query(app, native_is_minimized);
  // Both coordinates are read and checked before the window is looked up, so a bad argument is
  // reported even when no such window exists.
  handlers_["window.set_position"] = [&app](CommandRequest request) {
    auto x = read_i32_argument(request, "window.set_position", "x");
    if (!x) return request.reply.fail(x.error_text());
    auto y = read_i32_argument(request, "window.set_position", "y");
    if (!y) return request.reply.fail(y.error_text());
    NativeWindow* window = target_window(app, request);
    if (!window) return request.reply.fail("window not found");
    native_set_position(*window, {x.value(), y.value()});
    request.reply.ok(nullptr);
  };
  handlers_["window.set_title"] = [&app](CommandRequest request) {
    auto title = read_string_argument(request, "window.set_title", "title");
    if (!title) return request.reply.fail(title.error_text());
    NativeWindow* window = target_window(app, request);
    if (!window) return request.reply.fail("window not found");
    gtk_window_set_title(GTK_WINDOW(window->window), title.value().c_str());
    request.reply.ok(nullptr);
  };
  // The event is recorded only on the caller's window, never on a "label" target. A caller whose
  // window is not found still gets ok, and nothing is recorded.
  handlers_["event.listen"] = [&app](CommandRequest request) {
    auto event = read_string_argument(request, "event.listen", "event");
    if (!event) return request.reply.fail(event.error_text());
    if (NativeWindow* window = app.find_window(request.window_label)) {
      window->listened_events.insert(event.value());
      app.warm_up_page_events(*window);
    }
    request.reply.ok(nullptr);
  };
  handlers_["event.unlisten"] = [&app](CommandRequest request) {
    auto event = read_string_argument(request, "event.unlisten", "event");
    if (!event) return request.reply.fail(event.error_text());
    if (NativeWindow* window = app.find_window(request.window_label)) {
      window->listened_events.erase(event.value());
    }
    request.reply.ok(nullptr);
  };
  handlers_["event.emit"] = [&app](CommandRequest request) {
    auto event = read_string_argument(request, "event.emit", "event");
    if (!event) return request.reply.fail(event.error_text());
    // When "payload" is absent, the event carries JSON null.
    auto payload = request.args.value("payload", Json());
    auto sent = app.emit_event(event.value(), payload);
    if (!sent) return request.reply.fail(sent.error_text());
    request.reply.ok(nullptr);
  };
  handlers_["global-shortcut.register"] = [&app](CommandRequest request) {
    auto shortcut = read_string_argument(request, "global-shortcut.register", "shortcut");
    if (!shortcut) return request.reply.fail(shortcut.error_text());
    auto done = app.hotkeys().register_shortcut(shortcut.value());
    if (!done) return request.reply.fail(done.error_text());
    request.reply.ok(nullptr);
  };
  handlers_["global-shortcut.unregister"] = [&app](CommandRequest request) {
    auto shortcut = read_string_argument(request, "global-shortcut.unregister", "shortcut");
    if (!shortcut) return request.reply.fail(shortcut.error_text());
    auto done = app.hotkeys().unregister_shortcut(shortcut.value());
    if (!done) return request.reply.fail(done.error_text());
    request.reply.ok(nullptr);
  };
  // Assignment by key means a later entry replaces an earlier one. An extension named "window"
  // with an operation "show" would replace the built-in "window.show".
  for (const auto& extension : extensions) {
    for (const auto& [name, handler] : extension.operations) {
      handlers_[extension.name + "." + name] = handler;
    }
  }
}

void FrameworkOperations::dispatch(NativeWindow& window, CommandRequest request) {
  const auto& grant = app_.context().grant;
  // Without a grant every operation is refused. The grant is judged by the calling window's label,
  // even when "label" names another window. Refusal is checked before the lookup, so a refused
  // unknown name reports refusal rather than not found.
  if (!grant || !is_operation_allowed(*grant, window.attributes.label, request.name)) {
    request.reply.fail(operation_refused_text(request.name, window.attributes.label));
    return;
  }
  auto found = handlers_.find(request.name);
  if (found == handlers_.end()) {
    request.reply.fail(command_not_found_text(request.name));
    return;
  }
  // The request is moved into the handler, which owns its reply from here on.
  found->second(std::move(request));
}

}  // namespace shell::gtk
