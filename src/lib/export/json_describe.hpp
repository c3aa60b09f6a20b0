#pragma once

#include <string>
#include <string_view>

namespace image_export {

// How the WordDoc reader names a value that stood where another kind was expected, as
// in "invalid type: floating point `1.5`, expected u32".

// The shortest text that reads back as `value`, in plain decimal notation (no
// exponent), always with a decimal point: 1.5 -> "1.5", 1e20 -> "100000000000000000000.0",
// -0.0 -> "-0.0".
std::string describe_float(double value);

// A string in double quotes, with quotes, backslashes, control, format, separator and
// combining characters escaped ("\n", "\"", "\u{200b}").
std::string quote_for_message(std::string_view text);

}  // namespace image_export
