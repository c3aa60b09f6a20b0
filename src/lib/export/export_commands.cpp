/*
 * Command bodies for saving a picture and for listing Word documents and inserting into them. Each
 * body reads its arguments one after another and returns the first failure unchanged. It then does
 * its work through the TaskCall and replies with null or with the document list.
 */
#include "export/export_commands.hpp"

#include "export/save_image.hpp"
#include "export/word_doc.hpp"
#include "export/word_integration.hpp"
#include "shell/app_handle.hpp"

namespace image_export {

shell::Result<shell::ReplyValue> save_image_file_body(shell::TaskCall& call) {
  constexpr std::string_view kCommand = "save_image_file";
  const shell::CommandRequest& request = call.request();
  auto folder_path = shell::read_string_argument(request, kCommand, "folderPath");
  if (!folder_path) return folder_path.error();
  auto file_name = shell::read_string_argument(request, kCommand, "fileName");
  if (!file_name) return file_name.error();
  auto data_url = shell::read_string_argument(request, kCommand, "dataUrl");
  if (!data_url) return data_url.error();

  // The name is checked before anything is decoded or written.
  auto component = image_file_name(file_name.value());
  // Any rejection gives the same fixed kInvalidFileName text, whatever made the name unusable.
  if (!component) return shell::make_error(std::string(kInvalidFileName));

  // The argument strings are moved into the job, and the job is moved into the lambda, so the
  // lambda owns everything the write needs.
  SaveJob job{std::move(data_url).value(), std::move(folder_path).value(), std::move(*component)};
  auto written = call.blocking([job = std::move(job)]() { return write_image_file(job); });
  if (!written) return written.error();
  return shell::ReplyValue(nullptr);
}

shell::Result<shell::ReplyValue> list_word_docs_body(shell::TaskCall& call) {
  auto output = call.here([] { return list_word_docs_task(); });
  if (!output) return output.error();
  // The task's output text is turned into documents only after call.here has returned; a failure
  // of either step is returned as it stands.
  auto docs = word_docs_from_output(output.value());
  if (!docs) return docs.error();
  // The list's own writer fixes the texts and the key order the pages receive; the reply
  // value keeps that order.
  auto value = shell::ReplyValue::parse(word_doc_list_to_json(docs.value()), nullptr, false);
  if (value.is_discarded()) return shell::make_error("Failed to parse Word docs: unreadable text");
  return value;
}

shell::Result<shell::ReplyValue> insert_into_word_body(shell::TaskCall& call) {
  constexpr std::string_view kCommand = "insert_into_word";
  const shell::CommandRequest& request = call.request();
  auto file_path = shell::read_string_argument(request, kCommand, "filePath");
  if (!file_path) return file_path.error();
  // pageNumber must read as an unsigned 32-bit number; its error text comes from
  // read_u32_argument.
  auto page_number = shell::read_u32_argument(request, kCommand, "pageNumber");
  if (!page_number) return page_number.error();
  auto data_url = shell::read_string_argument(request, kCommand, "dataUrl");
  if (!data_url) return data_url.error();

  InsertJob job{std::move(data_url).value(), std::move(file_path).value(), page_number.value()};
  auto inserted = call.here([job = std::move(job)]() { return insert_into_word_worker(job); });
  if (!inserted) return inserted.error();
  return shell::ReplyValue(nullptr);
}

}  // namespace image_export
