// The peer of the editor benchmark: the least a WebKitGTK program does to show a picture it is
// given as a PNG data URL (one window, one view, one image, no application code). Prints "loaded"
// once its page is, then reads one path a line on standard input, a file holding a data URL, and
// hands that text to the image; prints "given" once the page has it.
//
// Usage: bare_picture X Y   (the window's top-left corner on the screen)
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

WebKitWebView* view = nullptr;

void on_given(GObject* source, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                          result, &error);
  if (value) g_object_unref(value);
  if (error) {
    g_printerr("bare_picture: %s\n", error->message);
    g_error_free(error);
  }
  g_print("given\n");
}

gboolean on_line(GIOChannel* channel, GIOCondition, gpointer) {
  gchar* line = nullptr;
  gsize length = 0;
  if (g_io_channel_read_line(channel, &line, &length, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }
  g_strstrip(line);
  gchar* text = nullptr;
  if (g_file_get_contents(line, &text, nullptr, nullptr)) {
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "url", "s", text);
    webkit_web_view_call_async_javascript_function(view, "document.getElementById('p').src = url;",
                                                   -1, g_variant_dict_end(&arguments), nullptr,
                                                   nullptr, nullptr, on_given, nullptr);
    g_free(text);
  }
  g_free(line);
  return G_SOURCE_CONTINUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_FINISHED) g_print("loaded\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each answer reaches the benchmark at once
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1350, 900);
  if (argc >= 3) gtk_window_move(GTK_WINDOW(window), std::atoi(argv[1]), std::atoi(argv[2]));
  view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webkit_web_view_load_html(view,
                            "<body style='margin:0;height:100vh;background:#fafaf9'>"
                            "<img id='p' style='display:block;max-width:100%;max-height:100%;"
                            "margin:auto'></body>",
                            nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), on_line, nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
