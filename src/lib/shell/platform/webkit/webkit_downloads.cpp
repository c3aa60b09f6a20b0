#include "shell/platform/webkit/webkit_downloads.hpp"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "shell/pages/download_names.hpp"
#include "shell/platform/gtk/gtk_handles.hpp"

namespace shell::gtk {

namespace {

// The file a download was given, removed again when the download fails before writing it.
constexpr char kReservedKey[] = "lumacrest-reserved-path";

bool exists(const std::string& path) {
  return g_file_test(path.c_str(), G_FILE_TEST_EXISTS);
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  const std::string folder =
      download_folder(g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD), g_get_home_dir());
  g_mkdir_with_parents(folder.c_str(), 0755);
  const std::string base = download_base_name(suggested ? suggested : "");
  // The name is taken by creating the file, so two downloads at once never get the same one.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name =
        free_download_name(base, [&](const std::string& n) { return exists(folder + "/" + n); });
    const std::string path = folder + "/" + name;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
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
  webkit_download_cancel(download);
  return TRUE;
}

void on_failed(WebKitDownload* download, GError* error, gpointer) {
  g_printerr("lumacrest: download failed: %s\n", error ? error->message : "unknown error");
  const auto* reserved =
      static_cast<const char*>(g_object_get_data(G_OBJECT(download), kReservedKey));
  GStatBuf info;
  if (reserved && g_stat(reserved, &info) == 0 && info.st_size == 0) g_remove(reserved);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
}

}  // namespace

void watch_downloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace shell::gtk
