/*
 * Holds either a value or an Error whose text is shown as is. Callers test ok() or the boolean
 * conversion before reading value() or error(). Result<void> keeps only an optional error, Status
 * names it, and success() builds the empty one.
 */
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace shell {

// A failure is a value whose text is exactly what a page (or a log line) will show.
struct Error {
  std::string text;
};

inline Error make_error(std::string text) {
  return Error{std::move(text)};
}

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }

  // Call only on a failed result: on success std::get throws std::bad_variant_access.
  const Error& error() const { return std::get<1>(state_); }
  const std::string& error_text() const { return std::get<1>(state_).text; }

 private:
  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }

  // Call only after a failure: the optional is dereferenced without a check.
  const Error& error() const { return *error_; }
  const std::string& error_text() const { return error_->text; }

 private:
  std::optional<Error> error_;
};

using Status = Result<void>;

inline Status success() {
  return Status{};
}

}  // namespace shell
