/*
 * Reads the application's JSON configuration, a grant file and a PNG icon into plain input
 * structs. read_json loads a file and requires a top-level object. Reader then pulls typed members
 * from it, turning a missing or ill-typed member into an empty, zero or false value and recording
 * only the first error, with its file and dotted key path. Callers therefore read a whole file
 * first and check ok() once before trusting any value.
 */
#include "config_input.hpp"

#include <png.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

namespace embed {
namespace {

using Json = nlohmann::json;
using shell::make_error;
using shell::Result;

Result<Json> read_json(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return make_error(file.string() + ": cannot be read");
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, bad syntax yields a discarded value, which is reported instead of thrown.
  Json parsed = Json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return make_error(file.string() + ": not valid JSON");
  if (!parsed.is_object()) return make_error(file.string() + ": expected an object");
  return parsed;
}

// Reads members of one JSON file, remembering the first error with its key path.
class Reader {
 public:
  explicit Reader(std::string file) : file_(std::move(file)) {}

  // where is a key-path prefix such as "mainWindow.", so a missing width reads "mainWindow.width:
  // is missing". A non-object parent also counts as missing, which lets reads continue after an
  // earlier failure.
  const Json* member(const Json& object, const std::string& key, const std::string& where) {
    if (!object.is_object() || !object.contains(key)) {
      fail(where + key, "is missing");
      return nullptr;
    }
    return &object[key];
  }

  std::string string(const Json& object, const std::string& key, const std::string& where = "") {
    const Json* value = member(object, key, where);
    if (!value) return {};
    if (!value->is_string() || value->get_ref<const std::string&>().empty()) {
      fail(where + key, "expected a non-empty string");
      return {};
    }
    return value->get<std::string>();
  }

  double number(const Json& object, const std::string& key, const std::string& where) {
    const Json* value = member(object, key, where);
    if (!value) return 0;
    // Zero and negative numbers are rejected; a rejected or missing value returns 0.
    if (!value->is_number() || value->get<double>() <= 0) {
      fail(where + key, "expected a positive number");
      return 0;
    }
    return value->get<double>();
  }

  bool boolean(const Json& object, const std::string& key, const std::string& where) {
    const Json* value = member(object, key, where);
    if (!value) return false;
    if (!value->is_boolean()) {
      fail(where + key, "expected true or false");
      return false;
    }
    return value->get<bool>();
  }

  std::vector<std::string> strings(const Json& object, const std::string& key,
                                   const std::string& where = "") {
    const Json* value = member(object, key, where);
    std::vector<std::string> out;
    if (!value) return out;
    if (!value->is_array() || value->empty()) {
      fail(where + key, "expected a non-empty list of strings");
      return out;
    }
    for (const Json& item : *value) {
      if (!item.is_string() || item.get_ref<const std::string&>().empty()) {
        fail(where + key, "expected a non-empty list of strings");
        // One bad item discards the whole list, so the caller never receives a partial list.
        return {};
      }
      out.push_back(item.get<std::string>());
    }
    return out;
  }

  const Json& object(const Json& parent, const std::string& key, const std::string& where = "") {
    // Returned on failure so that callers keep a valid reference; reads from it then fail as
    // missing, but only the first error is kept.
    static const Json kEmpty = Json::object();
    const Json* value = member(parent, key, where);
    if (!value) return kEmpty;
    if (!value->is_object()) {
      fail(where + key, "expected an object");
      return kEmpty;
    }
    return *value;
  }

  void fail(const std::string& key_path, const std::string& message) {
    if (!error_) error_ = file_ + ": " + key_path + ": " + message;
  }

  bool ok() const { return !error_; }
  shell::Error error() const { return make_error(*error_); }

 private:
  std::string file_;
  std::optional<std::string> error_;
};

// Accepts "<a>.<b>" where the part before the first dot uses lowercase letters, digits and '-' and
// the rest uses lowercase letters, digits and '_'. A second dot fails because '.' is not allowed
// after the first one: "fs-extra.read_file" passes, while "fs.read.file" and ".x" fail.
bool is_operation_name(const std::string& name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool lower_or_digit = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    const bool allowed = i < dot ? lower_or_digit || c == '-' : lower_or_digit || c == '_';
    if (i != dot && !allowed) return false;
  }
  return true;
}

}  // namespace

// Every field is read before the single ok() check, so the first problem in reading order is the
// one reported. Icons are checked for existence only after all fields have parsed, relative to
// config_dir.
Result<AppConfigInput> read_app_config(const std::filesystem::path& config_dir) {
  const auto file = config_dir / "app.json";
  auto parsed = read_json(file);
  if (!parsed) return parsed.error();
  const Json& root = parsed.value();
  Reader read(file.string());

  AppConfigInput config;
  config.product_name = read.string(root, "productName");
  config.version = read.string(root, "version");
  config.identifier = read.string(root, "identifier");

  const Json& build = read.object(root, "build");
  config.pages_dir = read.string(build, "pagesDir", "build.");
  config.dev_url = read.string(build, "devUrl", "build.");

  const Json& window = read.object(root, "mainWindow");
  config.main_window.label = read.string(window, "label", "mainWindow.");
  config.main_window.page = read.string(window, "page", "mainWindow.");
  config.main_window.title = read.string(window, "title", "mainWindow.");
  config.main_window.width = read.number(window, "width", "mainWindow.");
  config.main_window.height = read.number(window, "height", "mainWindow.");
  config.main_window.native_file_drop = read.boolean(window, "nativeFileDrop", "mainWindow.");

  const Json& security = read.object(root, "security");
  config.content_security_policy = read.string(security, "contentSecurityPolicy", "security.");

  const Json& bundle = read.object(root, "bundle");
  config.bundle_icons = read.strings(bundle, "icons", "bundle.");

  const Json& package = read.object(root, "package");
  config.package_name = read.string(package, "name", "package.");
  config.package_version = read.string(package, "version", "package.");
  config.package_author = read.string(package, "author", "package.");
  config.package_description = read.string(package, "description", "package.");

  if (!read.ok()) return read.error();
  for (const auto& icon : config.bundle_icons) {
    if (!std::filesystem::is_regular_file(config_dir / icon)) {
      return make_error(file.string() + ": bundle.icons: " + icon + " does not exist");
    }
  }
  return config;
}

Result<GrantInput> read_grant(const std::filesystem::path& file) {
  auto parsed = read_json(file);
  if (!parsed) return parsed.error();
  const Json& root = parsed.value();
  Reader read(file.string());

  GrantInput grant;
  grant.identifier = read.string(root, "identifier");
  grant.windows = read.strings(root, "windows");
  // allow is fetched raw because its items are groups, not strings; if it is missing, member has
  // already recorded that.
  const Json* groups = read.member(root, "allow", "");
  if (groups && (!groups->is_array() || groups->empty())) {
    read.fail("allow", "expected a non-empty list of groups");
  }
  // Returning here on any failure guarantees that groups is non-null and a non-empty array below.
  if (!read.ok()) return read.error();

  // seen spans all groups, so an operation repeated in a different group is also reported as
  // listed twice.
  std::set<std::string> seen;
  for (std::size_t i = 0; i < groups->size(); ++i) {
    const std::string where = "allow[" + std::to_string(i) + "].";
    const Json& group = (*groups)[i];
    if (!group.is_object()) {
      read.fail("allow[" + std::to_string(i) + "]", "expected an object");
      break;
    }
    // kind must be a non-empty string but is not stored.
    read.string(group, "kind", where);
    for (const auto& operation : read.strings(group, "operations", where)) {
      if (!is_operation_name(operation)) {
        read.fail(where + "operations", "\"" + operation + "\" is not <extension>.<operation>");
      } else if (!seen.insert(operation).second) {
        read.fail(where + "operations", "\"" + operation + "\" is listed twice");
      }
      // Invalid or repeated operations are still appended, but grant is returned only when every
      // check has passed.
      grant.allowed.push_back(operation);
    }
  }
  if (!read.ok()) return read.error();
  return grant;
}

Result<IconInput> read_png_rgba(const std::filesystem::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) {
    return make_error(file.string() + ": " + image.message);
  }
  // Setting the format after begin_read asks libpng to convert the file to 8-bit RGBA.
  // PNG_IMAGE_SIZE then gives width * height * 4 bytes, for example 4096 for a 32 x 32 icon.
  image.format = PNG_FORMAT_RGBA;
  IconInput icon;
  icon.width = image.width;
  icon.height = image.height;
  icon.rgba.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means packed rows, top row first.
  if (!png_image_finish_read(&image, nullptr, icon.rgba.data(), 0, nullptr)) {
    const std::string message = image.message;
    png_image_free(&image);
    return make_error(file.string() + ": " + message);
  }
  return icon;
}

}  // namespace embed
