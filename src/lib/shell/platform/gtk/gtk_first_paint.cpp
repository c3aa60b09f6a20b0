#include "shell/platform/gtk/gtk_first_paint.hpp"

#include <jsc/jsc.h>

#include <map>
#include <nlohmann/json.hpp>

#include "shell/platform/gtk/gtk_app.hpp"

namespace shell::gtk {

namespace {

constexpr char kCoverKey[] = "lumacrest-cover";
// Whatever becomes of the page, the view is revealed after this long.
constexpr guint kRevealAnywaySeconds = 10;

// Once the page has painted its first content (or, where that is never reported, after
// the frames that follow its load), and whenever the root element's class or style changes
// (a theme switch), the page reports its background colour. Two frames after the first
// content it reports that this frame has been drawn through to the window: the painting is
// done by then, not only its recording.
constexpr char kPaintScript[] = R"JS((function () {
  "use strict";
  var channel = window.webkit && window.webkit.messageHandlers &&
      window.webkit.messageHandlers[@CHANNEL@];
  if (!channel) return;
  function background() {
    var colour = document.body ? getComputedStyle(document.body).backgroundColor : "";
    if (!colour || colour === "transparent" || colour === "rgba(0, 0, 0, 0)") {
      colour = getComputedStyle(document.documentElement).backgroundColor;
    }
    return colour;
  }
  var reported = false;
  function report(painted) {
    channel.postMessage(JSON.stringify({ painted: painted, background: background() }));
    if (!painted || reported) return;
    reported = true;
    requestAnimationFrame(function () { requestAnimationFrame(function () {
      channel.postMessage(JSON.stringify({ drawn: true }));
    }); });
  }
  // The frame with the first content is on its way to the screen: waiting for the frames
  // after the load as well kept the cover up for another frame or two of drawing.
  if (window.PerformanceObserver) {
    try {
      new PerformanceObserver(function (list, observer) {
        if (list.getEntriesByName("first-contentful-paint").length === 0) return;
        observer.disconnect();
        report(true);
      }).observe({ type: "paint", buffered: true });
    } catch (unsupported) {
      // No paint timing here: the report after the load reveals the view.
    }
  }
  window.addEventListener("load", function () {
    requestAnimationFrame(function () { requestAnimationFrame(function () { report(true); }); });
    new MutationObserver(function () { report(false); }).observe(document.documentElement,
        { attributes: true, attributeFilter: ["class", "style"] });
  });
})();
)JS";

std::string paint_script(const std::string& channel) {
  std::string script(kPaintScript);
  const std::string_view placeholder = "@CHANNEL@";
  script.replace(script.find(placeholder), placeholder.size(), nlohmann::json(channel).dump());
  return script;
}

// UI thread only: toplevels shown early, by label, until their window takes them.
std::map<std::string, GtkWidget*>& early_windows() {
  static std::map<std::string, GtkWidget*> windows;
  return windows;
}

// UI thread only: what the cover paints and where its colour is kept, per toplevel.
struct Cover {
  GtkWidget* area = nullptr;
  std::string colour_file;
  GdkRGBA colour{1, 1, 1, 1};
  std::string stored_text;
  bool revealed = false;
};

Cover* cover_of(GtkWidget* toplevel) {
  return static_cast<Cover*>(g_object_get_data(G_OBJECT(toplevel), kCoverKey));
}

gboolean on_cover_draw(GtkWidget*, cairo_t* cr, gpointer data) {
  auto* cover = static_cast<Cover*>(data);
  gdk_cairo_set_source_rgba(cr, &cover->colour);
  cairo_paint(cr);
  return TRUE;
}

// The X server fills a mapped window with its background before the client draws
// anything, so the window shows this colour while the UI thread is still busy starting
// (and when it is exposed again before a redraw).
void set_server_background(GtkWidget* toplevel, GdkRGBA colour) {
  GdkWindow* window = gtk_widget_get_window(toplevel);
  if (!window) return;
  colour.alpha = 1;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_set_background_rgba(window, &colour);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

GdkRGBA stored_colour(const std::string& file, std::string& text) {
  GdkRGBA colour{1, 1, 1, 1};  // a web view's own background before any page
  gchar* contents = nullptr;
  if (g_file_get_contents(file.c_str(), &contents, nullptr, nullptr)) {
    text = g_strstrip(contents);
    GdkRGBA parsed;
    if (gdk_rgba_parse(&parsed, text.c_str())) colour = parsed;
    g_free(contents);
  }
  colour.alpha = 1;
  return colour;
}

void reveal(Cover& cover) {
  if (cover.revealed) return;
  cover.revealed = true;
  gtk_widget_hide(cover.area);
}

// True when `text` is a new colour for the cover.
bool remember_colour(Cover& cover, const std::string& text) {
  GdkRGBA parsed;
  if (text.empty() || text == cover.stored_text || !gdk_rgba_parse(&parsed, text.c_str())) {
    return false;
  }
  cover.stored_text = text;
  cover.colour = parsed;
  CharPtr folder(g_path_get_dirname(cover.colour_file.c_str()));
  g_mkdir_with_parents(folder.get(), 0700);
  // Only a cosmetic hint for the next start: a failed write is ignored.
  (void)g_file_set_contents(cover.colour_file.c_str(), text.c_str(), -1, nullptr);
  return true;
}

void on_paint_report(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  JSCValue* message = webkit_javascript_result_get_js_value(result);
  auto* window = static_cast<NativeWindow*>(data);
  Cover* cover = cover_of(window->window);
  if (!cover || !jsc_value_is_string(message)) return;
  const char* uri = webkit_web_view_get_uri(window->view);
  if (!uri || !window->app->context().page_names.is_own(uri)) return;
  CharPtr text(jsc_value_to_string(message));
  auto report = nlohmann::json::parse(text ? text.get() : "", nullptr, false);
  if (!report.is_object()) return;
  auto background = report.find("background");
  if (background != report.end() && background->is_string()) {
    if (remember_colour(*cover, background->get<std::string>())) {
      set_server_background(window->window, cover->colour);
    }
  }
  auto painted = report.find("painted");
  if (painted != report.end() && painted->is_boolean() && painted->get<bool>()) reveal(*cover);
  // The hidden pages wait until the first frame is drawn: started at the first paint, they
  // took the processor from the frame on its way to the window.
  auto drawn = report.find("drawn");
  if (drawn != report.end() && drawn->is_boolean() && drawn->get<bool>()) {
    window->app->first_page_shown();
  }
}

}  // namespace

void show_window_early(const WindowAttributes& attributes, const std::string& product_name,
                       const std::string& colour_folder) {
  auto* cover = new Cover();
  CharPtr file(g_build_filename(colour_folder.c_str(), attributes.label.c_str(), nullptr));
  cover->colour_file = file.get();
  cover->colour = stored_colour(cover->colour_file, cover->stored_text);

  GtkWidget* toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(toplevel);
  gtk_window_set_title(window, attributes.title ? attributes.title->c_str() : product_name.c_str());
  gtk_window_set_decorated(window, attributes.decorations);
  gtk_window_set_resizable(window, attributes.resizable);
  gtk_window_set_default_size(window, static_cast<int>(attributes.width),
                              static_cast<int>(attributes.height));
  g_object_set_data_full(G_OBJECT(toplevel), kCoverKey, cover,
                         [](gpointer data) { delete static_cast<Cover*>(data); });

  GtkWidget* overlay = gtk_overlay_new();
  cover->area = gtk_drawing_area_new();
  g_signal_connect(cover->area, "draw", G_CALLBACK(on_cover_draw), cover);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), cover->area);
  // Only a picture: pointer input goes to the page underneath, also while the cover shows.
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), cover->area, TRUE);
  gtk_container_add(GTK_CONTAINER(toplevel), overlay);
  gtk_widget_realize(toplevel);
  set_server_background(toplevel, cover->colour);
  gtk_widget_show_all(toplevel);
  early_windows()[attributes.label] = toplevel;
  // Closed before its page came: nothing is left to hand over.
  g_signal_connect(toplevel, "destroy", G_CALLBACK(+[](GtkWidget* gone, gpointer) {
                     std::erase_if(early_windows(),
                                   [gone](const auto& entry) { return entry.second == gone; });
                   }),
                   nullptr);

  // On screen without waiting for the main loop's first frame.
  gdk_display_flush(gtk_widget_get_display(toplevel));
}

GtkWidget* take_early_window(const std::string& label) {
  auto found = early_windows().find(label);
  if (found == early_windows().end()) return nullptr;
  GtkWidget* toplevel = found->second;
  early_windows().erase(found);
  return toplevel;
}

GtkContainer* view_parent(GtkWidget* toplevel) {
  if (!cover_of(toplevel)) return GTK_CONTAINER(toplevel);
  return GTK_CONTAINER(gtk_bin_get_child(GTK_BIN(toplevel)));
}

void watch_first_paint(NativeWindow& window) {
  Cover* cover = cover_of(window.window);
  if (!cover) return;
  // Until the page paints, the view shows the same colour as the cover.
  webkit_web_view_set_background_color(window.view, &cover->colour);
  // The window was shown before its view existed, so GTK gave nothing the focus: keys typed
  // into the window (a paste, the in-app shortcut) must reach the page as usual.
  if (!gtk_window_get_focus(GTK_WINDOW(window.window))) {
    gtk_widget_grab_focus(GTK_WIDGET(window.view));
  }
  WebKitUserContentManager* manager = window.content_manager.get();
  const PageNames& names = window.app->context().page_names;
  const std::string own_pages = names.origin_pattern();
  const char* allowed[] = {own_pages.c_str(), nullptr};
  const std::string source = paint_script(names.paint_channel);
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler(manager, names.paint_channel.c_str());
  const std::string signal = "script-message-received::" + names.paint_channel;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_paint_report), &window);
  auto* toplevel = window.window;
  g_object_ref(toplevel);
  g_timeout_add_seconds_full(
      G_PRIORITY_DEFAULT, kRevealAnywaySeconds,
      [](gpointer data) -> gboolean {
        if (Cover* late = cover_of(static_cast<GtkWidget*>(data))) reveal(*late);
        return G_SOURCE_REMOVE;
      },
      toplevel, [](gpointer data) { g_object_unref(data); });
}

bool awaits_first_paint(const NativeWindow& window) {
  const Cover* cover = cover_of(window.window);
  return cover && !cover->revealed;
}

}  // namespace shell::gtk
