/*
 * Sends events to a window's page through the web-process extension and tracks whether that page
 * has reported in. watch_page_events hooks the view so the extension's ready message sets the
 * window's page_events_ready flag, and an ended web process clears it together with
 * page_events_warm. Events with bytes are prepared once by make_data_url_event or
 * make_bytes_event, which write the bytes into a sealed memory file and build reusable parameters.
 * They are then sent to each window by send_data_url_event or send_bytes_event, and each message
 * carries a descriptor of that file.
 */
#include "shell/platform/webkit/webkit_page_events.hpp"

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "shell/bridge/page_events_protocol.hpp"
#include "shell/image/byte_buffers.hpp"
#include "shell/platform/gtk/gtk_app.hpp"

namespace shell::gtk {

namespace {

constexpr char kExtensionFile[] = "liblumacrest-page-events.so";

// Only a regular file counts: a folder or a dangling name under that file name does not, so the
// search moves on.
bool holds_extension(const std::string& folder) {
  CharPtr path(g_build_filename(folder.c_str(), kExtensionFile, nullptr));
  return g_file_test(path.get(), G_FILE_TEST_IS_REGULAR);
}

// Only the ready message is consumed; returning FALSE for any other name leaves it to the signal's
// other handlers.
gboolean on_view_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  if (g_strcmp0(webkit_user_message_get_name(message), page_events::kReadyMessage) != 0) {
    return FALSE;
  }
  static_cast<NativeWindow*>(data)->page_events_ready = true;
  return TRUE;
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  // A new web process reports in again once it has made the page.
  auto* window = static_cast<NativeWindow*>(data);
  window->page_events_ready = false;
  window->page_events_warm = false;
}

// Loops because write may store fewer bytes than asked: EINTR retries, while an error or a
// zero-byte write gives false. A size of 0 never enters the loop and succeeds.
bool write_all(int fd, const uint8_t* data, std::size_t size) {
  for (std::size_t written = 0; written < size;) {
    const ssize_t done = write(fd, data + written, size - written);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    written += static_cast<std::size_t>(done);
  }
  return true;
}

// A sealed memory file holding `size` bytes from `data`, or an empty descriptor.
UniqueFd sealed_memory_file(const uint8_t* data, std::size_t size) {
  // The file is made sealable. Once written, the shrink, grow and write seals fix its size and
  // content, and the seal seal stops seals from changing, so the mapped bytes match the size sent
  // in the parameters.
  UniqueFd memory(memfd_create("lumacrest-event", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!memory) return memory;
  if (!write_all(memory.get(), data, size) ||
      fcntl(memory.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) !=
          0) {
    // A failed write or seal closes the file and returns an empty descriptor, which callers test
    // with !memory.
    return UniqueFd();
  }
  return memory;
}

bool send_with_memory(NativeWindow& window, const char* name, GVariant* parameters,
                      const UniqueFd& memory) {
  // GLib's g_unix_fd_list_append adds a duplicate of the descriptor, so the prepared event keeps
  // its own and can be sent to every window.
  ObjectPtr<GUnixFDList> descriptors(G_UNIX_FD_LIST(g_unix_fd_list_new()));
  if (g_unix_fd_list_append(descriptors.get(), memory.get(), nullptr) < 0) return false;
  // No cancellable or reply callback: the message is sent and not answered.
  webkit_web_view_send_message_to_page(
      window.view, webkit_user_message_new_with_fd_list(name, parameters, descriptors.get()),
      nullptr, nullptr, nullptr);
  return true;
}

void send(NativeWindow& window, const char* name, GVariant* parameters) {
  webkit_web_view_send_message_to_page(window.view, webkit_user_message_new(name, parameters),
                                       nullptr, nullptr, nullptr);
}

}  // namespace

std::optional<std::string> find_web_extensions_directory() {
  // The real path from /proc/self/exe lets a symlinked binary still find the folder beside its
  // target; if it cannot be read, only the installed folder is tried.
  if (CharPtr executable{g_file_read_link("/proc/self/exe", nullptr)}) {
    CharPtr folder(g_path_get_dirname(executable.get()));
    CharPtr beside(g_build_filename(folder.get(), "web-extensions", nullptr));
    if (holds_extension(beside.get())) return std::string(beside.get());
  }
#ifdef LUMACREST_WEB_EXTENSIONS_DIR
  if (holds_extension(LUMACREST_WEB_EXTENSIONS_DIR))
    return std::string(LUMACREST_WEB_EXTENSIONS_DIR);
#endif
  return std::nullopt;
}

void watch_page_events(NativeWindow& window, WebKitWebView* view) {
  g_signal_connect(view, "user-message-received", G_CALLBACK(on_view_message), &window);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &window);
}

bool is_own_page(const NativeWindow& window) {
  const char* uri = webkit_web_view_get_uri(window.view);
  // A view with no address yet is not an own page.
  return uri && window.app->context().page_names.is_own(uri);
}

void send_text_event(NativeWindow& window, const char* event, const std::string& text) {
  send(window, page_events::kTextEventMessage, g_variant_new("(ss)", event, text.c_str()));
}

std::unique_ptr<DataUrlEvent> make_data_url_event(const char* event, const std::string& text,
                                                  const std::string& key, const DataUrl& url) {
  // The bytes go in a sealed memory file that the web process maps: one copy on the way,
  // where a message parameter would be copied several times over.
  auto prepared = std::make_unique<DataUrlEvent>();
  // A data URL without bytes still gets a memory file of size 0, with 0 as its size parameter.
  const std::size_t size = url.bytes ? url.bytes->size() : 0;
  prepared->memory = sealed_memory_file(url.bytes ? url.bytes->data() : nullptr, size);
  if (!prepared->memory) return nullptr;
  // ref_sink takes the floating variant, so VariantPtr holds a real reference and the same
  // parameters can go with every window's message.
  prepared->parameters.reset(
      g_variant_ref_sink(g_variant_new("(sssst)", event, text.c_str(), key.c_str(),
                                       url.mime_type.c_str(), static_cast<guint64>(size))));
  return prepared;
}

bool send_data_url_event(NativeWindow& window, const DataUrlEvent& prepared) {
  return send_with_memory(window, page_events::kDataUrlEventMessage, prepared.parameters.get(),
                          prepared.memory);
}

std::unique_ptr<BytesEvent> make_bytes_event(const char* event, const std::string& text,
                                             const std::string& key,
                                             const std::vector<uint8_t>& bytes) {
  auto prepared = std::make_unique<BytesEvent>();
  prepared->memory = sealed_memory_file(bytes.data(), bytes.size());
  if (!prepared->memory) return nullptr;
  prepared->parameters.reset(g_variant_ref_sink(g_variant_new(
      "(ssst)", event, text.c_str(), key.c_str(), static_cast<guint64>(bytes.size()))));
  return prepared;
}

bool send_bytes_event(NativeWindow& window, const BytesEvent& prepared) {
  return send_with_memory(window, page_events::kBytesEventMessage, prepared.parameters.get(),
                          prepared.memory);
}

void send_data_url_warm_up(NativeWindow& window, std::size_t size) {
  send(window, page_events::kWarmUpMessage, g_variant_new("(t)", static_cast<guint64>(size)));
}

void warm_up_memory_files(std::size_t size) {
  // Neither sealed nor sent: the file exists only to make the kernel supply pages, and is closed
  // at once.
  const int memory = memfd_create("lumacrest-warm-up", MFD_CLOEXEC);
  if (memory < 0) return;
  // The buffer comes from the byte-buffer pool and goes back to it after the write; the write's
  // result is ignored because warming is best effort.
  std::vector<uint8_t> bytes = take_byte_buffer(size);
  (void)write_all(memory, bytes.data(), bytes.size());
  close(memory);
  give_back_byte_buffer(std::move(bytes));
}

}  // namespace shell::gtk
