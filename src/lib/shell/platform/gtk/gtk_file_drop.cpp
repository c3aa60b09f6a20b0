#include "shell/platform/gtk/gtk_file_drop.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "shell/pages/content_type.hpp"
#include "shell/pages/uri_list.hpp"
#include "shell/platform/gtk/gtk_app.hpp"

namespace shell::gtk {

namespace {

constexpr char kFilesKey[] = "lumacrest-drop-files";  // on a drag context: its file list
constexpr char kStateKey[] = "lumacrest-file-drop";   // on a view: its FileDrop
constexpr std::uintmax_t kMaxPictureBytes = 256ull * 1024 * 1024;

using Files = std::vector<std::string>;

struct FileDrop {
  // The context of the last drop on the view; the files hang on it, so the files of
  // another drag can never be taken for this one, whichever order the data came in.
  ObjectPtr<GdkDragContext> last_drop;
};

void on_drag_data_received(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data,
                           guint, guint, gpointer) {
  if (gtk_selection_data_get_target(data) != gdk_atom_intern_static_string("text/uri-list")) {
    return;
  }
  const int length = gtk_selection_data_get_length(data);
  const auto* bytes = reinterpret_cast<const char*>(gtk_selection_data_get_data(data));
  if (length <= 0 || !bytes) return;
  auto* files = new Files(file_paths_from_uri_list(std::string_view(bytes, length)));
  g_object_set_data_full(G_OBJECT(context), kFilesKey, files,
                         [](gpointer list) { delete static_cast<Files*>(list); });
}

gboolean on_drag_drop(GtkWidget*, GdkDragContext* context, gint, gint, guint, gpointer state) {
  static_cast<FileDrop*>(state)->last_drop = retain(context);
  return FALSE;  // WebKit goes on to deliver the drop to the page
}

Files take_files(WebKitWebView* view) {
  auto* state = static_cast<FileDrop*>(g_object_get_data(G_OBJECT(view), kStateKey));
  if (!state || !state->last_drop) return {};
  ObjectPtr<GdkDragContext> context = std::move(state->last_drop);
  auto* files = static_cast<Files*>(g_object_get_data(G_OBJECT(context.get()), kFilesKey));
  return files ? *files : Files();
}

struct Picture {
  std::string type;
  std::string bytes;
};

Result<Picture> read_picture(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    return make_error("the dropped file cannot be read");
  }
  const auto size = std::filesystem::file_size(path, error);
  if (error || size > kMaxPictureBytes) return make_error("the dropped file is too large");
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return make_error("the dropped file cannot be read");
  std::string type(media_type_essence(content_type_for(path, bytes)));
  if (!type.starts_with("image/")) return make_error("the dropped file is not a picture");
  return Picture{std::move(type), std::move(bytes)};
}

}  // namespace

void watch_file_drops(WebKitWebView* view) {
  auto* state = new FileDrop();
  g_object_set_data_full(G_OBJECT(view), kStateKey, state,
                         [](gpointer drop) { delete static_cast<FileDrop*>(drop); });
  // These run before the web view's own handlers and only look at the drop.
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drag_data_received), nullptr);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), state);
}

Result<ServedAsset> take_dropped_picture(WebKitWebView* view) {
  const Files files = view ? take_files(view) : Files();
  if (files.empty()) return make_error("nothing was dropped");
  auto picture = read_picture(files.front());
  if (!picture) return picture.error();
  return ServedAsset{200, std::move(picture.value().type), std::move(picture.value().bytes),
                     std::nullopt};
}

}  // namespace shell::gtk
