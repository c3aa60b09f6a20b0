// The peer of the start-up benchmark: the least a WebKitGTK program does to show a page
// (one window, one view, the same heading on the same background as the main page).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1350, 900);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view),
                            "<body style='margin:0;height:100vh;display:flex;align-items:center;"
                            "justify-content:center;background:#fafaf9;font-family:sans-serif'>"
                            "<h1 style='font-size:24px'>LumaCrest</h1></body>",
                            nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
