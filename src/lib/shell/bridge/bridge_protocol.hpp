#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "shell/result.hpp"

namespace shell {

// The largest bridge message accepted from a page: generous, since exported pictures
// travel as data URLs of tens of megabytes.
inline constexpr std::size_t kMaxBridgeMessageBytes = 256u * 1024u * 1024u;

// The deepest nesting of arrays and objects accepted in a bridge message. Far above what
// any page sends; it keeps the recursive JSON writer (the event payload is written out
// again for every page) well inside the UI thread's stack.
inline constexpr std::size_t kMaxBridgeMessageDepth = 256;

struct BridgeCall {
  std::string command;
  nlohmann::json args;
};

// Reads one page call: {"cmd": text, "args": object}, the whole of `text` (a raw NUL in
// it is refused, not taken as its end). Every malformed message is an error value (never
// an exception), so the page always gets an answer.
Result<BridgeCall> parse_bridge_message(std::string_view text,
                                        std::size_t limit = kMaxBridgeMessageBytes);

// The text handed back to the page's bridge for one reply:
// {"ok":true,"value":...} or {"error":"...","ok":false}; the value's keys keep their order.
std::string bridge_reply_text(const Result<nlohmann::ordered_json>& reply);

// Compact JSON text that is safe to embed in a script or hand to JSON.parse: invalid
// UTF-8 is replaced, and the line/paragraph separators and "</" are escaped.
std::string json_text(const nlohmann::json& value);
std::string json_text(const nlohmann::ordered_json& value);

// "window.show" -> {"window", "show"}; an application command has no prefix.
std::optional<std::pair<std::string_view, std::string_view>> split_operation(
    std::string_view command);

// The document-start script that gives a page its bridge; it posts to the script-message
// channel `channel`.
std::string bridge_user_script(std::string_view window_label, std::string_view channel);

}  // namespace shell
