/*
 * Tests for saving an image: taking the final component of a file name by Windows path rules,
 * joining it to a folder, decoding a data URL or bare base64, and writing the bytes. Also covered
 * are the exclusive private-file writer and the "message (os error N)" form of system errors.
 * Filesystem tests run inside TempDirs and check both the written bytes and that no other entry
 * appears. The last fixture drives the save_image_file command end to end through a fake shell. It
 * shows the order of checks: arguments first, then the file name, then the image data, then the
 * write.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>

#include "export/export_commands.hpp"
#include "export/io_error.hpp"
#include "export/save_image.hpp"
#include "export_test_env.hpp"
#include "support/fake_shell.hpp"
#include "support/replies.hpp"

namespace image_export {
namespace {

using export_test::read_file;
using export_test::TempDir;
using export_test::write_file;

// A nullopt component means the name must be rejected instead of giving a file name.
struct NameCase {
  const char* name;
  std::string file_name;
  std::optional<std::string> component;  // nullopt: "nombre de archivo inválido"
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.name;
}

class ImageFileName : public ::testing::TestWithParam<NameCase> {};

// The case name is printed instead of the raw bytes, and the file name is appended to each
// failure.
TEST_P(ImageFileName, TakesTheFinalComponentByWindowsRules) {
  const NameCase& c = GetParam();
  EXPECT_EQ(image_file_name(c.file_name), c.component) << "file name: " << c.file_name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ImageFileName,
    ::testing::Values(
        NameCase{"Plain", "captura.png", "captura.png"},
        NameCase{"ForwardSlashFolder", "fotos/2024/captura.png", "captura.png"},
        NameCase{"BackslashFolder", "fotos\\2024\\captura.png", "captura.png"},
        NameCase{"MixedSeparators", "fotos/2024\\captura.png", "captura.png"},
        NameCase{"DriveAndRoot", "C:\\Users\\ana\\captura.png", "captura.png"},
        NameCase{"DriveRelative", "C:captura.png", "captura.png"},
        NameCase{"DriveWithSlashes", "d:/x/captura.png", "captura.png"},
        NameCase{"TrailingSlash", "fotos/captura.png/", "captura.png"},
        NameCase{"TrailingBackslashes", "fotos\\captura.png\\\\", "captura.png"},
        NameCase{"TrailingDot", "captura.png/.", "captura.png"},
        NameCase{"LeadingDot", "./captura.png", "captura.png"},
        NameCase{"ParentThenName", "a/../captura.png", "captura.png"},
        NameCase{"DotsInName", "..captura..png", "..captura..png"},
        NameCase{"DigitColonIsNoDrive", "1:captura.png", "1:captura.png"},
        NameCase{"UncShare", "\\\\server\\share\\captura.png", "captura.png"},
        NameCase{"UncShareSlashes", "//server/share/captura.png", "captura.png"},
        NameCase{"DeviceNamespace", "\\\\.\\pipe\\captura.png", "captura.png"},
        NameCase{"VerbatimDisk", "\\\\?\\C:\\fotos\\captura.png", "captura.png"},
        NameCase{"VerbatimUnc", "\\\\?\\UNC\\server\\share\\captura.png", "captura.png"},
        NameCase{"Empty", "", std::nullopt}, NameCase{"Dot", ".", std::nullopt},
        NameCase{"DotDot", "..", std::nullopt}, NameCase{"OnlyDots", "./.", std::nullopt},
        NameCase{"NameThenParent", "captura.png/..", std::nullopt},
        NameCase{"NameThenParentBackslash", "fotos\\captura.png\\..\\", std::nullopt},
        NameCase{"DriveAlone", "C:", std::nullopt},
        NameCase{"DriveAndRootAlone", "C:\\", std::nullopt},
        NameCase{"RootAlone", "/", std::nullopt},
        NameCase{"BackslashRootAlone", "\\", std::nullopt},
        NameCase{"UncShareAlone", "\\\\server\\share\\", std::nullopt},
        NameCase{"DeviceAlone", "\\\\.\\COM1", std::nullopt},
        NameCase{"VerbatimSlashInComponent", "\\\\?\\C:\\fotos/captura.png", std::nullopt},
        NameCase{"VerbatimKeepsDot", "\\\\?\\C:\\fotos\\.", std::nullopt}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// A separator is added only when the folder does not already end with one, and an empty folder
// gives the name alone.
TEST(JoinPath, AddsOneSeparatorWhereNeeded) {
  EXPECT_EQ(join_path("/srv/fotos", "a.png"), "/srv/fotos/a.png");
  EXPECT_EQ(join_path("/srv/fotos/", "a.png"), "/srv/fotos/a.png");
  EXPECT_EQ(join_path("", "a.png"), "a.png");
}

// "QUJD" decodes to "ABC". The old, longer content must be gone completely, not just overwritten
// at the start.
TEST(WriteImageFile, WritesTheDecodedBytesAndReplacesAnExistingFile) {
  TempDir dir;
  write_file(dir.path() / "a.png", "an older and much longer content");
  auto status = write_image_file({"data:image/png;base64,QUJD", dir.str(), "a.png"});
  ASSERT_TRUE(status.ok()) << status.error_text();
  EXPECT_EQ(read_file(dir.path() / "a.png"), "ABC");
}

// The error keeps the system message and code, and the missing folder is not created on the way.
TEST(WriteImageFile, MissingFolderGivesTheSystemMessageAndCode) {
  TempDir dir;
  const std::string missing = (dir.path() / "no-such-folder").string();
  auto status = write_image_file({"QUJD", missing, "a.png"});
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error_text(),
            "Failed to save image: " + std::string(std::strerror(ENOENT)) + " (os error 2)");
  EXPECT_FALSE(export_test::fs::exists(missing)) << "the folder must not be created";
}

// Three names hold a symlink to a file, a symlink to nothing, and a FIFO. Each must end up as a
// regular file holding "ABC", and the targets must not be followed.
TEST(WriteImageFile, WhatStandsUnderTheNameIsReplacedNeverOpened) {
  TempDir folder;
  TempDir elsewhere;
  const auto victim = elsewhere.path() / "victim";
  write_file(victim, "precious");
  export_test::fs::create_symlink(victim, folder.path() / "existing.png");
  export_test::fs::create_symlink(elsewhere.path() / "created-outside",
                                  folder.path() / "dangling.png");
  // Opened for writing, a FIFO would wait for a reader for ever.
  ASSERT_EQ(::mkfifo((folder.path() / "fifo.png").c_str(), 0600), 0);
  for (const char* name : {"existing.png", "dangling.png", "fifo.png"}) {
    auto status = write_image_file({"QUJD", folder.str(), name});
    ASSERT_TRUE(status.ok()) << name << ": " << status.error_text();
    EXPECT_TRUE(
        export_test::fs::is_regular_file(export_test::fs::symlink_status(folder.path() / name)))
        << name;
    EXPECT_EQ(read_file(folder.path() / name), "ABC") << name;
  }
  EXPECT_EQ(read_file(victim), "precious");
  // The dangling link's target was never created in the other folder.
  EXPECT_EQ(elsewhere.entries(), std::vector<std::string>{"victim"});
  // Only the three names remain, so any temporary file used for the write was removed.
  EXPECT_EQ(folder.entries(),
            (std::vector<std::string>{"dangling.png", "existing.png", "fifo.png"}))
      << "no temporary file is left behind";
}

// The file-size limit is set only in a forked child so it cannot affect the test process.
TEST(WriteImageFile, AWriteThatFailsPartWayLeavesTheOldFileWhole) {
  TempDir dir;
  write_file(dir.path() / "a.png", "the old picture");
  // A child whose files may not grow past two bytes: the write of three fails after two.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // The limit is 2 bytes, while "ABC" needs 3, so the write fails part way.
    const rlimit small{2, 2};
    ::setrlimit(RLIMIT_FSIZE, &small);
    auto status = write_image_file({"QUJD", dir.str(), "a.png"});
    const bool told = !status.ok() && status.error_text() == "Failed to save image: " +
                                                                 std::string(std::strerror(EFBIG)) +
                                                                 " (os error 27)";
    ::_exit(told ? 0 : 1);
  }
  int wait_status = 0;
  ASSERT_EQ(::waitpid(child, &wait_status, 0), child);
  EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0) << "the failure is told";
  // The old picture survives the failed write and no partial file stays behind.
  EXPECT_EQ(read_file(dir.path() / "a.png"), "the old picture");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"a.png"});
}

// A folder under the target name makes the save fail, leaves the folder's contents alone and
// leaves no temporary file.
TEST(WriteImageFile, AFolderUnderTheNameIsAFailureThatLeavesNothingBehind) {
  TempDir dir;
  export_test::fs::create_directory(dir.path() / "a.png");
  write_file(dir.path() / "a.png" / "inside", "kept");
  auto status = write_image_file({"QUJD", dir.str(), "a.png"});
  ASSERT_FALSE(status.ok());
  EXPECT_TRUE(status.error_text().starts_with("Failed to save image: ")) << status.error_text();
  EXPECT_EQ(read_file(dir.path() / "a.png" / "inside"), "kept");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"a.png"});
}

// "QUI" has bad padding, so decoding fails before the existing file is touched.
TEST(WriteImageFile, BadDataUrlTouchesNoFile) {
  TempDir dir;
  write_file(dir.path() / "a.png", "keep me");
  auto status = write_image_file({"QUI", dir.str(), "a.png"});
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error_text(), "Invalid image data: Invalid padding");
  EXPECT_EQ(read_file(dir.path() / "a.png"), "keep me");
}

TEST(WriteImageFile, NulInTheNameIsRefusedInsteadOfCutShort) {
  TempDir dir;
  // The 7-byte name keeps its NUL at index 1. It is refused instead of being cut to "a", and no
  // file is created.
  auto status = write_image_file({"QUJD", dir.str(), std::string("a\0b.png", 7)});
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error_text(),
            "Failed to save image: file name contained an unexpected NUL byte");
  EXPECT_TRUE(dir.entries().empty());
}

TEST(WriteNewPrivateFile, CreatesAFileOnlyThisUserCanRead) {
  TempDir dir;
  const auto path = dir.path() / "lumacrest_ps_1_2_3.ps1";
  ASSERT_TRUE(write_new_private_file(path.string(), "script").ok());
  EXPECT_EQ(read_file(path), "script");
  // Only the owner's read and write bits may be set.
  EXPECT_EQ(export_test::fs::status(path).permissions() & export_test::fs::perms::all,
            export_test::fs::perms::owner_read | export_test::fs::perms::owner_write);
}

// A name that already exists, even as a symlink, fails with EEXIST. The link is neither followed
// nor replaced.
TEST(WriteNewPrivateFile, RefusesAnExistingNameOrPlantedLink) {
  TempDir dir;
  const auto victim = dir.path() / "victim";
  write_file(victim, "precious");
  const auto link = dir.path() / "lumacrest_word_img_1_2_3.png";
  export_test::fs::create_symlink(victim, link);
  auto status = write_new_private_file(link.string(), "attack");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error_text(), std::string(std::strerror(EEXIST)) + " (os error 17)");
  EXPECT_EQ(read_file(victim), "precious");
  EXPECT_TRUE(export_test::fs::is_symlink(link)) << "a name it did not create stays";
}

TEST(IoErrorText, IsTheSystemMessageAndTheCode) {
  EXPECT_EQ(io_error_text(EACCES), std::string(std::strerror(EACCES)) + " (os error 13)");
}

// --- the command body, end to end on the fake shell ---

class SaveImageCommand : public ::testing::Test {
 protected:
  // Builds a save_image_file request on the fake shell, runs it through spawn_task_command with
  // the command body, and returns the reply it delivers.
  shell::Result<shell::Json> call(shell::Json args) {
    fake::PendingReply reply;
    shell::spawn_task_command(fake::make_request(app_, "save_image_file", std::move(args), reply),
                              kSaveImageFileCommand);
    return reply.get();
  }

  fake::FakeShell app_;
  TempDir dir_;
};

// Only "captura.png" is taken from the name, so no subfolder is created. A successful reply
// carries JSON null.
TEST_F(SaveImageCommand, WritesOnlyTheFinalComponentIntoTheFolder) {
  auto reply = call({{"folderPath", dir_.str()},
                     {"fileName", "C:\\otra\\carpeta/captura.png"},
                     {"dataUrl", "data:image/png;base64,QUJD"}});
  ASSERT_TRUE(reply.ok()) << reply.error_text();
  EXPECT_TRUE(reply.value().is_null());
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"captura.png"});
  EXPECT_EQ(read_file(dir_.path() / "captura.png"), "ABC");
}

// Both an empty string and a data URL prefix with no payload decode to zero bytes and write an
// empty file.
TEST_F(SaveImageCommand, EmptyDataUrlWritesAnEmptyFile) {
  for (const char* data_url : {"", "data:image/png;base64,"}) {
    auto reply =
        call({{"folderPath", dir_.str()}, {"fileName", "vacio.png"}, {"dataUrl", data_url}});
    ASSERT_TRUE(reply.ok()) << reply.error_text();
    EXPECT_EQ(read_file(dir_.path() / "vacio.png"), "");
  }
}

TEST_F(SaveImageCommand, NameIsCheckedBeforeTheDataUrl) {
  // "fotos/.." is rejected even though "%%%" is not valid data, which shows the name is checked
  // before decoding.
  auto reply = call({{"folderPath", dir_.str()}, {"fileName", "fotos/.."}, {"dataUrl", "%%%"}});
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error_text(), "nombre de archivo inválido");
  EXPECT_TRUE(dir_.entries().empty());
}

TEST_F(SaveImageCommand, BadDataUrlReplyNamesTheDecoderFailure) {
  // Five base64 characters are rejected for their length, and no file is created.
  auto reply = call({{"folderPath", dir_.str()}, {"fileName", "a.png"}, {"dataUrl", "QUJDR"}});
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error_text(), "Invalid image data: Invalid input length: 5");
  EXPECT_TRUE(dir_.entries().empty());
}

// Arguments are checked in the order folderPath, fileName, dataUrl. A missing or non-string
// argument is reported before any check of the name or the data.
TEST_F(SaveImageCommand, ArgumentErrorsComeFirstInKeyOrder) {
  struct Case {
    shell::Json args;
    const char* key;  // the key the argument error must name
  };
  const Case cases[] = {
      {shell::Json::object(), "folderPath"},
      {{{"folderPath", 5}, {"fileName", ".."}}, "folderPath"},
      {{{"folderPath", dir_.str()}, {"dataUrl", "QUJD"}}, "fileName"},
      // An unusable name does not matter while an argument is missing.
      {{{"folderPath", dir_.str()}, {"fileName", ".."}}, "dataUrl"},
      {{{"folderPath", dir_.str()}, {"fileName", "a.png"}, {"dataUrl", nullptr}}, "dataUrl"},
  };
  for (const Case& c : cases) {
    auto reply = call(c.args);
    ASSERT_FALSE(reply.ok()) << c.args.dump();
    // The expected text comes from read_string_argument on the same arguments, so the command's
    // reply must match that helper's wording exactly.
    shell::CommandRequest probe;
    probe.args = c.args;
    auto expected = shell::read_string_argument(probe, "save_image_file", c.key);
    ASSERT_FALSE(expected.ok());
    EXPECT_EQ(reply.error_text(), expected.error_text()) << c.args.dump();
  }
  // No case wrote anything into the folder.
  EXPECT_TRUE(dir_.entries().empty());
}

}  // namespace
}  // namespace image_export
