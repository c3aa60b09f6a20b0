// The pages call the host by the names of one table (src/app/lib/commands.ts). These tests read
// that file as the build found it and hold its application commands and events against the
// dispatcher's names and the events the host sends, so a name changed on one side only fails
// here rather than in the user's hands.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "host/capture_events.hpp"
#include "host/dispatcher.hpp"
#include "host/quit.hpp"

namespace {

std::string read_table() {
  std::ifstream in(LUMACREST_PAGE_COMMAND_TABLE);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The keys of `export const <name> = { ... } as const;`, one entry a line.
std::set<std::string> table_keys(const std::string& text, const std::string& name) {
  const std::string opening = "export const " + name + " = {";
  const auto begin = text.find(opening);
  if (begin == std::string::npos) return {};
  const auto end = text.find("} as const;", begin);
  if (end == std::string::npos) return {};
  const std::string body = text.substr(begin + opening.size(), end - begin - opening.size());
  static const std::regex entry(R"re(^\s+"?([A-Za-z0-9_.:-]+)"?\s*:\s*(command|event)<)re",
                                std::regex::multiline);
  std::set<std::string> keys;
  for (auto it = std::sregex_iterator(body.begin(), body.end(), entry);
       it != std::sregex_iterator(); ++it) {
    keys.insert((*it)[1].str());
  }
  return keys;
}

TEST(PageCommandTable, ListsExactlyTheDispatchersCommands) {
  const std::string text = read_table();
  ASSERT_FALSE(text.empty()) << "cannot read " << LUMACREST_PAGE_COMMAND_TABLE;
  std::set<std::string> dispatched;
  for (std::string_view name : host::app_command_names()) dispatched.emplace(name);
  EXPECT_EQ(table_keys(text, "appCommands"), dispatched);
}

TEST(PageCommandTable, ListsExactlyTheEventsTheHostSends) {
  const std::set<std::string> sent = {host::kCaptureOverlayOpenEvent, host::kCaptureResultEvent,
                                      host::kCaptureCancelledEvent, host::kQuitRequestedEvent,
                                      host::kCaptureDisplayCopyEvent};
  EXPECT_EQ(table_keys(read_table(), "appEvents"), sent);
}

TEST(PageCommandTable, ARenamedEntryNoLongerMatches) {
  // The reader above must see a renamed entry: a table with one name changed no longer matches.
  std::string text = read_table();
  const auto at = text.find("  start_capture:");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, std::string_view("  start_capture:").size(), "  start_capture_now:");
  std::set<std::string> dispatched;
  for (std::string_view name : host::app_command_names()) dispatched.emplace(name);
  const auto keys = table_keys(text, "appCommands");
  EXPECT_NE(keys, dispatched);
  EXPECT_EQ(keys.count("start_capture"), 0u);
  EXPECT_EQ(keys.size(), dispatched.size());
}

}  // namespace
