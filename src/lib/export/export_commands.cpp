#include "export/export_commands.hpp"

#include "export/save_image.hpp"
#include "export/word_doc.hpp"
#include "export/word_integration.hpp"
#include "shell/app_handle.hpp"

namespace image_export {

void save_image_file_command(shell::CommandRequest request) {
  constexpr std::string_view kCommand = "save_image_file";
  auto folder_path = shell::read_string_argument(request, kCommand, "folderPath");
  if (!folder_path) return request.reply.fail(folder_path.error_text());
  auto file_name = shell::read_string_argument(request, kCommand, "fileName");
  if (!file_name) return request.reply.fail(file_name.error_text());
  auto data_url = shell::read_string_argument(request, kCommand, "dataUrl");
  if (!data_url) return request.reply.fail(data_url.error_text());

  // The name is checked before anything is decoded or written.
  auto component = image_file_name(file_name.value());
  if (!component) return request.reply.fail(std::string(kInvalidFileName));

  SaveJob job{std::move(data_url).value(), std::move(folder_path).value(), std::move(*component)};
  auto outcome = request.app->runtime().run_blocking(
      [job = std::move(job)]() { return write_image_file(job); });
  if (!outcome) return request.reply.fail("save_image_file task failed: " + outcome.error_text());
  if (!outcome.value()) return request.reply.fail(outcome.value().error_text());
  request.reply.ok(nullptr);
}

void list_word_docs_command(shell::AppHandle& app, shell::ReplyChannel reply) {
  auto outcome = app.runtime().run_here([] { return list_word_docs_task(); });
  if (!outcome) return reply.fail("list_word_docs task failed: " + outcome.error_text());
  if (!outcome.value()) return reply.fail(outcome.value().error_text());
  auto docs = word_docs_from_output(outcome.value().value());
  if (!docs) return reply.fail(docs.error_text());
  // The list's own writer fixes the texts and the key order the pages receive; the reply
  // value keeps that order.
  auto value = shell::ReplyValue::parse(word_doc_list_to_json(docs.value()), nullptr, false);
  if (value.is_discarded()) return reply.fail("Failed to parse Word docs: unreadable text");
  reply.ok(std::move(value));
}

void insert_into_word_command(shell::CommandRequest request) {
  constexpr std::string_view kCommand = "insert_into_word";
  auto file_path = shell::read_string_argument(request, kCommand, "filePath");
  if (!file_path) return request.reply.fail(file_path.error_text());
  auto page_number = shell::read_u32_argument(request, kCommand, "pageNumber");
  if (!page_number) return request.reply.fail(page_number.error_text());
  auto data_url = shell::read_string_argument(request, kCommand, "dataUrl");
  if (!data_url) return request.reply.fail(data_url.error_text());

  InsertJob job{std::move(data_url).value(), std::move(file_path).value(), page_number.value()};
  auto outcome = request.app->runtime().run_here([&job]() { return insert_into_word_worker(job); });
  if (!outcome) return request.reply.fail("insert_into_word task failed: " + outcome.error_text());
  if (!outcome.value()) return request.reply.fail(outcome.value().error_text());
  request.reply.ok(nullptr);
}

}  // namespace image_export
