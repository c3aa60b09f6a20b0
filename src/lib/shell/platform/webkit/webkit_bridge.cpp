/*
 * Connects each window's WebKit view to the shell. create_web_view injects the bridge script,
 * routes the page's replying script messages through answer_script_message into
 * GtkApp::handle_page_call, and limits navigation to the application's own origin. Replies are
 * posted back to the UI thread and dropped once the window's alive flag is cleared. Events reach
 * the page in one of three ways: through the web process channel once the page reports it is
 * ready, as a direct JavaScript call, or as a stored payload path for large texts. The message
 * handler receives the window's address as its data, and disconnect_bridge removes it by that same
 * address.
 */
#include "shell/platform/webkit/webkit_bridge.hpp"

#include <jsc/jsc.h>

#include <string>

#include "shell/bridge/bridge_protocol.hpp"
#include "shell/bridge/page_events_protocol.hpp"
#include "shell/pages/download_names.hpp"
#include "shell/platform/gtk/gtk_app.hpp"
#include "shell/platform/gtk/gtk_test_control.hpp"
#include "shell/platform/webkit/webkit_page_events.hpp"

namespace shell::gtk {

namespace {

// A null URI never counts as the application's own.
bool is_own_origin(const PageNames& names, const char* uri) {
  return uri && names.is_own(uri);
}

// Downloads need all four conditions: a URI, a current page on the own origin, a real link click
// rather than a script or form navigation, and a URI of the page download form under the origin
// prefix.
bool is_page_download(const PageNames& names, WebKitWebView* view, WebKitNavigationAction* action,
                      const char* uri) {
  return uri && is_own_origin(names, webkit_web_view_get_uri(view)) &&
         webkit_navigation_action_get_navigation_type(action) ==
             WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
         is_page_download_uri(uri, names.origin_prefix());
}

// The data is the GtkApp. Navigations are downloaded, allowed or ignored, and new-window requests
// are always ignored. Any other decision type returns FALSE, so WebKit's default handling applies.
gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  const PageNames& names = static_cast<const GtkApp*>(data)->context().page_names;
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(navigation);
      WebKitURIRequest* request = webkit_navigation_action_get_request(action);
      const char* uri = webkit_uri_request_get_uri(request);
      // A page's link to its own data: or blob: URL with a download name saves a file.
      if (is_page_download(names, view, action, uri)) {
        webkit_policy_decision_download(decision);
        return TRUE;
      }
      // The pages never leave their own origin; anything else is refused here.
      if (is_own_origin(names, uri) || g_strcmp0(uri, "about:blank") == 0) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    default:
      return FALSE;
  }
}

// Returning null makes no new view, so window.open and links aimed at new windows open nothing.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;
}

// The context reply values are made in. The message's own context belongs to WebKit and
// is torn down on its own schedule, so replies that come later must not use it.
JSCContext* reply_context() {
  // Made on the first call and never freed; only the posted reply tasks use it, on the UI thread.
  static JSCContext* context = jsc_context_new();
  return context;
}

// Replies travel back to the UI thread before they touch WebKit, and are dropped when
// the window is gone. WebKit's reply object is let go on the UI thread as well, whatever
// thread lets go of the channel last: a reply released unanswered answers the page by
// itself, which must not happen on a task thread (nor after the loop, off its thread).
ReplyChannel make_reply_channel(GtkApp& app, NativeWindow& window,
                                WebKitScriptMessageReply* reply) {
  // Holds the single reference taken below. Copying is deleted so that reference is released
  // exactly once, on the UI thread.
  struct Pending {
    Pending(GtkApp& owner, WebKitScriptMessageReply* owned) : app(owner), reply(owned) {}
    ~Pending() {
      app.release_on_ui_thread(
          [](gpointer object) {
            webkit_script_message_reply_unref(static_cast<WebKitScriptMessageReply*>(object));
          },
          reply);
    }
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    GtkApp& app;
    WebKitScriptMessageReply* reply;
  };
  auto pending = std::make_shared<Pending>(app, webkit_script_message_reply_ref(reply));
  // The copied alive flag stays readable after the window record itself is freed.
  auto alive = window.alive;
  GtkApp* app_ptr = &app;
  // The channel may be answered from any thread, so it only formats the text and posts. If the
  // window is gone, the task returns unanswered, and dropping pending then lets the reply answer
  // the page by itself.
  return ReplyChannel([app_ptr, pending, alive](Result<ReplyValue> result) mutable {
    auto text = std::make_shared<std::string>(bridge_reply_text(result));
    app_ptr->post([pending = std::move(pending), alive, text] {
      if (!alive->load()) return;
      ObjectPtr<JSCValue> value(jsc_value_new_string(reply_context(), text->c_str()));
      webkit_script_message_reply_return_value(pending->reply, value.get());
    });
  });
}

// The message's whole text: a NUL inside it stays, so the reader can refuse it instead
// of running what comes before it.
std::string message_text(JSCValue* message) {
  // A null result, for instance from a failed conversion, yields an empty text.
  BytesPtr bytes(jsc_value_to_string_as_bytes(message));
  if (!bytes) return {};
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  return data ? std::string(data, size) : std::string();
}

void answer_script_message(NativeWindow& window, JSCValue* message, ReplyChannel channel) {
  // The page now shown is checked, not the page that registered the handler, since a navigation
  // may have replaced it.
  if (!is_own_page(window)) {
    channel.fail("the bridge answers only the application's own pages");
    return;
  }
  if (!jsc_value_is_string(message)) {
    channel.fail("bridge message must be a JSON text");
    return;
  }
  window.app->handle_page_call(window, message_text(message), std::move(channel));
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* message,
                           WebKitScriptMessageReply* reply, gpointer data) {
  auto* window = static_cast<NativeWindow*>(data);
  run_guarded("a page call", [&] {
    ReplyChannel channel = make_reply_channel(*window->app, *window, reply);
    ReplyChannel fallback = channel;
    // fallback is a copy taken before the channel is moved, so a throw while reading can still
    // answer the page.
    if (!run_guarded("reading a page call",
                     [&] { answer_script_message(*window, message, std::move(channel)); })) {
      fallback.fail("the page call could not be read");
    }
  });
  return TRUE;
}

// body runs as a function body with event and value as its arguments. Its result and any error are
// not awaited.
void call_page(NativeWindow& window, const char* body, const char* event, const char* value) {
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert_value(&arguments, "event", g_variant_new_string(event));
  g_variant_dict_insert_value(&arguments, "value", g_variant_new_string(value));
  webkit_web_view_call_async_javascript_function(window.view, body, -1,
                                                 g_variant_dict_end(&arguments), nullptr, nullptr,
                                                 nullptr, nullptr, nullptr);
}

// payload_text is JSON text, handed to the page as a string. The script checks that the bridge
// defined the delivery function.
void deliver(NativeWindow& window, const char* event, const std::string& payload_text) {
  if (!is_own_page(window)) return;
  if (window.page_events_ready) return send_text_event(window, event, payload_text);
  call_page(window, "if (window.__LUMACREST_DELIVER__) window.__LUMACREST_DELIVER__(event, value);",
            event, payload_text.c_str());
}

}  // namespace

// The bridge script goes only into the top frame, at document start, on pages matching the
// own-origin pattern. The signal detail selects this channel's messages alone.
WebKitWebView* create_web_view(GtkApp& app, NativeWindow& window) {
  window.content_manager.reset(webkit_user_content_manager_new());
  WebKitUserContentManager* manager = window.content_manager.get();
  const PageNames& names = app.context().page_names;
  const std::string script_source =
      bridge_user_script(window.attributes.label, names.bridge_channel);
  const std::string own_pages = names.origin_pattern();
  const char* allowed[] = {own_pages.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(script_source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      manager, names.bridge_channel.c_str(), nullptr);
  const std::string signal = "script-message-with-reply-received::" + names.bridge_channel;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_script_message), &window);

  // The first window that already has a view becomes the related view, so later views share its
  // web process. The first view uses the app's web context instead.
  WebKitWebView* related = nullptr;
  for (NativeWindow* other : app.windows()) {
    if (other->view) {
      related = other->view;
      break;
    }
  }
  GObject* object =
      related ? G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", manager,
                                      "related-view", related, nullptr))
              : G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", manager,
                                      "web-context", app.web_context(), nullptr));
  auto* view = WEBKIT_WEB_VIEW(object);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  // Swipe gestures would navigate back and forward outside the decide-policy path.
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  apply_test_view_settings(settings);
  // A transparent window needs a clear view background, or the view paints over it.
  if (window.attributes.transparent) {
    GdkRGBA clear = {0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
  }
  // on_decide_policy reads the page names from the app passed here.
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &app);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  watch_page_events(window, view);
  return view;
}

void window_close_requested(NativeWindow& window) {
  // Sent whether or not the page listens, unlike the resize event below.
  deliver(window, "window:close-requested", "null");
}

void window_resized(NativeWindow& window, int width, int height) {
  // Skips building the JSON when the page does not listen.
  if (!window.listened_events.count("window:resized")) return;
  nlohmann::json size = {{"width", width}, {"height", height}};
  deliver(window, "window:resized", json_text(size));
}

void window_destroyed(NativeWindow& window) {
  window.app->forget_window(&window);
}

void release_page_memory(NativeWindow& window) {
  // Only own pages get the release function from the web process, and the script still checks that
  // it exists. The evaluation's result is ignored.
  if (!is_own_page(window)) return;
  using page_events::kReleaseMemoryFunction;
  const std::string call = std::string("if (window.") + kReleaseMemoryFunction + ") window." +
                           kReleaseMemoryFunction + "();";
  webkit_web_view_evaluate_javascript(window.view, call.c_str(), -1, nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

void disconnect_bridge(NativeWindow& window) {
  WebKitUserContentManager* manager = window.content_manager.get();
  // A window whose view was never made has no manager and nothing connected.
  if (!manager) return;
  // Only our handler goes: unregistering the channel by name would take it from every
  // page of the shared web process.
  g_signal_handlers_disconnect_by_data(manager, &window);
}

void deliver_to_window(NativeWindow& window, std::string_view event,
                       const std::shared_ptr<const std::string>& payload_text) {
  std::string name(event);
  if (!window.listened_events.count(name)) return;
  if (!is_own_page(window)) return;
  // Once the page is ready, even large payloads go through the web process channel. Otherwise,
  // only texts under kStoredPayloadBytes go as a script argument.
  if (window.page_events_ready || payload_text->size() < kStoredPayloadBytes) {
    deliver(window, name.c_str(), *payload_text);
    return;
  }
  // Handing megabytes to a script as an argument is slow; the page fetches them from the
  // page server instead, which streams them.
  const std::string path = window.app->page_events().store_payload(payload_text);
  call_page(window,
            "if (window.__LUMACREST_DELIVER_STORED__) "
            "window.__LUMACREST_DELIVER_STORED__(event, value);",
            name.c_str(), path.c_str());
}

}  // namespace shell::gtk
