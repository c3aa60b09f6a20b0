// The Word commands end to end on the fake shell, against the stand-in PowerShell of
// tests/support/powershell that plays Word from a fixture file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "export/export_commands.hpp"
#include "export_test_env.hpp"
#include "shell/bridge/bridge_protocol.hpp"
#include "shell/encoding/data_url.hpp"
#include "support/fake_shell.hpp"
#include "support/replies.hpp"

namespace image_export {
namespace {

using export_test::ScopedEnv;
using export_test::TempDir;
using shell::Json;

constexpr const char* kPngDataUrl = "data:image/png;base64,iVBORw0KGgo=";

class WordCommands : public ::testing::Test {
 protected:
  // SetUp runs after temp_ exists, so the folders built from temp_.path() are ready before any
  // variable points to them.
  void SetUp() override {
    tmp_ = temp_.path() / "tmp";
    export_test::fs::create_directories(tmp_);
    const char* old_path = std::getenv("PATH");
    // Falls back to "/usr/bin:/bin" when PATH is unset, so the rest of the search list is never
    // empty.
    path_.emplace("PATH", export_test::stand_in_powershell_dir().string() + ":" +
                              (old_path ? old_path : "/usr/bin:/bin"));
    tmpdir_.emplace("TMPDIR", tmp_.string());
    log_.emplace("LUMACREST_WORD_LOG", (temp_.path() / "word.log").string());
    fixture_.emplace("LUMACREST_WORD_FIXTURE", std::nullopt);  // Word not running
  }

  // The old ScopedEnv is destroyed before the new one is built, so the new one records the unset
  // state from SetUp and restores that at the end; a second call rewrites word.json.
  void set_word(const Json& word) {
    const auto file = temp_.path() / "word.json";
    export_test::write_file(file, word.dump());
    fixture_.reset();
    fixture_.emplace("LUMACREST_WORD_FIXTURE", file.string());
  }

  // Two documents share a file name in different folders and a third has a decomposed name, giving
  // the lookup tests both a tie and a Unicode form to resolve.
  static Json documents() {
    return Json::array({
        {{"Name", "Informe.docx"}, {"FullName", "C:\\Docs\\Informe.docx"}, {"Pages", 3}},
        {{"Name", "Informe.docx"}, {"FullName", "D:\\Copia\\Informe.docx"}, {"Pages", 5}},
        // "Resumé" with a decomposed e and an accent: matched after composition.
        {{"Name", "Resume\xCC\x81.docx"},
         {"FullName", "C:\\Docs\\Resume\xCC\x81.docx"},
         {"Pages", 1}},
    });
  }

  // Sends list_word_docs with an empty argument object through the fake shell and returns what the
  // command answered on the request's reply channel.
  shell::Result<Json> list() {
    fake::PendingReply reply;
    shell::spawn_task_command(fake::make_request(app_, "list_word_docs", Json::object(), reply),
                              kListWordDocsCommand);
    return reply.get();
  }

  // Takes raw arguments so tests can pass missing or wrongly typed keys.
  shell::Result<Json> insert(Json args) {
    fake::PendingReply reply;
    shell::spawn_task_command(fake::make_request(app_, "insert_into_word", std::move(args), reply),
                              kInsertIntoWordCommand);
    return reply.get();
  }

  // Builds the three keys the command reads: filePath, pageNumber and dataUrl.
  shell::Result<Json> insert(const std::string& file_path, uint32_t page,
                             const std::string& data_url = kPngDataUrl) {
    return insert({{"filePath", file_path}, {"pageNumber", page}, {"dataUrl", data_url}});
  }

  // The stand-in's record of each PowerShell run, in order.
  std::vector<Json> runs() const {
    // When no run has happened the log file is absent, read_file gives an empty string and the
    // list is empty, which the "nothing started" tests rely on.
    std::vector<Json> entries;
    std::istringstream lines(export_test::read_file(temp_.path() / "word.log"));
    // Json::parse throws on a malformed line, which fails the test instead of skipping the entry.
    for (std::string line; std::getline(lines, line);) entries.push_back(Json::parse(line));
    return entries;
  }

  // Every insertion test expects this listing to be empty afterwards, proving both temporary files
  // were removed.
  std::vector<std::string> temp_files() const { return TempDir::entries_of(tmp_); }

  // Members are destroyed in reverse order, so the environment variables are restored first, then
  // the TempDir folder is removed, and app_ goes last.
  fake::FakeShell app_;
  TempDir temp_;
  export_test::fs::path tmp_;
  std::optional<ScopedEnv> path_;
  std::optional<ScopedEnv> tmpdir_;
  std::optional<ScopedEnv> log_;
  std::optional<ScopedEnv> fixture_;
};

// Even with Word not running, the list script runs once and its empty answer becomes an empty
// array.
TEST_F(WordCommands, ListWithoutWordIsEmpty) {
  auto reply = list();
  ASSERT_TRUE(reply.ok()) << reply.error_text();
  EXPECT_EQ(reply.value(), Json::array());
  ASSERT_EQ(runs().size(), 1u);
  EXPECT_EQ(runs()[0]["script"], "list");
  EXPECT_TRUE(temp_files().empty());
}

TEST_F(WordCommands, ListWithNoDocumentIsEmpty) {
  set_word({{"documents", Json::array()}});
  auto reply = list();
  ASSERT_TRUE(reply.ok()) << reply.error_text();
  EXPECT_EQ(reply.value(), Json::array());
}

// Quotes, ampersands and angle brackets come back unchanged, and Word's Name, FullName and Pages
// become name, path and pages.
TEST_F(WordCommands, ListWithOneDocumentIsAOneElementArray) {
  set_word({{"documents", Json::array({{{"Name", "d'Ana & <co>.docx"},
                                        {"FullName", "C:\\Docs\\d'Ana & <co>.docx"},
                                        {"Pages", 7}}})}});
  auto reply = list();
  ASSERT_TRUE(reply.ok()) << reply.error_text();
  EXPECT_EQ(reply.value(), Json::array({{{"name", "d'Ana & <co>.docx"},
                                         {"path", "C:\\Docs\\d'Ana & <co>.docx"},
                                         {"pages", 7}}}));
}

// A null page count becomes 0; duplicate names stay in Word's order, and the decomposed name is
// returned as Word gave it, not composed.
TEST_F(WordCommands, ListKeepsWordsOrderAndReportsUncountablePagesAsZero) {
  Json docs = documents();
  docs[1]["Pages"] = nullptr;
  set_word({{"documents", docs}});
  auto reply = list();
  ASSERT_TRUE(reply.ok()) << reply.error_text();
  ASSERT_EQ(reply.value().size(), 3u);
  EXPECT_EQ(reply.value()[0],
            Json({{"name", "Informe.docx"}, {"path", "C:\\Docs\\Informe.docx"}, {"pages", 3}}));
  EXPECT_EQ(reply.value()[1]["path"], "D:\\Copia\\Informe.docx");
  EXPECT_EQ(reply.value()[1]["pages"], 0);
  EXPECT_EQ(reply.value()[2]["name"], "Resume\xCC\x81.docx");
}

TEST_F(WordCommands, ListReachesThePageWithTheRecordsKeyOrder) {
  // The stand-in prints each document as {"path", "pages", "name"}; the page gets the
  // record's order whatever order the script used.
  set_word({{"documents", Json::array({documents()[0]})}});
  // The request is built by hand, not with make_request, to capture the raw bridge text instead of
  // a parsed reply.
  std::optional<std::string> text;
  std::promise<void> answered;
  shell::CommandRequest request;
  request.args = Json::object();
  request.app = &app_;
  // The callback stores the text before set_value, and the test waits on the future, so text is
  // complete when read; the promise allows a single answer.
  request.reply = shell::ReplyChannel([&](shell::Result<shell::ReplyValue> r) {
    text = shell::bridge_reply_text(r);
    answered.set_value();
  });
  shell::spawn_task_command(std::move(request), kListWordDocsCommand);
  answered.get_future().wait();
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, R"({"ok":true,"value":[{"name":"Informe.docx","path":"C:\\Docs\\Informe.docx",)"
                   R"("pages":3}]})");
}

// Worked position for the printed line: `-1` occupies columns 31 and 32, so the reader reports
// column 32, right after the value.
TEST_F(WordCommands, ListThatDoesNotReadFailsWithTheReaderPosition) {
  set_word({{"documents",
             Json::array({{{"Name", "a.docx"}, {"FullName", "C:\\a.docx"}, {"Pages", -1}}})}});
  auto reply = list();
  ASSERT_FALSE(reply.ok());
  // The stand-in prints [{"path":"C:\\a.docx","pages":-1,"name":"a.docx"}].
  EXPECT_EQ(reply.error_text(),
            "Failed to parse Word docs: invalid value: integer `-1`, expected u32 at line 1 "
            "column 32");
}

TEST_F(WordCommands, ListWithoutPowerShellGivesTheRunnerFailure) {
  ScopedEnv no_powershell("PATH", (temp_.path() / "empty").string());
  auto reply = list();
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error_text(),
            "Failed to run PowerShell: " + std::string(std::strerror(ENOENT)) + " (os error 2)");
  EXPECT_TRUE(temp_files().empty());
}

TEST_F(WordCommands, InsertPassesDocumentPicturePageAndCleansUp) {
  set_word({{"documents", documents()}});
  auto reply = insert("C:\\Docs\\Informe.docx", 2);
  ASSERT_TRUE(reply.ok()) << reply.error_text();
  EXPECT_TRUE(reply.value().is_null());

  const auto entries = runs();
  ASSERT_EQ(entries.size(), 1u);
  const Json& run = entries[0];
  EXPECT_EQ(run["script"], "insert");
  EXPECT_EQ(run["activated"], "C:\\Docs\\Informe.docx");
  EXPECT_EQ(run["page"], 2);
  EXPECT_EQ(run["inserted"], true);
  ASSERT_EQ(run["args"].size(), 3u);
  EXPECT_EQ(run["args"][0], "C:\\Docs\\Informe.docx");
  EXPECT_EQ(run["args"][2], "2");
  // The picture file held the decoded bytes while the script ran.
  EXPECT_EQ(run["image_exists"], true);
  // Decoding the same URL here gives the expected bytes without repeating them in the test.
  auto expected_bytes = shell::decode_data_url(kPngDataUrl);
  ASSERT_TRUE(expected_bytes.ok());
  auto written = shell::decode_data_url(run["image_base64"].get<std::string>());
  ASSERT_TRUE(written.ok());
  EXPECT_EQ(written.value(), expected_bytes.value());

  // Picture name first, script name next: consecutive counters, same folder.
  const auto image = export_test::parse_temp_name(run["args"][1], "lumacrest_word_img_", ".png");
  const auto script = export_test::parse_temp_name(run["script_path"], "lumacrest_ps_", ".ps1");
  ASSERT_TRUE(image) << run["args"][1];
  ASSERT_TRUE(script) << run["script_path"];
  EXPECT_EQ(image->folder, tmp_.string());
  EXPECT_EQ(script->folder, tmp_.string());
  // The picture's counter is one less than the script's, so the picture file is named first; both
  // share this process's pid and the TMPDIR folder.
  EXPECT_EQ(script->counter, image->counter + 1);
  EXPECT_EQ(image->pid, static_cast<long long>(::getpid()));

  EXPECT_TRUE(temp_files().empty());
}

// The cases share one fixture, so runs().back() is always the run just made.
TEST_F(WordCommands, InsertFindsTheDocumentByFullNameThenByFileName) {
  set_word({{"documents", documents()}});
  struct Case {
    std::string file_path;
    std::string activated;
  };
  const Case cases[] = {
      // Letter case and surrounding white space are ignored in the first pass.
      {"  c:\\docs\\INFORME.DOCX \t", "C:\\Docs\\Informe.docx"},
      // Same file name in two folders: the exact full name picks its own document...
      {"D:\\Copia\\Informe.docx", "D:\\Copia\\Informe.docx"},
      // ...another folder falls back to the first document of that name.
      {"E:\\Otra\\Informe.docx", "C:\\Docs\\Informe.docx"},
      // Composed form against Word's decomposed name.
      {"C:\\Docs\\Resum\xC3\xA9.docx", "C:\\Docs\\Resume\xCC\x81.docx"},
      {"X:/elsewhere/Resum\xC3\xA9.docx", "C:\\Docs\\Resume\xCC\x81.docx"},
  };
  for (const Case& c : cases) {
    auto reply = insert(c.file_path, 1);
    ASSERT_TRUE(reply.ok()) << c.file_path << ": " << reply.error_text();
    EXPECT_EQ(runs().back()["activated"], c.activated) << c.file_path;
  }
  EXPECT_TRUE(temp_files().empty());
}

// The script's error text becomes the reply's error unchanged, and both temporary files are
// removed on these failures too.
TEST_F(WordCommands, InsertFailuresFromTheScript) {
  // Word not running.
  auto reply = insert("C:\\Docs\\Informe.docx", 1);
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error_text(), "Word no abierto");
  EXPECT_TRUE(temp_files().empty());

  set_word({{"documents", documents()}});
  reply = insert("C:\\Docs\\Otro.docx", 1);
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error_text(), "Documento no encontrado");
  EXPECT_TRUE(temp_files().empty());
}

TEST_F(WordCommands, InsertJudgesOtherScriptAnswers) {
  struct Case {
    const char* answer;
    const char* error;
  };
  const Case cases[] = {
      {"Listo", "Unexpected result: Listo"},
      {"ok", "Unexpected result: ok"},
      {"ERROR:algo salió mal", "algo salió mal"},
  };
  for (const Case& c : cases) {
    set_word({{"documents", documents()}, {"insert_reply", c.answer}});
    auto reply = insert("C:\\Docs\\Informe.docx", 1);
    ASSERT_FALSE(reply.ok()) << c.answer;
    EXPECT_EQ(reply.error_text(), c.error);
  }
  EXPECT_TRUE(temp_files().empty());
}

TEST_F(WordCommands, EmptyPictureStillRunsAndWordsRefusalIsNoFailure) {
  set_word({{"documents", documents()}, {"refuse_empty_picture", true}});
  auto reply = insert("C:\\Docs\\Informe.docx", 1, "data:image/png;base64,");
  ASSERT_TRUE(reply.ok()) << reply.error_text();
  const Json run = runs().back();
  EXPECT_EQ(run["image_exists"], true);
  EXPECT_EQ(run["image_base64"], "");
  EXPECT_EQ(run["inserted"], false);
  EXPECT_TRUE(temp_files().empty());
}

// 0 and the largest u32 both pass, written as decimal text with no check against the document's
// page count.
TEST_F(WordCommands, PageNumbersArePassedToWordUnchanged) {
  set_word({{"documents", documents()}});
  for (uint32_t page : {0u, 999u, 4294967295u}) {
    auto reply = insert("C:\\Docs\\Informe.docx", page);
    ASSERT_TRUE(reply.ok()) << reply.error_text();
    EXPECT_EQ(runs().back()["args"][2], std::to_string(page));
  }
}

// The decoder rejects the URL before any file is written or PowerShell started; its message
// follows the "Invalid image data: " prefix.
TEST_F(WordCommands, BadDataUrlStartsNothing) {
  set_word({{"documents", documents()}});
  auto reply = insert("C:\\Docs\\Informe.docx", 1, "data:image/gif;base64,R0lG");
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error_text(), "Invalid image data: Invalid symbol 58, offset 4.");
  EXPECT_TRUE(runs().empty());
  EXPECT_TRUE(temp_files().empty());
}

// The expected message comes from running the same argument readers on a probe request, so the
// test follows their wording; the empty object reports filePath, so filePath is read first.
TEST_F(WordCommands, ArgumentErrorsEndTheCommandBeforeAnyWork) {
  set_word({{"documents", documents()}});
  struct Case {
    Json args;
    const char* key;
    bool number;
  };
  const Case cases[] = {
      {Json::object(), "filePath", false},
      {{{"filePath", "C:\\Docs\\Informe.docx"}, {"pageNumber", -1}, {"dataUrl", kPngDataUrl}},
       "pageNumber",
       true},
      {{{"filePath", "C:\\Docs\\Informe.docx"}, {"pageNumber", 1.5}, {"dataUrl", kPngDataUrl}},
       "pageNumber",
       true},
      {{{"filePath", "C:\\Docs\\Informe.docx"},
        {"pageNumber", 4294967296LL},
        {"dataUrl", kPngDataUrl}},
       "pageNumber",
       true},
      {{{"filePath", "C:\\Docs\\Informe.docx"}, {"pageNumber", "2"}, {"dataUrl", kPngDataUrl}},
       "pageNumber",
       true},
      {{{"filePath", "C:\\Docs\\Informe.docx"}, {"pageNumber", 2}}, "dataUrl", false},
  };
  for (const Case& c : cases) {
    auto reply = insert(c.args);
    ASSERT_FALSE(reply.ok()) << c.args.dump();
    shell::CommandRequest probe;
    probe.args = c.args;
    const std::string expected =
        c.number ? shell::read_u32_argument(probe, "insert_into_word", c.key).error_text()
                 : shell::read_string_argument(probe, "insert_into_word", c.key).error_text();
    EXPECT_EQ(reply.error_text(), expected) << c.args.dump();
  }
  EXPECT_TRUE(runs().empty());
  EXPECT_TRUE(temp_files().empty());
}

// With TMPDIR pointing to a folder that does not exist, writing the picture fails with ENOENT and
// PowerShell never starts.
TEST_F(WordCommands, UnwritableTempFolderFailsBeforePowerShell) {
  set_word({{"documents", documents()}});
  ScopedEnv missing("TMPDIR", (temp_.path() / "gone").string());
  auto reply = insert("C:\\Docs\\Informe.docx", 1);
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error_text(),
            "Failed to write temp image: " + std::string(std::strerror(ENOENT)) + " (os error 2)");
  EXPECT_TRUE(runs().empty());
}

// The folder name has a byte that is not UTF-8, so the picture is written first, then the path is
// refused, and the file must be removed.
TEST_F(WordCommands, TempPathThatIsNotUtf8IsRefusedAndCleanedUp) {
  set_word({{"documents", documents()}});
  const auto odd = temp_.path() / "tmp-\xFF";
  export_test::fs::create_directories(odd);
  ScopedEnv not_utf8("TMPDIR", odd.string());
  auto reply = insert("C:\\Docs\\Informe.docx", 1);
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error_text(), "Temp image path is not valid UTF-8");
  EXPECT_TRUE(runs().empty());
  EXPECT_TRUE(TempDir::entries_of(odd).empty()) << "the picture file was left behind";
}

// Eight threads each start an insertion with its own page number.
TEST_F(WordCommands, ConcurrentInsertionsEachCleanUp) {
  set_word({{"documents", documents()}});
  constexpr int kCalls = 8;
  // The vector is sized before any thread starts, so the reply each thread writes to is never
  // moved by reallocation.
  std::vector<fake::PendingReply> calls(kCalls);
  std::vector<std::thread> threads;
  for (int i = 0; i < kCalls; ++i) {
    threads.emplace_back([this, &calls, i] {
      shell::spawn_task_command(
          fake::make_request(
              app_, "insert_into_word",
              {{"filePath", "C:\\Docs\\Informe.docx"}, {"pageNumber", i}, {"dataUrl", kPngDataUrl}},
              calls[i]),
          kInsertIntoWordCommand);
    });
  }
  for (auto& thread : threads) thread.join();
  for (auto& call : calls) {
    auto reply = call.get();
    EXPECT_TRUE(reply.ok()) << reply.error_text();
  }
  // Eight distinct picture paths show that concurrent calls never shared a temporary name.
  std::set<std::string> pictures;
  for (const Json& run : runs()) pictures.insert(run["args"][1].get<std::string>());
  EXPECT_EQ(pictures.size(), static_cast<std::size_t>(kCalls));
  EXPECT_TRUE(temp_files().empty());
}

}  // namespace
}  // namespace image_export
