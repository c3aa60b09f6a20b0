/*
 * Exercises the bridge layer's text handling. parse_bridge_message turns a JSON message into a
 * command name and object arguments, and refuses malformed, over-deep, NUL-bearing and oversized
 * input with error text. json_text writes JSON that cannot end a script element, and
 * bridge_user_script quotes the window label and channel. bridge_reply_text shapes replies, and
 * split_operation tells framework operation names from plain ones.
 */
#include "shell/bridge/bridge_protocol.hpp"

#include <gtest/gtest.h>

#include "shell/command.hpp"

namespace {

TEST(BridgeMessage, ReadsCommandAndArguments) {
  auto call = shell::parse_bridge_message(R"({"cmd":"capture_region","args":{"x":1}})");
  ASSERT_TRUE(call);
  EXPECT_EQ(call.value().command, "capture_region");
  EXPECT_EQ(call.value().args["x"], 1);
  auto no_args = shell::parse_bridge_message(R"({"cmd":"show_app"})");
  ASSERT_TRUE(no_args);
  // With no "args" member, the arguments still come back as an object rather than null.
  EXPECT_TRUE(no_args.value().args.is_object());
}

TEST(BridgeMessage, MalformedMessagesAreErrorsNotCrashes) {
  const std::string deep(100000, '[');
  const char* cases[] = {"",
                         "not json",
                         "[1,2]",
                         "\"text\"",
                         R"({"args":{}})",
                         R"({"cmd":5})",
                         R"({"cmd":""})",
                         R"({"cmd":"show_app","args":[1]})",
                         R"({"cmd":"show_app","args":"x"})",
                         "{\"cmd\":\"a\xff\"",
                         deep.c_str()};
  for (const char* text : cases) {
    auto call = shell::parse_bridge_message(text);
    EXPECT_FALSE(call) << text;
    // Each refusal must carry non-empty error text. A result that parsed counts as a failure here
    // too, instead of reading an error that is not there.
    EXPECT_FALSE(call.ok() ? true : call.error_text().empty());
  }
}

TEST(BridgeMessage, RefusesNestingDeeperThanTheLimitWhenRead) {
  // Nested 100,000 deep the message itself parses, but writing the payload out again
  // (for every page an event goes to) recursed until the stack ran out.
  auto emit = [](std::size_t depth, const std::string& inner = "1") {
    return R"({"cmd":"event.emit","args":{"event":"e","payload":)" + std::string(depth, '[') +
           inner + std::string(depth, ']') + "}}";
  };
  const std::size_t limit = shell::kMaxBridgeMessageDepth;
  // The message's own object and its "args" take two levels.
  EXPECT_TRUE(shell::parse_bridge_message(emit(limit - 2)));
  for (std::size_t depth : {limit - 1, limit + 50, std::size_t{100000}}) {
    auto call = shell::parse_bridge_message(emit(depth));
    ASSERT_FALSE(call) << depth;
    EXPECT_NE(call.error_text().find("deeper than 256"), std::string::npos) << call.error_text();
  }
  // Brackets inside strings are text, not nesting.
  EXPECT_TRUE(shell::parse_bridge_message(emit(3, "\"" + std::string(1000, '[') + "\\\"{\"")));
}

TEST(BridgeMessage, ARawNulIsRefusedWhereverItIs) {
  using namespace std::string_literals;
  // The s suffix keeps each embedded NUL. The first two texts would be whole messages if read only
  // up to the NUL.
  const std::string cases[] = {
      "{\"cmd\":\"show_app\"}\0{\"cmd\":\"quit_app\"}"s,
      "{\"cmd\":\"show_app\"}\0"s,
      "{\"cmd\":\"show_app\",\0\"args\":{}}"s,
  };
  for (const std::string& text : cases) {
    auto call = shell::parse_bridge_message(text);
    // The size is streamed instead of the text, because the text contains a NUL.
    ASSERT_FALSE(call) << text.size();
    EXPECT_EQ(call.error_text(), "bridge message must not contain a raw NUL character");
  }
}

TEST(BridgeMessage, RefusesMessagesOverTheLimit) {
  std::string big =
      R"({"cmd":"save_image_file","args":{"dataUrl":")" + std::string(4096, 'A') + "\"}}";
  // The second argument is the size limit. A message exactly at the limit passes, and one byte
  // over is refused.
  EXPECT_TRUE(shell::parse_bridge_message(big, big.size()));
  auto refused = shell::parse_bridge_message(big, big.size() - 1);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error_text().find("too large"), std::string::npos);
}

TEST(JsonText, EscapesWhatCouldBreakOutOfAScript) {
  nlohmann::json value = std::string("</script><script>alert(1)</script>\xE2\x80\xA8\xE2\x80\xA9");
  std::string text = shell::json_text(value);
  EXPECT_EQ(text.find("</"), std::string::npos) << text;
  EXPECT_EQ(text.find("\xE2\x80\xA8"), std::string::npos);
  EXPECT_EQ(text.find("\xE2\x80\xA9"), std::string::npos);
  // Still the same value for a JSON reader.
  EXPECT_EQ(nlohmann::json::parse(text), value);
}

TEST(JsonText, EscapesOnlyTheDangerousSequences) {
  const struct {
    const char* value;
    const char* text;
  } cases[] = {
      {"plain base64+/=", R"("plain base64+/=")"},
      {"a < b", R"("a < b")"},
      {"ends with <", R"("ends with <")"},
      {"<</<", R"("<\u003c/<")"},
      {"euro \xE2\x82\xAC stays", "\"euro \xE2\x82\xAC stays\""},
      {"\xE2\x80\xA8\xE2\x80\xA9</", R"("\u2028\u2029\u003c/")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::json_text(nlohmann::json(std::string(c.value))), c.text) << c.value;
  }
}

TEST(JsonText, ReplacesInvalidUtf8InsteadOfThrowing) {
  nlohmann::json value = std::string("bad \xff byte");
  std::string text;
  ASSERT_NO_THROW(text = shell::json_text(value));
  EXPECT_TRUE(nlohmann::json::parse(text).is_string());
}

TEST(BridgeScript, WindowLabelAndChannelCannotInjectScript) {
  std::string script = shell::bridge_user_script("x\"; alert(1); \"</script>", "y\"]; alert(2)");
  EXPECT_EQ(script.find("\"x\"; alert(1)"), std::string::npos);
  EXPECT_NE(script.find(R"("x\"; alert(1); \"\u003c/script>")"), std::string::npos) << script;
  // The channel becomes a quoted index into messageHandlers, so its quote is escaped rather than
  // closing the bracket.
  EXPECT_NE(script.find(R"js(window.webkit.messageHandlers["y\"]; alert(2)"])js"),
            std::string::npos)
      << script;
  EXPECT_EQ(script.find("@"), std::string::npos) << script;
}

TEST(BridgeReply, CarriesValueOrErrorText) {
  using Reply = shell::Result<shell::ReplyValue>;
  EXPECT_EQ(shell::bridge_reply_text(Reply(nullptr)), R"({"ok":true,"value":null})");
  // An error reply's keys come out sorted, "error" before "ok". The success reply below keeps the
  // value's insertion order, with "zeta" first, and escapes "</" inside the value too.
  EXPECT_EQ(shell::bridge_reply_text(Reply(shell::make_error("nope"))),
            R"({"error":"nope","ok":false})");
  // The value's keys go out in the order the command put them in.
  shell::ReplyValue value;
  value["zeta"] = 1;
  value["alpha"] = "</";
  EXPECT_EQ(shell::bridge_reply_text(Reply(std::move(value))),
            R"({"ok":true,"value":{"zeta":1,"alpha":"\u003c/"}})");
}

TEST(SplitOperation, OnlyPrefixedNamesAreFrameworkOperations) {
  // A dotted name splits at its dot into prefix and operation. A name with no dot is not a
  // framework operation.
  auto op = shell::split_operation("window.show");
  ASSERT_TRUE(op);
  EXPECT_EQ(op->first, "window");
  EXPECT_EQ(op->second, "show");
  EXPECT_FALSE(shell::split_operation("show_app"));
}

}  // namespace
