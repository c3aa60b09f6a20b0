#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// The media type of a served file: from its name's extension, else from its first bytes,
// else "application/octet-stream". Text types carry "; charset=utf-8".
std::string content_type_for(std::string_view path, std::string_view content);

// The type of a picture file taken from outside (a drop) by its first bytes alone: PNG,
// JPEG, WebP, GIF or BMP; none for anything else, whatever its name says.
std::optional<std::string_view> picture_type_of(std::string_view content);

// Just the type (no parameters) of a content type: "text/html; charset=utf-8" -> "text/html".
std::string_view media_type_essence(std::string_view content_type);

}  // namespace shell
