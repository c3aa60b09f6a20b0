/*
 * Tests for running a script through a PowerShell executable found on PATH, and for the temp-name
 * and UTF-8 text helpers that runner uses. The fixture installs a /bin/sh script named powershell
 * in a private bin folder, puts that folder first on PATH and points TMPDIR at a private folder,
 * so run_powershell_script writes its script file where the tests can see it. The shell script
 * rejects any other flag order, records the script path and arguments in a .args file beside
 * itself, then runs the script with /bin/sh. Each test then checks the returned result, the
 * recorded command line, and whether anything is left in the temp folder.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "export/powershell_runner.hpp"
#include "export/temp_files.hpp"
#include "export_test_env.hpp"
#include "shell/encoding/utf8.hpp"

namespace image_export {
namespace {

using export_test::read_file;
using export_test::ScopedEnv;
using export_test::TempDir;

// A "powershell" that checks the command line the runner builds, records it next to
// itself and runs the script file with /bin/sh, so each test states the child's
// behaviour as a small shell script.
constexpr const char* kShellPowerShell = R"SH(#!/bin/sh
here=$(dirname "$0")
if [ "$1" != "-NoProfile" ] || [ "$2" != "-ExecutionPolicy" ] || [ "$3" != "Bypass" ] || [ "$4" != "-File" ]; then
  echo "bad command line: $*" >&2
  exit 99
fi
script=$5
shift 5
{ printf '%s\n' "$script"; for a in "$@"; do printf '%s\n' "$a"; done; } > "$here/$(basename "$script").args"
exec /bin/sh "$script" "$@"
)SH";

// Each test gets its own bin and temp folders under temp_, so no run can see another test's script
// files or records.
class PowerShellRunner : public ::testing::Test {
 protected:
  // The folders and the powershell script must exist before PATH and TMPDIR point at them, so the
  // environment is changed last.
  void SetUp() override {
    bin_ = temp_.path() / "bin";
    scripts_ = temp_.path() / "tmp";
    export_test::fs::create_directories(bin_);
    export_test::fs::create_directories(scripts_);
    export_test::write_executable(bin_ / "powershell", kShellPowerShell);
    // /usr/bin and /bin stay on PATH because the shell script itself calls dirname, basename and
    // sh, and the test scripts call cat, head, tr and sleep.
    path_.emplace("PATH", bin_.string() + ":/usr/bin:/bin");
    // Temp scripts land in scripts_, so leftover_scripts sees every file a run leaves behind.
    tmpdir_.emplace("TMPDIR", scripts_.string());
  }

  // An empty list after a run means the runner deleted its script and the child wrote no extra
  // file.
  std::vector<std::string> leftover_scripts() const { return TempDir::entries_of(scripts_); }

  TempDir temp_;
  export_test::fs::path bin_;
  export_test::fs::path scripts_;
  // The two variables are held in optionals because their values need bin_ and scripts_, which
  // only exist once SetUp has run. Members are destroyed in reverse order, so both are released
  // before temp_ is.
  std::optional<ScopedEnv> path_;
  std::optional<ScopedEnv> tmpdir_;
};

// When ok is true, text is compared with the result's value; otherwise it is compared with its
// error text.
struct ResultCase {
  const char* name;
  const char* script;
  bool ok;
  std::string text;  // success text or failure text
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const ResultCase& c, std::ostream* os) {
  *os << c.name;
}

class PowerShellResultRules : public PowerShellRunner,
                              public ::testing::WithParamInterface<ResultCase> {};

// The result's kind must match first, so a mismatch prints the actual text. The last check
// requires that every run deletes its script, whatever the outcome.
TEST_P(PowerShellResultRules, TurnExitCodeAndOutputsIntoOneResult) {
  const ResultCase& c = GetParam();
  auto result = run_powershell_script(c.script, {});
  ASSERT_EQ(result.ok(), c.ok) << (result.ok() ? result.value() : result.error_text());
  EXPECT_EQ(result.ok() ? result.value() : result.error_text(), c.text);
  EXPECT_TRUE(leftover_scripts().empty());
}

// Worked rules from the table: a success returns trimmed stdout and ignores stderr. On failure,
// trimmed stderr wins. If stderr is blank, trimmed stdout starting with the case-sensitive
// "ERROR:" gives its rest untouched, so "\nERROR:  x\n" trims to "ERROR:  x" and gives "  x". If
// stdout is exactly "ERROR:", the failure text is empty. In every other failure, including death
// by signal, the text is the fixed "PowerShell command failed". Invalid bytes become the
// replacement sequence, and Unicode white space is trimmed too.
INSTANTIATE_TEST_SUITE_P(
    Table, PowerShellResultRules,
    ::testing::Values(
        ResultCase{"SuccessIsTrimmedOutput", "printf '  \\r\\n[1,2]\\r\\n\\t'", true, "[1,2]"},
        ResultCase{"SuccessIgnoresErrorOutput", "echo OK; echo boom >&2", true, "OK"},
        ResultCase{"SuccessWithNoOutput", "exit 0", true, ""},
        ResultCase{"ErrorMarkerWithoutErrorOutput", "echo 'ERROR:Word no abierto'; exit 1", false,
                   "Word no abierto"},
        ResultCase{"ErrorOutputWinsOverMarker",
                   "echo 'ERROR:Documento no encontrado'; printf ' fallo grave \\n' >&2; exit 1",
                   false, "fallo grave"},
        ResultCase{"BareMarkerGivesEmptyFailure", "printf 'ERROR:'; exit 2", false, ""},
        ResultCase{"MarkerRestIsNotTrimmedAgain", "printf '\\nERROR:  x\\n'; exit 1", false, "  x"},
        ResultCase{"MarkerIsCaseSensitive", "echo 'error:nope'; exit 1", false,
                   "PowerShell command failed"},
        ResultCase{"BothOutputsBlank", "printf ' \\n' >&2; exit 3", false,
                   "PowerShell command failed"},
        ResultCase{"KilledBySignal", "kill -9 $$", false, "PowerShell command failed"},
        ResultCase{"InvalidUtf8IsReplaced", "printf 'a\\377b'", true,
                   "a\xEF\xBF\xBD"
                   "b"},
        ResultCase{"UnicodeWhiteSpaceTrimmed", "printf '\\342\\200\\203OK\\302\\240'", true, "OK"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// The arguments contain a space, an empty string, a semicolon and $HOME. All three must reach the
// script as separate, unchanged argv entries, which shows no shell re-parses them on the way.
TEST_F(PowerShellRunner, BuildsTheCommandLineAndPassesArgumentsInOrder) {
  auto result = run_powershell_script("printf '%s|%s|%s' \"$1\" \"$2\" \"$3\"",
                                      {"C:\\Docs\\a b.docx", "", "semi;colon $HOME"});
  ASSERT_TRUE(result.ok()) << result.error_text();
  EXPECT_EQ(result.value(), "C:\\Docs\\a b.docx||semi;colon $HOME");

  // The recorded command line: the script path, then the arguments untouched.
  std::vector<std::string> records = TempDir::entries_of(bin_);
  // Only the .args record written by the powershell script should remain once the script itself is
  // removed from the listing.
  records.erase(std::remove(records.begin(), records.end(), "powershell"), records.end());
  ASSERT_EQ(records.size(), 1u);
  // The record's first line is the script path and each following line is one argument, in order.
  const std::string args = read_file(bin_ / records[0]);
  const auto first_line = args.find('\n');
  ASSERT_NE(first_line, std::string::npos) << args;
  // The script path must follow the runner's temp-name pattern and lie in the TMPDIR folder.
  const auto script =
      export_test::parse_temp_name(args.substr(0, first_line), "lumacrest_ps_", ".ps1");
  ASSERT_TRUE(script) << args;
  EXPECT_EQ(script->folder, scripts_.string());
  // The empty argument shows up as an empty line between the other two.
  EXPECT_EQ(args.substr(first_line + 1), "C:\\Docs\\a b.docx\n\nsemi;colon $HOME\n");
}

// The script prints its own file through $0. The output equals the script minus its leading and
// trailing newline, which only output trimming removes, so the file was written unchanged.
TEST_F(PowerShellRunner, WritesTheScriptByteForByte) {
  const std::string script = "\ncat \"$0\"\n";
  auto result = run_powershell_script(script, {});
  ASSERT_TRUE(result.ok()) << result.error_text();
  EXPECT_EQ(result.value(), "cat \"$0\"");
}

// The leading cat reads the child's stdin. It only returns if stdin is already at end of file, so
// a stdin left open would hang the test until the time limit.
TEST_F(PowerShellRunner, ChildGetsNullInputAndDrainsLargeOutputsOnBothPipes) {
  // 1 MiB on each pipe, written alternately: a runner reading one pipe at a time would
  // deadlock once the other pipe's buffer is full.
  auto result = run_powershell_script(
      "cat; i=0; while [ $i -lt 16 ]; do head -c 65536 /dev/zero | tr '\\0' a; "
      "head -c 65536 /dev/zero | tr '\\0' b >&2; i=$((i+1)); done",
      {});
  ASSERT_TRUE(result.ok()) << result.error_text();
  // 16 rounds of 65536 bytes give 1048576 'a' bytes on stdout. The matching 'b' bytes on stderr
  // are read but dropped because the run succeeds.
  EXPECT_EQ(result.value().size(), 16u * 65536u);
  EXPECT_EQ(result.value().find_first_not_of('a'), std::string::npos);
}

// Cleanup must happen on the success path and on the failure path alike.
TEST_F(PowerShellRunner, ScriptFileIsGoneAfterEveryRun) {
  EXPECT_TRUE(run_powershell_script("echo fine", {}).ok());
  EXPECT_TRUE(leftover_scripts().empty());
  EXPECT_FALSE(run_powershell_script("echo bad >&2; exit 1", {}).ok());
  EXPECT_TRUE(leftover_scripts().empty());
}

// With no powershell reachable on PATH, the start fails with ENOENT. It is reported as the system
// message followed by " (os error 2)".
TEST_F(PowerShellRunner, MissingPowerShellFailsToStartAndLeavesNoScript) {
  ScopedEnv no_powershell("PATH", (temp_.path() / "empty-bin").string() + ":/nonexistent");
  auto result = run_powershell_script("echo never", {});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error_text(),
            "Failed to run PowerShell: " + std::string(std::strerror(ENOENT)) + " (os error 2)");
  EXPECT_TRUE(leftover_scripts().empty());
}

TEST_F(PowerShellRunner, NonExecutablePowerShellFailsWithAccessDenied) {
  export_test::fs::permissions(bin_ / "powershell", export_test::fs::perms::owner_read |
                                                        export_test::fs::perms::owner_write);
  // A user whom access() still lets execute a file with no execute bits cannot get EACCES, so the
  // test is skipped rather than failed.
  if (::access((bin_ / "powershell").c_str(), X_OK) == 0) {
    GTEST_SKIP() << "this user may execute any file";
  }
  auto result = run_powershell_script("echo never", {});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error_text(),
            "Failed to run PowerShell: " + std::string(std::strerror(EACCES)) + " (os error 13)");
  EXPECT_TRUE(leftover_scripts().empty());
}

// The PATH value holds ".", an empty entry and the relative "bin", while the working directory is
// bin_, which holds powershell.
TEST_F(PowerShellRunner, RelativePathEntriesAreNotSearched) {
  // A "powershell" in the current directory must not be picked up through "." or an
  // empty PATH entry.
  const auto old_cwd = export_test::fs::current_path();
  // The working directory is process-wide, so it is changed only around the one call that needs
  // it.
  export_test::fs::current_path(bin_);
  ScopedEnv relative("PATH", std::string(".::bin"));
  auto result = run_powershell_script("echo planted", {});
  // The old directory is restored before any ASSERT can return early and leave other tests in
  // bin_.
  export_test::fs::current_path(old_cwd);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error_text(),
            "Failed to run PowerShell: " + std::string(std::strerror(ENOENT)) + " (os error 2)");
}

// TMPDIR names a folder that does not exist, so writing the script fails with ENOENT. The error
// uses the "Failed to write temp script" prefix instead of the start-failure prefix.
TEST_F(PowerShellRunner, UnwritableTempFolderFailsBeforeStarting) {
  ScopedEnv missing("TMPDIR", (temp_.path() / "gone").string());
  auto result = run_powershell_script("echo never", {});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error_text(),
            "Failed to write temp script: " + std::string(std::strerror(ENOENT)) + " (os error 2)");
  // Nothing ran: the stand-in records every command line it gets.
  EXPECT_EQ(TempDir::entries_of(bin_), std::vector<std::string>{"powershell"});
}

// The child writes its pid to "<script>.pid" and then execs sleep, so that pid is the very process
// that has to be stopped at 300 ms.
TEST_F(PowerShellRunner, RunawayChildIsKilledAtTheTimeLimit) {
  auto result = run_powershell_script("echo $$ > \"$0.pid\"; exec sleep 60", {},
                                      std::chrono::milliseconds(300));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error_text(), "PowerShell did not finish within 300 ms and was stopped");
  // The script file is gone; the pid file the child wrote next to it tells which
  // process to look for, and that process no longer exists (killed and reaped).
  std::vector<std::string> left = leftover_scripts();
  ASSERT_EQ(left.size(), 1u);
  ASSERT_TRUE(left[0].ends_with(".ps1.pid")) << left[0];
  // The pid file is the only leftover, because the runner still deletes the script itself after a
  // timeout.
  const pid_t pid = std::stoi(read_file(scripts_ / left[0]));
  // kill with signal 0 failing with ESRCH means no process with that pid exists. An unreaped
  // zombie would still exist, so this also proves the runner reaped the child.
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

// Gone, or a zombie nobody reaps yet: either way it no longer runs.
bool process_ended(pid_t pid) {
  // A missing /proc entry reads as empty, which means the process is fully gone.
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  if (stat.empty()) return true;
  // The command name sits in parentheses and may itself contain ")" or spaces, so the state letter
  // is found after the last ")". A "Z" there marks a zombie.
  const auto close_paren = stat.rfind(')');
  return close_paren != std::string::npos && stat.compare(close_paren, 4, ") Z ") == 0;
}

// Polls every 10 ms and returns false once the deadline has passed with the process still running.
bool ends_within(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!process_ended(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The background sleep inherits the pipes and is not the direct child. Only stopping the whole
// process group also ends it.
TEST_F(PowerShellRunner, TimeLimitEndsWhatTheChildStartedToo) {
  // A helper that inherited the pipes outlives its parent unless the whole group goes.
  auto result = run_powershell_script("sleep 60 & echo $! > \"$0.helper\"; exec sleep 60", {},
                                      std::chrono::milliseconds(300));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error_text(), "PowerShell did not finish within 300 ms and was stopped");
  std::vector<std::string> left = leftover_scripts();
  ASSERT_EQ(left.size(), 1u);
  const pid_t helper = std::stoi(read_file(scripts_ / left[0]));
  // The helper may end a little after the runner returns, so its end is awaited for up to 5
  // seconds rather than checked once.
  const bool ended = ends_within(helper, std::chrono::seconds(5));
  // A helper still running is killed here so it cannot outlive the test.
  if (!ended) ::kill(helper, SIGKILL);
  EXPECT_TRUE(ended) << "the helper " << helper << " still runs";
}

// The explicit length of 20 keeps the NUL at index 14 and the five bytes after it. Without it, the
// string would stop at the NUL.
TEST_F(PowerShellRunner, NulInAnArgumentIsRefusedBeforeAnythingStarts) {
  const std::string cut_short("C:\\Docs\\a.docx\0.evil", 20);
  auto result = run_powershell_script("echo ran", {"first", cut_short});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error_text(), "Failed to run PowerShell: nul byte found in provided data");
  // Only powershell in bin_ means no .args record was written, so no child was started.
  EXPECT_EQ(TempDir::entries_of(bin_), std::vector<std::string>{"powershell"}) << "nothing ran";
  EXPECT_TRUE(leftover_scripts().empty());
}

// Once the child points stdout and stderr at /dev/null, the runner's pipes reach end of file while
// the child keeps running. End of output must therefore not be taken as the child's end.
TEST_F(PowerShellRunner, ChildThatClosesItsOutputsIsStillTimed) {
  auto result = run_powershell_script("exec >/dev/null 2>&1; exec sleep 60", {},
                                      std::chrono::milliseconds(300));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error_text(), "PowerShell did not finish within 300 ms and was stopped");
  EXPECT_TRUE(leftover_scripts().empty());
}

// 50 runs on separate threads, each printing its own script path ($0) and then its index.
TEST_F(PowerShellRunner, ConcurrentRunsUseDistinctScriptsAndLeaveNoneBehind) {
  constexpr int kRuns = 50;
  // Each slot starts as an error, so a thread that never stored a result fails the ok check.
  std::vector<shell::Result<std::string>> results(kRuns, shell::make_error("not run"));
  std::vector<std::thread> threads;
  for (int i = 0; i < kRuns; ++i) {
    threads.emplace_back([&results, i] {
      results[i] = run_powershell_script("echo \"$0\"; echo " + std::to_string(i), {});
    });
  }
  for (auto& thread : threads) thread.join();

  std::set<std::string> script_paths;
  for (int i = 0; i < kRuns; ++i) {
    ASSERT_TRUE(results[i].ok()) << results[i].error_text();
    const std::string& text = results[i].value();
    const auto newline = text.find('\n');
    ASSERT_NE(newline, std::string::npos) << text;
    // A run getting another run's index would mean outputs or scripts were crossed between
    // threads.
    EXPECT_EQ(text.substr(newline + 1), std::to_string(i)) << "outputs were mixed up";
    script_paths.insert(text.substr(0, newline));
  }
  // 50 distinct paths mean no two concurrent runs shared a script file name.
  EXPECT_EQ(script_paths.size(), static_cast<std::size_t>(kRuns));
  EXPECT_TRUE(leftover_scripts().empty());
}

// --- temporary names ---

TEST(TempNames, PictureAndScriptNamesShareOneCounter) {
  // The folder does not have to exist, because names are only computed here, never created.
  ScopedEnv tmp("TMPDIR", "/var/tmp/x");
  using export_test::parse_temp_name;
  const auto first = parse_temp_name(temp_image_path(), "lumacrest_word_img_", ".png");
  const auto second = parse_temp_name(temp_script_path(), "lumacrest_ps_", ".ps1");
  const auto third = parse_temp_name(temp_image_path(), "lumacrest_word_img_", ".png");
  ASSERT_TRUE(first && second && third);
  EXPECT_EQ(first->folder, "/var/tmp/x");
  // The counter rises by one for each name of either kind: image, script, image gives n, n+1, n+2.
  EXPECT_EQ(second->counter, first->counter + 1);
  EXPECT_EQ(third->counter, first->counter + 2);
  EXPECT_EQ(first->pid, static_cast<long long>(::getpid()));
  EXPECT_LE(first->time, second->time);
  // Wall-clock nanoseconds: later than 2020, earlier than 2100.
  EXPECT_GT(first->time, 1577836800ULL * 1000000000ULL);
  EXPECT_LT(first->time, 4102444800ULL * 1000000000ULL);
}

TEST(TempNames, DefaultFolderIsTmp) {
  // Passing std::nullopt removes the variable. Both a missing and an empty TMPDIR fall back to
  // /tmp.
  ScopedEnv unset("TMPDIR", std::nullopt);
  EXPECT_EQ(system_temp_dir(), "/tmp");
  ScopedEnv empty("TMPDIR", "");
  EXPECT_EQ(system_temp_dir(), "/tmp");
}

TEST(TempNames, ConcurrentNamesAreDistinct) {
  // 8 threads times 500 calls give 4000 suffixes, and every one must differ from the others.
  constexpr int kThreads = 8;
  constexpr int kEach = 500;
  std::vector<std::vector<std::string>> names(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&names, t] {
      for (int i = 0; i < kEach; ++i) names[t].push_back(unique_suffix());
    });
  }
  for (auto& thread : threads) thread.join();
  std::set<std::string> all;
  for (const auto& list : names) all.insert(list.begin(), list.end());
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
}

// --- text helpers ---

TEST(Utf8LossyDecode, ReplacesEachMaximalBadSequenceOnce) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  // r is the replacement sequence that each rejected stretch of bytes turns into.
  const std::string r = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\xFF"
       "b",
       "a" + r + "b"},
      {"\xE2\x82", r},                      // truncated three-byte sequence: one replacement
      {"\xE0\x80", r + r},                  // overlong lead: each byte on its own
      {"\xED\xA0\x80", r + r + r},          // encoded surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
      {"\xF0\x9F\x98\x80!", "\xF0\x9F\x98\x80!"},
      {"\xF0\x9F\x98", r},
  };
  // The failing input bytes are printed next to the mismatch.
  for (const Case& c : cases) EXPECT_EQ(shell::utf8_lossy_decode(c.bytes), c.text) << c.bytes;
}

TEST(TrimWhitespace, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  EXPECT_EQ(shell::trim_whitespace(" \t\r\n a b \x0B\x0C"), "a b");
  EXPECT_EQ(shell::trim_whitespace("\xE3\x80\x80x\xE2\x80\xA8"), "x");  // U+3000, U+2028
  EXPECT_EQ(shell::trim_whitespace("\xC2\x85x\xC2\xA0"), "x");          // U+0085, U+00A0
  EXPECT_EQ(shell::trim_whitespace("\xE2\x80\x8Bx"), "\xE2\x80\x8Bx");  // U+200B is no white space
  EXPECT_EQ(shell::trim_whitespace("   "), "");
  // A cut multi-byte sequence at the end is not white space, so it is kept as it is.
  EXPECT_EQ(shell::trim_whitespace("x\xE2\x80"), "x\xE2\x80");  // a cut sequence stays
}

}  // namespace
}  // namespace image_export
