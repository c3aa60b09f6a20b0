/*
 * Reads typed values out of a command request's JSON arguments and builds the error texts for
 * failed reads. Each reader first looks the key up with find_key, then reports a missing key or a
 * wrong JSON type through argument_error, and converts only after that. The two integer readers
 * share one template that range-checks against the target type. Every error text starts with
 * "invalid args `<key>` for command `<command>`: ".
 */
#include <limits>

#include "shell/command.hpp"

namespace shell {
namespace {

// Names a JSON value's type for error texts; strings and numbers also show their dumped JSON, so a
// string appears quoted and escaped, e.g. string "abc".
std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::string:
      return "string " + value.dump();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::array:
      return "a sequence";
    case Json::value_t::object:
      return "a map";
    default:
      return "an unexpected value";
  }
}

Error argument_error(std::string_view command, std::string_view key, const std::string& message) {
  return make_error("invalid args `" + std::string(key) + "` for command `" + std::string(command) +
                    "`: " + message);
}

Error type_error(std::string_view command, std::string_view key, const Json& value,
                 std::string_view expected) {
  return argument_error(command, key,
                        "invalid type: " + describe(value) + ", expected " + std::string(expected));
}

// Arguments that are not an object give null here, so every key of them reads as missing rather
// than as a type error.
const Json* find_key(const CommandRequest& request, std::string_view key) {
  if (!request.args.is_object()) return nullptr;
  auto found = request.args.find(key);
  return found == request.args.end() ? nullptr : &*found;
}

// Example: key "id" of command "open" gives "invalid args `id` for command `open`: command open
// missing required key id".
Error missing_key(std::string_view command, std::string_view key) {
  return argument_error(
      command, key,
      "command " + std::string(command) + " missing required key " + std::string(key));
}

template <typename T>
Result<T> read_integer(const CommandRequest& request, std::string_view command,
                       std::string_view key, std::string_view type_name) {
  const Json* value = find_key(request, key);
  if (!value) return missing_key(command, key);
  // Bounds are held as long double so that values read as either int64_t or uint64_t compare
  // against them without wrapping.
  const auto low = static_cast<long double>(std::numeric_limits<T>::min());
  const auto high = static_cast<long double>(std::numeric_limits<T>::max());
  // Checked first because is_number_integer is also true for unsigned values; this branch keeps
  // values above the int64_t range from ever being read as int64_t.
  if (value->is_number_unsigned()) {
    auto n = value->get<uint64_t>();
    if (static_cast<long double>(n) > high) {
      return argument_error(
          command, key,
          "invalid value: integer `" + value->dump() + "`, expected " + std::string(type_name));
    }
    return static_cast<T>(n);
  }
  if (value->is_number_integer()) {
    auto n = value->get<int64_t>();
    // For u32 the low bound is 0, so -1 fails here with "invalid value: integer `-1`, expected
    // u32".
    if (static_cast<long double>(n) < low || static_cast<long double>(n) > high) {
      return argument_error(
          command, key,
          "invalid value: integer `" + value->dump() + "`, expected " + std::string(type_name));
    }
    return static_cast<T>(n);
  }
  // Floats end here as a type error, whole ones included, e.g. "invalid type: floating point
  // `3.0`, expected i32"; so do strings, booleans, null, arrays and objects.
  return type_error(command, key, *value, type_name);
}

}  // namespace

Result<int32_t> read_i32_argument(const CommandRequest& request, std::string_view command,
                                  std::string_view key) {
  return read_integer<int32_t>(request, command, key, "i32");
}

Result<uint32_t> read_u32_argument(const CommandRequest& request, std::string_view command,
                                   std::string_view key) {
  return read_integer<uint32_t>(request, command, key, "u32");
}

Result<bool> read_bool_argument(const CommandRequest& request, std::string_view command,
                                std::string_view key) {
  const Json* value = find_key(request, key);
  if (!value) return missing_key(command, key);
  if (!value->is_boolean()) return type_error(command, key, *value, "a boolean");
  return value->get<bool>();
}

Result<std::string> read_string_argument(const CommandRequest& request, std::string_view command,
                                         std::string_view key) {
  const Json* value = find_key(request, key);
  if (!value) return missing_key(command, key);
  if (!value->is_string()) return type_error(command, key, *value, "a string");
  return value->get<std::string>();
}

Result<std::optional<std::string>> read_optional_string_argument(const CommandRequest& request,
                                                                 std::string_view command,
                                                                 std::string_view key) {
  const Json* value = find_key(request, key);
  // A missing key and an explicit null both give an empty optional; only a non-null value that is
  // not a string is an error.
  if (!value || value->is_null()) return std::optional<std::string>{};
  if (!value->is_string()) return type_error(command, key, *value, "a string or null");
  return std::optional<std::string>{value->get<std::string>()};
}

std::string command_not_found_text(std::string_view command) {
  return "command " + std::string(command) + " not found";
}

}  // namespace shell
