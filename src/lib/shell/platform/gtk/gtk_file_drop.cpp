#include "shell/platform/gtk/gtk_file_drop.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "shell/pages/content_type.hpp"
#include "shell/pages/uri_list.hpp"
#include "shell/platform/gtk/gtk_app.hpp"

namespace shell::gtk {

namespace {

constexpr char kFilesKey[] = "lumacrest-drop-files";  // on a drag context: its file list
constexpr char kDroppedKey[] = "lumacrest-dropped";   // on a drag context: dropped, accepted
constexpr char kStateKey[] = "lumacrest-file-drop";   // on a view: its FileDrop
constexpr std::uintmax_t kMaxPictureBytes = 256ull * 1024 * 1024;

using Files = std::vector<std::string>;

struct Picture {
  std::string type;
  std::string bytes;
};

struct FileDrop {
  // The picture of the last accepted drop, read when it was dropped, until the page takes
  // it or another drag comes over the view.
  std::optional<Result<Picture>> picture;
  // The drag now over the view; only compared, never used.
  GdkDragContext* current = nullptr;
};

// A drag the application itself started (the page dragging its own content) names what
// the page chose, not what the user picked in another program: it is never read.
bool from_this_application(GdkDragContext* context) {
  return gtk_drag_get_source_widget(context) != nullptr;
}

Result<std::string> read_bytes(int fd, std::size_t size) {
  std::string bytes(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd, bytes.data() + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return make_error("the dropped file cannot be read");
    if (n == 0) break;  // it shrank meanwhile
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

// The file under the path itself, never a link's target, as a picture by its first bytes.
Result<Picture> read_picture(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return make_error("the dropped file cannot be read");
  struct stat info {};
  Result<std::string> bytes = make_error("the dropped file cannot be read");
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    // a FIFO, device or folder: nothing to read, or never an end to it
  } else if (static_cast<std::uintmax_t>(info.st_size) > kMaxPictureBytes) {
    bytes = make_error("the dropped file is too large");
  } else {
    bytes = read_bytes(fd, static_cast<std::size_t>(info.st_size));
  }
  ::close(fd);
  if (!bytes) return bytes.error();
  auto type = picture_type_of(bytes.value());
  if (!type) return make_error("the dropped file is not a picture");
  return Picture{std::string(*type), std::move(bytes.value())};
}

FileDrop* state_of(GtkWidget* view) {
  return static_cast<FileDrop*>(g_object_get_data(G_OBJECT(view), kStateKey));
}

// Reads the first file of an accepted drop once both the drop and its file list are there.
void read_when_ready(FileDrop& state, GdkDragContext* context) {
  if (!g_object_get_data(G_OBJECT(context), kDroppedKey)) return;
  auto* files = static_cast<Files*>(g_object_get_data(G_OBJECT(context), kFilesKey));
  if (!files) return;
  state.picture = files->empty() ? Result<Picture>(make_error("nothing was dropped"))
                                 : read_picture(files->front());
  // Read once: the list goes with the reading.
  g_object_set_data(G_OBJECT(context), kFilesKey, nullptr);
  g_object_set_data(G_OBJECT(context), kDroppedKey, nullptr);
}

void on_drag_data_received(GtkWidget* view, GdkDragContext* context, gint, gint,
                           GtkSelectionData* data, guint, guint, gpointer) {
  if (from_this_application(context)) return;
  if (gtk_selection_data_get_target(data) != gdk_atom_intern_static_string("text/uri-list")) {
    return;
  }
  const int length = gtk_selection_data_get_length(data);
  const auto* bytes = reinterpret_cast<const char*>(gtk_selection_data_get_data(data));
  if (length <= 0 || !bytes) return;
  auto* files = new Files(file_paths_from_uri_list(std::string_view(bytes, length)));
  g_object_set_data_full(G_OBJECT(context), kFilesKey, files,
                         [](gpointer list) { delete static_cast<Files*>(list); });
  if (auto* state = state_of(view)) read_when_ready(*state, context);
}

gboolean on_drag_motion(GtkWidget*, GdkDragContext* context, gint, gint, guint, gpointer data) {
  auto* state = static_cast<FileDrop*>(data);
  if (state->current != context) {
    // Another drag: whatever an earlier drop left is forgotten.
    state->current = context;
    state->picture.reset();
  }
  return FALSE;  // WebKit goes on to handle the motion
}

gboolean on_drag_drop(GtkWidget*, GdkDragContext* context, gint, gint, guint, gpointer data) {
  auto* state = static_cast<FileDrop*>(data);
  state->picture.reset();
  // The view takes the drop only when the page accepted the drag's last position; a drop it
  // refuses is never read.
  if (!from_this_application(context) && gdk_drag_context_get_selected_action(context) != 0) {
    g_object_set_data(G_OBJECT(context), kDroppedKey, GINT_TO_POINTER(1));
    read_when_ready(*state, context);
  }
  return FALSE;  // WebKit goes on to deliver the drop to the page
}

}  // namespace

void watch_file_drops(WebKitWebView* view) {
  auto* state = new FileDrop();
  g_object_set_data_full(G_OBJECT(view), kStateKey, state,
                         [](gpointer drop) { delete static_cast<FileDrop*>(drop); });
  // These run before the web view's own handlers and only look at the drag.
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drag_data_received), nullptr);
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_drag_motion), state);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), state);
}

Result<ServedAsset> take_dropped_picture(WebKitWebView* view) {
  FileDrop* state = view ? state_of(GTK_WIDGET(view)) : nullptr;
  if (!state || !state->picture) return make_error("nothing was dropped");
  Result<Picture> picture = std::move(*state->picture);
  state->picture.reset();  // served once, then forgotten
  if (!picture) return picture.error();
  return ServedAsset{200, std::move(picture.value().type), std::move(picture.value().bytes),
                     std::nullopt};
}

}  // namespace shell::gtk
