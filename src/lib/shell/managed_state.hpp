#pragma once

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace shell {

// One value per type, registered before the application runs and alive until it ends.
// Thread-safe.
class ManagedState {
 public:
  // Refuses (returns false) a second value of the same type.
  template <typename T>
  bool manage(std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    return values_.emplace(std::type_index(typeid(T)), std::move(value)).second;
  }

  // nullptr when no value of that type was registered.
  template <typename T>
  T* try_get() const {
    std::lock_guard lock(mutex_);
    auto found = values_.find(std::type_index(typeid(T)));
    return found == values_.end() ? nullptr : static_cast<T*>(found->second.get());
  }

  // Precondition: a value of T was registered.
  template <typename T>
  T& get() const {
    return *try_get<T>();
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace shell
