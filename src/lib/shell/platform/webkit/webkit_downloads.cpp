#include "shell/platform/webkit/webkit_downloads.hpp"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "shell/pages/download_names.hpp"
#include "shell/platform/gtk/gtk_handles.hpp"
#include "shell/platform/gtk/gtk_page_events.hpp"

namespace shell::gtk {

namespace {

// The file a download was given, removed again when the download fails before writing it.
constexpr char kReservedKey[] = "lumacrest-reserved-path";
// The name the page asked for, for the notice of a failure.
constexpr char kSuggestedKey[] = "lumacrest-suggested-name";
constexpr long kDefaultNameMax = 255;

// Whether anything stands under the name, a dangling link included (a test that follows
// links calls that name free, and the file cannot be created there all the same). A name
// that cannot be looked at (no folder, no access) counts as free: creating it then tells why.
bool taken(const std::string& path) {
  GStatBuf info;
  return g_lstat(path.c_str(), &info) == 0;
}

// The longest name the folder's file system takes, in bytes.
std::size_t name_max(const std::string& folder) {
  const long max = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return static_cast<std::size_t>(max > 0 ? max : kDefaultNameMax);
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  const std::string folder =
      download_folder(g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD), g_get_home_dir());
  g_mkdir_with_parents(folder.c_str(), 0755);
  const std::string base = download_base_name(suggested ? suggested : "");
  g_object_set_data_full(G_OBJECT(download), kSuggestedKey, g_strdup(base.c_str()), g_free);
  const std::size_t max = name_max(folder);
  // The name is taken by creating the file, so two downloads at once never get the same one.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = free_download_name(
        base, [&](const std::string& n) { return taken(folder + "/" + n); }, max);
    const std::string path = folder + "/" + name;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) break;
    ::close(fd);
    g_object_set_data_full(G_OBJECT(download), kReservedKey, g_strdup(path.c_str()), g_free);
    CharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri.get());
    return TRUE;
  }
  g_printerr("lumacrest: download not saved: no file could be created in %s\n", folder.c_str());
  webkit_download_cancel(download);  // reported to the page by the "failed" that follows
  return TRUE;
}

// The page that started the download hears of its failure ("download-failed", with the
// name it asked for), so the user is told and not left looking for a file.
void tell_page(GtkApp::PageServerLink* link, WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (!link->app || !view) return;
  const auto* name = static_cast<const char*>(g_object_get_data(G_OBJECT(download), kSuggestedKey));
  auto payload =
      std::make_shared<const std::string>(nlohmann::json{{"fileName", name ? name : ""}}.dump());
  for (NativeWindow* window : link->app->windows()) {
    if (window->view == view) deliver_to_window(*window, "download-failed", payload);
  }
}

void on_failed(WebKitDownload* download, GError* error, gpointer link) {
  g_printerr("lumacrest: download failed: %s\n", error ? error->message : "unknown error");
  const auto* reserved =
      static_cast<const char*>(g_object_get_data(G_OBJECT(download), kReservedKey));
  GStatBuf info;
  if (reserved && g_stat(reserved, &info) == 0 && info.st_size == 0) g_remove(reserved);
  tell_page(static_cast<GtkApp::PageServerLink*>(link), download);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer link) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), link);
}

}  // namespace

void watch_downloads(WebKitWebContext* context, GtkApp::PageServerLink* link) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), link);
}

}  // namespace shell::gtk
