/*
 * Links the document list and picture insertion to the scripts. The list script's output is turned
 * into WordDoc records, treating empty output and "[]" as an empty list without calling the
 * reader. An insert job becomes a temporary picture file plus one run of the insertion script, and
 * the script's one-line answer becomes a status.
 */
#include "export/word_integration.hpp"

#include "export/io_error.hpp"
#include "export/powershell_runner.hpp"
#include "export/temp_files.hpp"
#include "export/word_scripts.hpp"
#include "shell/encoding/data_url.hpp"
#include "shell/encoding/utf8.hpp"

namespace image_export {

shell::Result<std::string> list_word_docs_task() {
  return run_powershell_script(list_word_docs_script, {});
}

shell::Result<std::vector<WordDoc>> word_docs_from_output(std::string_view output) {
  if (output.empty() || output == "[]") return std::vector<WordDoc>{};
  auto docs = parse_word_doc_list(output);
  if (!docs) return shell::make_error("Failed to parse Word docs: " + docs.error_text());
  return std::move(docs).value();
}

shell::Status insert_into_word_worker(const InsertJob& job) {
  auto picture = shell::decode_data_url(job.data_url);
  if (!picture) return picture.error();

  // A failed write removes what it made; after it the guard removes the picture however
  // the insertion ends.
  const std::string image_path = temp_image_path();
  if (auto written = write_new_private_file(image_path, picture.value()); !written) {
    return shell::make_error("Failed to write temp image: " + written.error_text());
  }
  // The guard is made only after the write succeeds; from here on every return, including the
  // UTF-8 check below, removes the picture.
  TempFileGuard image_file(image_path);
  std::string page = std::to_string(job.page_number);
  // The path goes to the script as an argument, so it must be valid UTF-8 before the run.
  if (!shell::is_valid_utf8(image_file.path())) {
    return shell::make_error("Temp image path is not valid UTF-8");
  }

  auto result =
      run_powershell_script(insert_into_word_script, {job.file_path, image_file.path(), page});
  if (!result) return result.error();
  const std::string& text = result.value();
  if (text == "OK") return shell::success();
  constexpr std::string_view kErrorMarker = "ERROR:";
  // Only the exact text "OK" succeeds. "ERROR:Documento no encontrado", for example, yields the
  // error "Documento no encontrado".
  if (text.starts_with(kErrorMarker)) return shell::make_error(text.substr(kErrorMarker.size()));
  return shell::make_error("Unexpected result: " + text);
}

}  // namespace image_export
