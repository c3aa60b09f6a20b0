#pragma once

// Builds command requests for tests and waits for their one reply.

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "shell/command.hpp"

namespace fake {

// A reply as the tests compare it: objects with sorted keys.
inline shell::Result<shell::Json> unordered(shell::Result<shell::ReplyValue> reply) {
  if (!reply) return reply.error();
  return shell::Json(reply.value());
}

struct PendingReply {
  std::shared_ptr<std::promise<shell::Result<shell::Json>>> promise =
      std::make_shared<std::promise<shell::Result<shell::Json>>>();
  std::shared_future<shell::Result<shell::Json>> future = promise->get_future().share();

  shell::ReplyChannel channel() {
    auto target = promise;
    return shell::ReplyChannel([target](shell::Result<shell::ReplyValue> result) {
      target->set_value(unordered(std::move(result)));
    });
  }
  bool arrived(std::chrono::milliseconds wait = std::chrono::milliseconds(0)) const {
    return future.wait_for(wait) == std::future_status::ready;
  }
  // Waits up to a minute; a missing reply fails the calling test.
  shell::Result<shell::Json> get() const {
    if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      return shell::make_error("<no reply within 60 s>");
    }
    return future.get();
  }
};

inline shell::CommandRequest make_request(shell::AppHandle& app, std::string name, shell::Json args,
                                          PendingReply& reply, std::string window = "main") {
  shell::CommandRequest request;
  request.name = std::move(name);
  request.args = std::move(args);
  request.window_label = std::move(window);
  request.app = &app;
  request.reply = reply.channel();
  return request;
}

}  // namespace fake
