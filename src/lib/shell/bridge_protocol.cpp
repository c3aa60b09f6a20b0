/*
 * Reads page messages into BridgeCall values, writes reply and payload text that can be embedded
 * in a script, and builds the per-window bridge script. parse_bridge_message checks only the size
 * before the non-throwing JSON parse, then requires a non-empty string cmd and an object or absent
 * args. json_text dumps compactly and passes the result through script_safe; bridge_reply_text
 * wraps a result in the ok/value/error envelope. The page script chains deliveries on one promise,
 * so events reach listeners in the order the shell sent them, including those whose payload must
 * be fetched first.
 */
#include "bridge_protocol.hpp"

namespace shell {

Result<BridgeCall> parse_bridge_message(std::string_view text, std::size_t limit) {
  if (text.size() > limit) {
    return make_error("bridge message too large: " + std::to_string(text.size()) +
                      " bytes (limit " + std::to_string(limit) + ")");
  }
  // Any syntax error yields a discarded value rather than a throw, and it is turned into an error
  // so the page still gets an answer.
  nlohmann::json message = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (message.is_discarded()) return make_error("bridge message is not valid JSON");
  if (!message.is_object()) return make_error("bridge message must be a JSON object");
  auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string() || cmd->get_ref<const std::string&>().empty()) {
    return make_error("bridge message needs a command name in \"cmd\"");
  }
  BridgeCall call;
  call.command = cmd->get<std::string>();
  auto args = message.find("args");
  // An absent or null args becomes an empty object; any other non-object type is an error.
  if (args == message.end() || args->is_null()) {
    call.args = nlohmann::json::object();
  } else if (args->is_object()) {
    call.args = std::move(*args);
  } else {
    return make_error("bridge message arguments in \"args\" must be a JSON object");
  }
  return call;
}

namespace {

// The loop copies byte by byte. compare(i, 3, ...) clamps at the end of the text, so a lone 0xE2
// near the end compares unequal instead of reading past it.
std::string script_safe(const std::string& text) {
  // U+2028 and U+2029 end a line in older script parsers, and "</" could close a script
  // element when the text is embedded in HTML; escape both.
  std::string safe;
  safe.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, "\xE2\x80\xA8") == 0) {
      safe += "\\u2028";
      // Skips the other two bytes of the three-byte separator; the loop's ++i moves past the
      // first.
      i += 2;
    } else if (text.compare(i, 3, "\xE2\x80\xA9") == 0) {
      safe += "\\u2029";
      i += 2;
    } else if (text[i] == '<' && i + 1 < text.size() && text[i + 1] == '/') {
      safe += "\\u003c";
    } else {
      safe += text[i];
    }
  }
  return safe;
}

}  // namespace

std::string json_text(const nlohmann::json& value) {
  return script_safe(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::string json_text(const nlohmann::ordered_json& value) {
  return script_safe(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

std::string bridge_reply_text(const Result<nlohmann::ordered_json>& reply) {
  // The envelope's members in the order the pages have always received them.
  nlohmann::ordered_json message;
  // ordered_json keeps insertion order, so the order of these assignments is the order of the keys
  // in the reply text.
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
  // Only the first dot splits, so "window.set.size" gives {"window", "set.size"}. The returned
  // views point into command.
  auto dot = command.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  return std::pair{command.substr(0, dot), command.substr(dot + 1)};
}

namespace {

// The script returns early when the bridge global exists or no message handler of the fixed
// channel name is registered. dispatch parses the payload once and gives the same object to every
// handler; a handler that throws is logged and the others still run. deliverStored starts its
// fetch at once but dispatches behind the queue, so order holds while the download overlaps
// earlier events.
constexpr std::string_view kBridgeScript = R"JS((function () {
  "use strict";
  if (window.__LUMACREST__) return;
  var channel = window.webkit && window.webkit.messageHandlers &&
      window.webkit.messageHandlers.lumacrest;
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
  function dispatch(event, payloadText) {
    var set = listeners.get(event);
    if (!set) return;
    var payload = payloadText === undefined || payloadText === null ? null : JSON.parse(payloadText);
    Array.from(set.values()).forEach(function (handler) {
      try { handler(payload); } catch (e) { console.error(e); }
    });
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
  Object.defineProperty(window, "__LUMACREST_DELIVER__", { value: deliver });
  Object.defineProperty(window, "__LUMACREST_DELIVER_STORED__", { value: deliverStored });
  Object.defineProperty(window, "__LUMACREST__", {
    value: Object.freeze({ label: label, invoke: invoke, listen: listen })
  });
})();
)JS";

}  // namespace

// Only the window label is substituted, as a JSON string literal passed through json_text. find
// locates the single @LABEL@ in the script.
std::string bridge_user_script(std::string_view window_label) {
  std::string script(kBridgeScript);
  const std::string placeholder = "@LABEL@";
  script.replace(script.find(placeholder), placeholder.size(),
                 json_text(nlohmann::json(std::string(window_label))));
  return script;
}

}  // namespace shell
