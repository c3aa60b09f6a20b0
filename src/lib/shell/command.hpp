#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace shell {

class AppHandle;

using Json = nlohmann::json;
// A reply's value keeps its object keys in the order they were put in, so a command
// decides the key order the page receives (a `Json` value converts, keys sorted).
using ReplyValue = nlohmann::ordered_json;

// The reply channel of one page call. Sends at most once; a channel dropped without a
// reply leaves the page's call pending (as for a task still running at exit).
// May be used from any thread: the shell hops to the UI thread before touching WebKit.
class ReplyChannel {
 public:
  using Sink = std::function<void(Result<ReplyValue>)>;
  ReplyChannel() = default;
  explicit ReplyChannel(Sink sink) : state_(std::make_shared<State>()) {
    state_->sink = std::move(sink);
  }

  void ok(ReplyValue value) { send(Result<ReplyValue>(std::move(value))); }
  void fail(std::string text) { send(Result<ReplyValue>(make_error(std::move(text)))); }
  // Null when `status` is a success, else its failure text.
  void finish(const Status& status) {
    if (status) {
      ok(nullptr);
    } else {
      fail(status.error_text());
    }
  }
  // Copies share one channel: only the first reply through any of them is sent.
  void send(Result<ReplyValue> result) {
    if (!state_) return;
    Sink sink;
    {
      std::lock_guard lock(state_->mutex);
      if (!state_->sink) return;
      sink = std::move(state_->sink);
      state_->sink = nullptr;
    }
    sink(std::move(result));
  }

 private:
  struct State {
    std::mutex mutex;
    Sink sink;
  };
  std::shared_ptr<State> state_;
};

// One page command as delivered to an invoke handler.
struct CommandRequest {
  std::string name;
  Json args = Json::object();
  std::string window_label;
  AppHandle* app = nullptr;
  ReplyChannel reply;
};

// The application handle the framework supplies to a command under the key "app".
inline AppHandle& command_app_handle(const CommandRequest& request) {
  return *request.app;
}

// Typed argument reading. The error text names the key and the command and carries the
// JSON reader's message.
Result<int32_t> read_i32_argument(const CommandRequest& request, std::string_view command,
                                  std::string_view key);
Result<uint32_t> read_u32_argument(const CommandRequest& request, std::string_view command,
                                   std::string_view key);
Result<bool> read_bool_argument(const CommandRequest& request, std::string_view command,
                                std::string_view key);
Result<std::string> read_string_argument(const CommandRequest& request, std::string_view command,
                                         std::string_view key);
// A missing key counts as null.
Result<std::optional<std::string>> read_optional_string_argument(const CommandRequest& request,
                                                                 std::string_view command,
                                                                 std::string_view key);

std::string command_not_found_text(std::string_view command);

}  // namespace shell
