/*
 * Builds the web context all windows share and answers requests on the application's own scheme
 * from inside the process. make_web_context places data and cache under the application
 * identifier, loads the web-process extension when one is found, registers the scheme and hooks
 * downloads. Each request enters on_scheme_request, which refuses it once the application has
 * ended and guards serve_scheme_request. That function checks the host, then serves a stored event
 * payload, the dropped picture or an embedded page asset. It finishes with a response carrying the
 * status, content type and any content security policy.
 */
#include "shell/platform/webkit/webkit_scheme.hpp"

#include <libsoup/soup.h>

#include <random>
#include <string>

#include "shell/encoding/base64.hpp"
#include "shell/page_assets.hpp"
#include "shell/pages/page_server.hpp"
#include "shell/platform/gtk/gtk_app.hpp"
#include "shell/platform/gtk/gtk_file_drop.hpp"
#include "shell/platform/webkit/webkit_downloads.hpp"
#include "shell/platform/webkit/webkit_page_events.hpp"

namespace shell::gtk {

namespace {

// Sixteen random bytes, base64-encoded, give 24 characters per nonce; the device is per thread, so
// threads never share one.
std::string fresh_nonce() {
  static thread_local std::random_device device;
  std::vector<uint8_t> bytes(16);
  for (auto& byte : bytes) byte = static_cast<uint8_t>(device());
  return base64_encode_standard(bytes);
}

void finish_with_error(WebKitURISchemeRequest* request, const std::string& message) {
  ErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message.c_str()));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

void serve_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* app = static_cast<GtkApp*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr);
  // An address GUri cannot parse is answered with an error and never served.
  if (!parsed) return finish_with_error(request, "malformed address");
  // A missing host is read as empty instead of being passed on as null.
  std::string host = g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
  // The page server works on the raw (still percent-encoded) path and drops the query.
  std::string path = g_uri_get_path(parsed);
  // Host and path were copied into strings first, because the pointers GUri returns die with it.
  g_uri_unref(parsed);
  const RunContext& context = app->context();
  // Only the application's own host is served; any other host under the scheme is refused.
  if (host != context.page_names.host) return finish_with_error(request, "unknown host");
  ServedAsset served;
  // Stored payloads are matched by prefix first, then the exact dropped-picture path, and anything
  // else falls to the embedded assets.
  if (g_str_has_prefix(path.c_str(), kStoredPayloadPrefix)) {
    auto payload = app->take_payload(path);
    if (!payload) return finish_with_error(request, "no such event payload");
    served = ServedAsset{200, "application/json", *payload, std::nullopt};
  } else if (path == kDroppedPicturePath) {
    // The picture is looked up by the web view that made the request.
    auto picture = take_dropped_picture(webkit_uri_scheme_request_get_web_view(request));
    if (!picture) return finish_with_error(request, picture.error_text());
    served = std::move(picture.value());
  } else {
    if (!context.assets) return finish_with_error(request, "no pages are embedded");
    // The nonce generator is passed as a function, not as a value, so the asset server draws its
    // nonce itself.
    served = serve_page_asset(*context.assets, path, context.content_security_policy, fresh_nonce);
  }

  const gsize size = served.body.size();
  // The body moves onto the heap and GBytes deletes it through the lambda when its last reference
  // goes, so the stream can outlive this call without a copy of the bytes.
  auto* body = new std::string(std::move(served.body));
  BytesPtr bytes(g_bytes_new_with_free_func(
      body->data(), size, [](gpointer owned) { delete static_cast<std::string*>(owned); }, body));
  ObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  ObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(served.status), nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), served.content_type.c_str());
  // Content-Type is repeated in the header set, and the policy header is added only when the
  // served asset has one; the response takes ownership of the headers.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", served.content_type.c_str());
  if (served.content_security_policy) {
    soup_message_headers_append(headers, "Content-Security-Policy",
                                served.content_security_policy->c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Finishing the request is the last thing the server does, so a request whose serving
// threw is still open here and gets an error instead of hanging its page.
void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  // The link can outlive the application: once app is null, requests get an error instead of
  // reaching an ended application.
  GtkApp* app = static_cast<GtkApp::PageServerLink*>(data)->app;
  if (!app) return finish_with_error(request, "the application has ended");
  if (!run_guarded("a page request", [&] { serve_scheme_request(request, app); })) {
    finish_with_error(request, "the page server failed");
  }
}

}  // namespace

ObjectPtr<WebKitWebContext> make_web_context(const RunContext& run_context,
                                             GtkApp::PageServerLink* link) {
  // With identifier "demo", data goes to <user data dir>/demo/webview and cache to <user cache
  // dir>/demo/webview.
  CharPtr data_dir(
      g_build_filename(g_get_user_data_dir(), run_context.identifier.c_str(), "webview", nullptr));
  CharPtr cache_dir(
      g_build_filename(g_get_user_cache_dir(), run_context.identifier.c_str(), "webview", nullptr));
  ObjectPtr<WebKitWebsiteDataManager> data_manager(WEBKIT_WEBSITE_DATA_MANAGER(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data_dir.get(),
                   "base-cache-directory", cache_dir.get(), nullptr)));
  ObjectPtr<WebKitWebContext> web_context(
      webkit_web_context_new_with_website_data_manager(data_manager.get()));
  WebKitWebContext* context = web_context.get();
  // The document-viewer model is WebKit's smallest caching model.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // Without the extension the pages still get their events, through scripts (slower).
  if (auto extensions = find_web_extensions_directory()) {
    webkit_web_context_set_web_extensions_directory(context, extensions->c_str());
    // The extension receives the origin prefix of the application's pages as its initialization
    // data.
    webkit_web_context_set_web_extensions_initialization_user_data(
        context, g_variant_new_string(run_context.page_names.origin_prefix().c_str()));
  }
  const char* scheme = run_context.page_names.scheme.c_str();
  // The destroy function deletes the link when the context lets go of the scheme, which is how the
  // context owns it; the same link also goes to watch_downloads.
  webkit_web_context_register_uri_scheme(
      context, scheme, on_scheme_request, link,
      [](gpointer owned) { delete static_cast<GtkApp::PageServerLink*>(owned); });
  // Secure and CORS-enabled so modules, workers, wasm and the clipboard work; never
  // "local", which would break fetch and workers.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  watch_downloads(context, link);
  return web_context;
}

}  // namespace shell::gtk
