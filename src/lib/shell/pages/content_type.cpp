/*
 * Chooses the media type served for an asset and recognises pictures by their bytes.
 * content_type_for tries the extension in a fixed table, then sniffs the first bytes, then falls
 * back to application/octet-stream, adding a UTF-8 charset to text types. picture_type_of uses
 * only the sniffing, so a dropped file's name has no say. media_type_essence strips parameters so
 * callers compare bare types.
 */
#include "shell/pages/content_type.hpp"

#include <array>
#include <optional>
#include <utility>

namespace shell {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

using Mapping = std::pair<std::string_view, std::string_view>;

// Searched in order with a lower-cased extension; the array size must equal the number of entries.
constexpr std::array<Mapping, 34> kByExtension = {{
    {"html", "text/html"},
    {"htm", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"cjs", "text/javascript"},
    {"css", "text/css"},
    {"txt", "text/plain"},
    {"csv", "text/csv"},
    {"md", "text/markdown"},
    {"xml", "application/xml"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"wasm", "application/wasm"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"avif", "image/avif"},
    {"bmp", "image/bmp"},
    {"ico", "image/x-icon"},
    {"woff2", "font/woff2"},
    {"woff", "font/woff"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"pdf", "application/pdf"},
    {"gz", "application/gzip"},
    {"zip", "application/zip"},
    {"mp3", "audio/mpeg"},
    {"mp4", "video/mp4"},
    {"webm", "video/webm"},
    // Trained models of the text recogniser: opaque binary data.
    {"traineddata", "application/octet-stream"},
}};

// Only the last segment's last dot counts: "a.b/c" has no extension, "x.tar.GZ" gives "gz", and
// ".gz" has none, so a dotfile falls through to sniffing.
std::optional<std::string_view> type_from_name(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  const std::string extension = lower(name.substr(dot + 1));
  for (const auto& [known, type] : kByExtension) {
    if (known == extension) return type;
  }
  return std::nullopt;
}

// substr clamps to the content's length, so content shorter than the signature never matches.
bool starts_with(std::string_view content, std::string_view magic) {
  return content.substr(0, magic.size()) == magic;
}

// Each signature is checked at offset 0. WebP also needs bytes 8 to 11, hence the 12-byte minimum;
// BMP needs 14 bytes besides its two-letter tag.
std::optional<std::string_view> type_from_content(std::string_view content) {
  using namespace std::string_view_literals;
  if (starts_with(content, "\x89PNG\r\n\x1a\n"sv)) return "image/png";
  if (starts_with(content, "\xFF\xD8\xFF"sv)) return "image/jpeg";
  if (starts_with(content, "GIF87a"sv) || starts_with(content, "GIF89a"sv)) return "image/gif";
  if (content.size() >= 12 && starts_with(content, "RIFF"sv) && content.substr(8, 4) == "WEBP"sv) {
    return "image/webp";
  }
  // The sv literals keep embedded zero bytes in their length; without the suffix the view would
  // end at the first zero.
  if (starts_with(content, "\x00\x00\x01\x00"sv)) return "image/x-icon";
  if (starts_with(content, "BM"sv) && content.size() >= 14) return "image/bmp";
  if (starts_with(content, "wOF2"sv)) return "font/woff2";
  if (starts_with(content, "wOFF"sv)) return "font/woff";
  if (starts_with(content, "\0asm"sv)) return "application/wasm";
  if (starts_with(content, "%PDF-"sv)) return "application/pdf";
  if (starts_with(content, "\x1f\x8b"sv)) return "application/gzip";

  // Markup: skip a byte order mark and leading white space, then compare case-blind.
  std::string_view text = content;
  if (starts_with(text, "\xEF\xBB\xBF"sv)) text.remove_prefix(3);
  while (!text.empty() && (text[0] == ' ' || text[0] == '\t' || text[0] == '\n' ||
                           text[0] == '\r' || text[0] == '\f')) {
    text.remove_prefix(1);
  }
  // Only 16 bytes are lowered, enough for the longest prefix: "\n  <!DOCTYPE HTML>" gives
  // "<!doctype html>" and matches.
  const std::string head = lower(text.substr(0, 16));
  for (std::string_view html_start : {"<!doctype html"sv, "<html"sv, "<head"sv, "<body"sv}) {
    if (head.starts_with(html_start)) return "text/html";
  }
  if (head.starts_with("<svg")) return "image/svg+xml";
  return std::nullopt;
}

}  // namespace

// The name wins over the bytes: an "x.png" holding HTML is still served as image/png.
std::string content_type_for(std::string_view path, std::string_view content) {
  std::optional<std::string_view> type = type_from_name(path);
  if (!type) type = type_from_content(content);
  std::string out(type.value_or("application/octet-stream"));
  // "text/css" becomes "text/css; charset=utf-8"; application/json and other non-text types get no
  // charset.
  if (out.starts_with("text/")) out += "; charset=utf-8";
  return out;
}

// "text/html ; charset=utf-8" gives "text/html": only trailing spaces are trimmed and case is
// kept.
std::string_view media_type_essence(std::string_view content_type) {
  std::string_view essence = content_type.substr(0, content_type.find(';'));
  while (essence.ends_with(' ')) essence.remove_suffix(1);
  return essence;
}

// Only these five sniffed types count; an icon, SVG, PDF or anything else gives nothing.
std::optional<std::string_view> picture_type_of(std::string_view content) {
  auto type = type_from_content(content);
  if (!type) return std::nullopt;
  for (std::string_view picture :
       {"image/png", "image/jpeg", "image/webp", "image/gif", "image/bmp"}) {
    if (*type == picture) return type;
  }
  return std::nullopt;
}

}  // namespace shell
