// The dialog and notification extensions.

#include <libnotify/notify.h>

#include "shell/app_builder.hpp"
#include "shell/platform/gtk/gtk_app.hpp"

namespace shell {

namespace {

// A heap record given to the response handler as user data. It holds the chooser's reference,
// keeping the dialog alive while it is shown, and on_dialog_response deletes it along with that
// reference.
struct PendingDialog {
  GtkFileChooserNative* chooser;
  ReplyChannel reply;
  bool multiple;
};

void on_dialog_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<PendingDialog*>(data);
  // Any response other than accept, such as cancel or closing the dialog, answers null instead of
  // failing.
  if (response != GTK_RESPONSE_ACCEPT) {
    pending->reply.ok(nullptr);
  } else if (pending->multiple) {
    Json paths = Json::array();
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    // Each name goes into the JSON array before g_slist_free_full releases the list and its
    // strings with g_free.
    for (GSList* item = files; item; item = item->next) {
      paths.push_back(static_cast<char*>(item->data));
    }
    g_slist_free_full(files, g_free);
    pending->reply.ok(std::move(paths));
  } else {
    gtk::CharPtr path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
    // An accepted dialog that yields no filename answers null.
    pending->reply.ok(path ? Json(path.get()) : Json());
  }
  g_object_unref(pending->chooser);
  delete pending;
}

void open_file_dialog(CommandRequest request, GtkFileChooserAction default_action) {
  auto* app = static_cast<gtk::GtkApp*>(request.app);
  const bool directory = request.args.value("directory", false);
  const bool multiple = request.args.value("multiple", false);
  // A title that is missing or not a string leaves the default chosen below.
  std::string title = request.args.contains("title") && request.args["title"].is_string()
                          ? request.args["title"].get<std::string>()
                          : std::string();
  // "directory" overrides both open and save, so a save request with directory true becomes a
  // folder picker.
  GtkFileChooserAction action = directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : default_action;
  GtkWindow* parent = nullptr;
  // When the label is no longer found, the dialog opens without a parent instead of failing.
  if (auto* window = app->find_window(request.window_label)) parent = GTK_WINDOW(window->window);
  if (title.empty()) {
    title = action == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER ? "Select Folder"
            : action == GTK_FILE_CHOOSER_ACTION_SAVE        ? "Save File"
                                                            : "Open File";
  }
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(title.c_str(), parent, action, nullptr, nullptr);
  // Save never allows several files; open and folder pickers do when asked.
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser),
                                       multiple && action != GTK_FILE_CHOOSER_ACTION_SAVE);
  if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
  }
  // The reply moves into the pending record. This function returns at once, and the answer arrives
  // later from the response signal.
  auto* pending = new PendingDialog{chooser, std::move(request.reply), multiple};
  g_signal_connect(chooser, "response", G_CALLBACK(on_dialog_response), pending);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void show_message_dialog(CommandRequest request) {
  auto* app = static_cast<gtk::GtkApp*>(request.app);
  std::string message = request.args.value("message", std::string());
  GtkWindow* parent = nullptr;
  if (auto* window = app->find_window(request.window_label)) parent = GTK_WINDOW(window->window);
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                                             GTK_BUTTONS_OK, "%s", message.c_str());
  // The channel goes on the heap because the handler runs after this call returns. Whatever button
  // or close ends the dialog, the handler answers true, deletes the channel and destroys the
  // dialog.
  auto* reply = new ReplyChannel(std::move(request.reply));
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* self, gint, gpointer data) {
                     auto* channel = static_cast<ReplyChannel*>(data);
                     channel->ok(true);
                     delete channel;
                     gtk_widget_destroy(GTK_WIDGET(self));
                   }),
                   reply);
  gtk_widget_show(dialog);
}

}  // namespace

// Registers open, save and message under "dialog". Open and save share open_file_dialog and differ
// only in the chooser action they pass.
Extension init_dialog_extension() {
  Extension extension;
  extension.name = "dialog";
  extension.operations.push_back({"open", [](CommandRequest request) {
                                    open_file_dialog(std::move(request),
                                                     GTK_FILE_CHOOSER_ACTION_OPEN);
                                  }});
  extension.operations.push_back({"save", [](CommandRequest request) {
                                    open_file_dialog(std::move(request),
                                                     GTK_FILE_CHOOSER_ACTION_SAVE);
                                  }});
  extension.operations.push_back(
      {"message", [](CommandRequest request) { show_message_dialog(std::move(request)); }});
  return extension;
}

Extension init_notification_extension() {
  Extension extension;
  extension.name = "notification";
  extension.setup = [](AppHandle& app) -> Status {
    auto* gtk_app = static_cast<gtk::GtkApp*>(&app);
    // Without a notification server this only fails to send later; start-up goes on.
    notify_init(gtk_app->product_name().c_str());
    return success();
  };
  extension.operations.push_back({"is_permission_granted", [](CommandRequest request) {
                                    // This reports whether notify_init has run, not whether a
                                    // notification server will show anything.
                                    request.reply.ok(notify_is_initted() != FALSE);
                                  }});
  extension.operations.push_back(
      {"request_permission", [](CommandRequest request) { request.reply.ok("granted"); }});
  extension.operations.push_back(
      {"notify", [](CommandRequest request) {
         std::string title = request.args.value("title", std::string());
         std::string body = request.args.value("body", std::string());
         NotifyNotification* note =
             notify_notification_new(title.c_str(), body.empty() ? nullptr : body.c_str(), nullptr);
         gtk::ErrorPtr error;
         GError* raw = nullptr;
         gboolean shown = notify_notification_show(note, &raw);
         // From here the ErrorPtr owns the GError, so it is freed on both paths; raw stays
         // readable for the failure message until the scope ends.
         error.reset(raw);
         // The notification object is released whether or not it was shown.
         g_object_unref(note);
         if (!shown) return request.reply.fail(gtk::error_message(raw));
         request.reply.ok(nullptr);
       }});
  return extension;
}

}  // namespace shell
