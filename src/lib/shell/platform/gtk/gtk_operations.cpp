// The framework operations that pages call on their own or another window
// ("window.*") and on events ("event.*"), and the check of each call against the
// permission grant.

#include "shell/permissions.hpp"
#include "shell/platform/gtk/gtk_app.hpp"
#include "shell/platform/gtk/gtk_window_proxy.hpp"

namespace shell::gtk {

namespace {

// The window an operation acts on: "label" in the arguments, else the caller's own.
NativeWindow* target_window(GtkApp& app, const CommandRequest& request) {
  auto label = request.args.find("label");
  if (label != request.args.end() && label->is_string()) {
    return app.find_window(label->get<std::string>());
  }
  return app.find_window(request.window_label);
}

OperationHandler window_setter(GtkApp& app, void (*change)(NativeWindow&)) {
  return [&app, change](CommandRequest request) {
    NativeWindow* window = target_window(app, request);
    if (!window) return request.reply.fail("window not found");
    change(*window);
    request.reply.ok(nullptr);
  };
}

OperationHandler window_query(GtkApp& app, bool (*query)(NativeWindow&)) {
  return [&app, query](CommandRequest request) {
    NativeWindow* window = target_window(app, request);
    if (!window) return request.reply.fail("window not found");
    request.reply.ok(query(*window));
  };
}

}  // namespace

void GtkApp::register_builtin_operations() {
  GtkApp& app = *this;
  operations_["window.list"] = [&app](CommandRequest request) {
    Json list = Json::array();
    for (NativeWindow* window : app.windows()) {
      list.push_back(
          {{"label", window->attributes.label}, {"visible", native_is_visible(*window)}});
    }
    request.reply.ok(std::move(list));
  };
  operations_["window.show"] = window_setter(app, native_show);
  operations_["window.hide"] = window_setter(app, native_hide);
  operations_["window.focus"] = window_setter(app, native_focus);
  operations_["window.unminimize"] = window_setter(app, native_unminimize);
  operations_["window.start_dragging"] = window_setter(app, native_start_dragging);
  operations_["window.is_visible"] = window_query(app, native_is_visible);
  operations_["window.is_minimized"] = window_query(app, native_is_minimized);
  operations_["window.set_position"] = [&app](CommandRequest request) {
    auto x = read_i32_argument(request, "window.set_position", "x");
    if (!x) return request.reply.fail(x.error_text());
    auto y = read_i32_argument(request, "window.set_position", "y");
    if (!y) return request.reply.fail(y.error_text());
    NativeWindow* window = target_window(app, request);
    if (!window) return request.reply.fail("window not found");
    native_set_position(*window, {x.value(), y.value()});
    request.reply.ok(nullptr);
  };
  operations_["window.set_title"] = [&app](CommandRequest request) {
    auto title = read_string_argument(request, "window.set_title", "title");
    if (!title) return request.reply.fail(title.error_text());
    NativeWindow* window = target_window(app, request);
    if (!window) return request.reply.fail("window not found");
    gtk_window_set_title(GTK_WINDOW(window->window), title.value().c_str());
    request.reply.ok(nullptr);
  };
  operations_["event.listen"] = [&app](CommandRequest request) {
    auto event = read_string_argument(request, "event.listen", "event");
    if (!event) return request.reply.fail(event.error_text());
    if (NativeWindow* window = app.find_window(request.window_label)) {
      window->listened_events.insert(event.value());
      app.warm_up_page_events(*window);
    }
    request.reply.ok(nullptr);
  };
  operations_["event.unlisten"] = [&app](CommandRequest request) {
    auto event = read_string_argument(request, "event.unlisten", "event");
    if (!event) return request.reply.fail(event.error_text());
    if (NativeWindow* window = app.find_window(request.window_label)) {
      window->listened_events.erase(event.value());
    }
    request.reply.ok(nullptr);
  };
  operations_["event.emit"] = [&app](CommandRequest request) {
    auto event = read_string_argument(request, "event.emit", "event");
    if (!event) return request.reply.fail(event.error_text());
    auto payload = request.args.value("payload", Json());
    auto sent = app.emit_event(event.value(), payload);
    if (!sent) return request.reply.fail(sent.error_text());
    request.reply.ok(nullptr);
  };
  operations_["global-shortcut.register"] = [&app](CommandRequest request) {
    auto shortcut = read_string_argument(request, "global-shortcut.register", "shortcut");
    if (!shortcut) return request.reply.fail(shortcut.error_text());
    auto done = app.hotkeys().register_shortcut(shortcut.value());
    if (!done) return request.reply.fail(done.error_text());
    request.reply.ok(nullptr);
  };
  operations_["global-shortcut.unregister"] = [&app](CommandRequest request) {
    auto shortcut = read_string_argument(request, "global-shortcut.unregister", "shortcut");
    if (!shortcut) return request.reply.fail(shortcut.error_text());
    auto done = app.hotkeys().unregister_shortcut(shortcut.value());
    if (!done) return request.reply.fail(done.error_text());
    request.reply.ok(nullptr);
  };
  for (auto& extension : extensions_) {
    for (auto& [name, handler] : extension.operations) {
      operations_[extension.name + "." + name] = handler;
    }
  }
}

bool GtkApp::dispatch_framework_operation(NativeWindow& window, CommandRequest request) {
  if (!context_.grant ||
      !is_operation_allowed(*context_.grant, window.attributes.label, request.name)) {
    request.reply.fail(operation_refused_text(request.name, window.attributes.label));
    return true;
  }
  auto found = operations_.find(request.name);
  if (found == operations_.end()) {
    request.reply.fail(command_not_found_text(request.name));
    return true;
  }
  found->second(std::move(request));
  return true;
}

}  // namespace shell::gtk
