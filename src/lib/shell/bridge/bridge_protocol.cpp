/*
 * Turns page messages into BridgeCall values, writes replies and event payloads as JSON text that
 * can be embedded in a script, and produces the document-start script that gives each page its
 * invoke/listen bridge. parse_bridge_message screens the raw text for size, NUL bytes and nesting
 * depth before nlohmann's non-throwing parser sees it, so every failure becomes an error value.
 * json_text and bridge_reply_text both end in script_safe, which escapes the line separators and
 * "</" after dumping. Inside the page script, one promise queue orders every delivery, whether
 * plain, fetched, bytes or data URL, in the order the shell posted them.
 */
#include "shell/bridge/bridge_protocol.hpp"

namespace shell {

namespace {

// Whether arrays and objects in the JSON text nest deeper than `limit` (brackets inside
// strings do not count). Only the nesting is looked at: the reader checks the rest.
bool nested_deeper_than(std::string_view text, std::size_t limit) {
  // One counter scans byte by byte. For "[[{}]]" with limit 2, the third opener takes depth to 3
  // and the function returns true without reading further.
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      // A backslash inside a string skips the byte after it, so an escaped quote does not end the
      // string.
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

}  // namespace

Result<BridgeCall> parse_bridge_message(std::string_view text, std::size_t limit) {
  // The size check comes first, so oversized text is refused before any scan. The error gives both
  // counts, e.g. 300 bytes against a limit of 256.
  if (text.size() > limit) {
    return make_error("bridge message too large: " + std::to_string(text.size()) +
                      " bytes (limit " + std::to_string(limit) + ")");
  }
  if (text.find('\0') != std::string_view::npos) {
    return make_error("bridge message must not contain a raw NUL character");
  }
  // The depth screen runs before parsing, so no parsed value nests deeper than the writer can
  // later dump within the UI thread's stack.
  if (nested_deeper_than(text, kMaxBridgeMessageDepth)) {
    return make_error("bridge message nests arrays and objects deeper than " +
                      std::to_string(kMaxBridgeMessageDepth) + " levels");
  }
  // With exceptions off, a syntax error yields a discarded value instead of a throw, and the next
  // line turns that into an error.
  nlohmann::json message = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (message.is_discarded()) return make_error("bridge message is not valid JSON");
  if (!message.is_object()) return make_error("bridge message must be a JSON object");
  auto cmd = message.find("cmd");
  // cmd must be a non-empty string. get_ref reads it in place, and the command is copied only once
  // it has passed.
  if (cmd == message.end() || !cmd->is_string() || cmd->get_ref<const std::string&>().empty()) {
    return make_error("bridge message needs a command name in \"cmd\"");
  }
  BridgeCall call;
  call.command = cmd->get<std::string>();
  auto args = message.find("args");
  // A missing or null args becomes {}, so handlers can always treat args as an object. Arrays,
  // strings and numbers are refused below.
  if (args == message.end() || args->is_null()) {
    call.args = nlohmann::json::object();
  } else if (args->is_object()) {
    // Moving out of the parsed message avoids copying large arguments such as data URLs; message
    // is not read again.
    call.args = std::move(*args);
  } else {
    return make_error("bridge message arguments in \"args\" must be a JSON object");
  }
  return call;
}

namespace {

std::string script_safe(const std::string& text) {
  // U+2028 and U+2029 end a line in older script parsers, and "</" could close a script
  // element when the text is embedded in HTML; escape both. Most texts hold neither
  // (base64 never does), so look for the two lead bytes first.
  std::size_t next = text.find_first_of("<\xE2");
  // With no '<' and no 0xE2 byte there is nothing to escape, so the text is returned as it is.
  if (next == std::string::npos) return text;
  std::string safe;
  safe.reserve(text.size() + 16);
  std::size_t done = 0;
  // Each step searches after next. A candidate that is neither a separator nor "</" hits continue,
  // and the increment moves the search on past it.
  for (; next != std::string::npos; next = text.find_first_of("<\xE2", next + 1)) {
    const char* replacement = nullptr;
    std::size_t length = 1;
    if (text.compare(next, 3, "\xE2\x80\xA8") == 0) {
      replacement = "\\u2028";
      length = 3;
    } else if (text.compare(next, 3, "\xE2\x80\xA9") == 0) {
      replacement = "\\u2029";
      length = 3;
    } else if (text[next] == '<' && next + 1 < text.size() && text[next + 1] == '/') {
      replacement = "\\u003c";
    }
    if (!replacement) continue;
    safe.append(text, done, next - done);
    safe += replacement;
    done = next + length;
    // next is set one before the end of the replaced run, so the increment's search starts right
    // after it. For example, a separator at 10 gives done 13 and next 12, and the search resumes
    // from 13.
    next = done - 1;
  }
  // Copies everything after the last replacement.
  safe.append(text, done, std::string::npos);
  return safe;
}

}  // namespace

std::string json_text(const nlohmann::json& value) {
  // Indent -1 writes compact text. The replace error handler puts U+FFFD in place of invalid UTF-8
  // instead of throwing.
  return script_safe(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::string json_text(const nlohmann::ordered_json& value) {
  return script_safe(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

std::string bridge_reply_text(const Result<nlohmann::ordered_json>& reply) {
  // The envelope's members in the order the pages have always received them.
  nlohmann::ordered_json message;
  // ordered_json keeps insertion order, so the order of these assignments is the order of the keys
  // in the text.
  if (reply.ok()) {
    message["ok"] = true;
    message["value"] = reply.value();
  } else {
    message["error"] = reply.error_text();
    message["ok"] = false;
  }
  return json_text(message);
}

std::optional<std::pair<std::string_view, std::string_view>> split_operation(
    std::string_view command) {
  // Only the first dot splits, so "a.b.c" gives {"a", "b.c"}. The views point into command, which
  // must outlive them.
  auto dot = command.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  return std::pair{command.substr(0, dot), command.substr(dot + 1)};
}

namespace {

// The script returns early when the bridge global already exists or when no message handler of the
// substituted channel name is registered. listen stores the handler before asking the shell, and
// sends event.unlisten only when the last handler for a name goes. deliverDataUrl starts the
// base64 conversion at once but chains its dispatch behind the queue, so earlier events are still
// dispatched first. Events with no local listener are dropped before any parsing. defineProperty
// with only a value leaves each function non-writable and non-configurable.
constexpr std::string_view kBridgeScript = R"JS((function () {
  "use strict";
  if (window.__LUMACREST__) return;
  var channel = window.webkit && window.webkit.messageHandlers &&
      window.webkit.messageHandlers[@CHANNEL@];
  if (!channel) return;
  var label = @LABEL@;
  var listeners = new Map();
  var nextListener = 1;
  function post(text) {
    return channel.postMessage(text).then(function (replyText) {
      var reply = JSON.parse(replyText);
      if (reply.ok) return reply.value;
      throw reply.error;
    }, function (error) {
      throw String(error && error.message ? error.message : error);
    });
  }
  function invoke(cmd, args) {
    var text;
    try {
      text = JSON.stringify({ cmd: String(cmd), args: args === undefined ? {} : args });
    } catch (e) {
      return Promise.reject("arguments cannot be sent: " + (e && e.message ? e.message : e));
    }
    return post(text);
  }
  function listen(event, handler) {
    var name = String(event);
    var id = nextListener++;
    var set = listeners.get(name);
    if (!set) { set = new Map(); listeners.set(name, set); }
    set.set(id, handler);
    return invoke("event.listen", { event: name }).then(function () {
      return function unlisten() {
        var current = listeners.get(name);
        if (!current || !current.delete(id)) return;
        if (current.size === 0) {
          listeners.delete(name);
          invoke("event.unlisten", { event: name }).catch(function () {});
        }
      };
    });
  }
  function dispatchPayload(event, payload) {
    var set = listeners.get(event);
    if (!set) return;
    Array.from(set.values()).forEach(function (handler) {
      try { handler(payload); } catch (e) { console.error(e); }
    });
  }
  function dispatch(event, payloadText) {
    if (!listeners.has(event)) return;
    dispatchPayload(event, payloadText === undefined || payloadText === null ? null : JSON.parse(payloadText));
  }
  // Events reach the listeners in the order they were sent, also when a large payload
  // has to be fetched first.
  var queue = Promise.resolve();
  function deliver(event, payloadText) {
    queue = queue.then(function () { dispatch(event, payloadText); });
  }
  function deliverStored(event, path) {
    var text = fetch(path).then(function (response) { return response.text(); });
    queue = queue.then(function () { return text; }).then(function (payloadText) {
      dispatch(event, payloadText);
    }, function (error) { console.error(error); });
  }
  // A data URL member comes as its bytes: the page spells the URL out, the same text the
  // shell would have sent; listeners get the same object as with any other event.
  function dataUrlOf(mimeType, bytes) {
    var prefix = "data:" + mimeType + ";base64,";
    if (typeof bytes.toBase64 === "function") return Promise.resolve(prefix + bytes.toBase64());
    return new Promise(function (resolve, reject) {
      var reader = new FileReader();
      reader.onload = function () {
        var url = String(reader.result);
        resolve(prefix + url.slice(url.indexOf(",") + 1));
      };
      reader.onerror = function () { reject(reader.error); };
      reader.readAsDataURL(new Blob([bytes], { type: mimeType }));
    });
  }
  function deliverDataUrl(event, payloadText, key, mimeType, bytes) {
    if (!listeners.has(event)) return;
    var url = dataUrlOf(mimeType, bytes);
    queue = queue.then(function () { return url; }).then(function (value) {
      var payload = JSON.parse(payloadText);
      payload[key] = value;
      dispatchPayload(event, payload);
    }, function (error) { console.error(error); });
  }
  // A member of raw bytes comes as a Uint8Array of the page's own.
  function deliverBytes(event, payloadText, key, bytes) {
    if (!listeners.has(event)) return;
    queue = queue.then(function () {
      var payload = JSON.parse(payloadText);
      payload[key] = bytes;
      dispatchPayload(event, payload);
    });
  }
  Object.defineProperty(window, "__LUMACREST_DELIVER__", { value: deliver });
  Object.defineProperty(window, "__LUMACREST_DELIVER_BYTES__", { value: deliverBytes });
  Object.defineProperty(window, "__LUMACREST_DELIVER_DATA_URL__", { value: deliverDataUrl });
  Object.defineProperty(window, "__LUMACREST_DELIVER_STORED__", { value: deliverStored });
  Object.defineProperty(window, "__LUMACREST__", {
    value: Object.freeze({ label: label, invoke: invoke, listen: listen })
  });
})();
)JS";

}  // namespace

std::string bridge_user_script(std::string_view window_label, std::string_view channel) {
  std::string script(kBridgeScript);
  // Each placeholder becomes its value as a JSON string literal passed through json_text, so
  // quotes in a label stay inside one literal; the channel ends up as a bracketed key. replace
  // changes only the first match, and each placeholder appears once in the script.
  for (const auto& [placeholder, value] : {std::pair{std::string_view("@LABEL@"), window_label},
                                           std::pair{std::string_view("@CHANNEL@"), channel}}) {
    script.replace(script.find(placeholder), placeholder.size(),
                   json_text(nlohmann::json(std::string(value))));
  }
  return script;
}

}  // namespace shell
