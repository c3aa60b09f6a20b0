/*
 * Checks spawn_task_command: every outcome of the body reaches the pending reply. A value comes
 * back and dumps as JSON, and a returned error keeps its text unchanged. An exception thrown by
 * the body, or by its blocking work, becomes an error that starts with the command's prefix
 * followed by task and mentions panicked. Each case uses a fresh PendingReply on the same
 * FakeShell.
 */
#include "shell/task_command.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/fake_shell.hpp"
#include "support/replies.hpp"

namespace {

using shell::Json;
using shell::TaskCall;

shell::Result<shell::ReplyValue> gives_value(TaskCall& call) {
  // Echoes the request's text argument, or an empty string when it is absent, so the reply shows
  // that the args reached the body.
  return shell::ReplyValue{{"echo", call.request().args.value("text", "")}};
}
shell::Result<shell::ReplyValue> gives_error(TaskCall&) {
  return shell::make_error("nothing to do");
}
shell::Result<shell::ReplyValue> throws_exception(TaskCall&) {
  throw std::runtime_error("out of paper");
}
shell::Result<shell::ReplyValue> throws_other(TaskCall&) {
  // A non-std exception carries no message, so only panicked is expected in the text.
  throw 42;
}
shell::Result<shell::ReplyValue> blocking_work_throws(TaskCall& call) {
  // The exception is thrown inside call.blocking, and the resulting failed status is handed back
  // as the body's error.
  auto done = call.blocking([]() -> shell::Status { throw std::logic_error("bad sector"); });
  if (!done) return done.error();
  return shell::ReplyValue(nullptr);
}

TEST(TaskCommand, EveryPathOfTheBodyIsAnswered) {
  struct Case {
    shell::TaskCommand command;
    bool ok;
    std::string text_begins;  // the value's dump, or the failure text's start
    std::string text_holds;
  };
  const Case cases[] = {
      {{"echo task failed: ", gives_value}, true, R"({"echo":"hi"})", ""},
      {{"echo task failed: ", gives_error}, false, "nothing to do", ""},
      {{"echo task failed: ", throws_exception},
       false,
       "echo task failed: task ",
       R"(panicked with message "out of paper")"},
      {{"echo task failed: ", throws_other}, false, "echo task failed: task ", "panicked"},
      {{"echo task failed: ", blocking_work_throws},
       false,
       "echo task failed: task ",
       R"(panicked with message "bad sector")"},
  };
  fake::FakeShell app;
  for (const Case& c : cases) {
    fake::PendingReply reply;
    shell::spawn_task_command(fake::make_request(app, "echo", {{"text", "hi"}}, reply), c.command);
    auto result = reply.get();
    ASSERT_EQ(result.ok(), c.ok) << c.text_begins;
    const std::string text = result ? result.value().dump() : result.error_text();
    // rfind from position 0 tests for a prefix: it returns 0 only when the text begins with
    // text_begins. An empty text_holds is always found.
    EXPECT_EQ(text.rfind(c.text_begins, 0), 0u) << text;
    EXPECT_NE(text.find(c.text_holds), std::string::npos) << text;
  }
}

}  // namespace
