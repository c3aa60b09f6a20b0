#pragma once

#include <unistd.h>

#include <cstddef>
#include <type_traits>
#include <utility>

namespace shell {

// Sole owner of one handle of a C library: a GLib object, an X11 connection, a file
// descriptor. `kRelease` runs exactly once on a held handle, when the owner is reset or
// ends; never on `kEmpty`, the value that stands for no handle.
template <typename T, auto kRelease, T kEmpty = T{}>
class UniqueHandle {
 public:
  UniqueHandle() noexcept = default;
  explicit UniqueHandle(T value) noexcept : value_(value) {}
  UniqueHandle(std::nullptr_t) noexcept requires std::is_pointer_v<T> {}
  UniqueHandle(UniqueHandle&& other) noexcept : value_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  T get() const noexcept { return value_; }
  explicit operator bool() const noexcept { return value_ != kEmpty; }
  T operator->() const noexcept requires std::is_pointer_v<T> { return value_; }

  // Gives the handle up without releasing it.
  [[nodiscard]] T release() noexcept { return std::exchange(value_, kEmpty); }

  // Releases the held handle (if any) and holds `value` instead.
  void reset(T value = kEmpty) noexcept {
    const T old = std::exchange(value_, value);
    if (old != kEmpty) kRelease(old);
  }

 private:
  T value_ = kEmpty;
};

// An owned pointer of a C library, released with `kRelease`.
template <typename T, auto kRelease>
using UniquePointer = UniqueHandle<T*, kRelease>;

// An owned file descriptor; -1 is none.
using UniqueFd = UniqueHandle<int, ::close, -1>;

}  // namespace shell
