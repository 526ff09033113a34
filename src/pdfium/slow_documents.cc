#include "src/pdfium/slow_documents.h"

#include <utility>

namespace pellam {
namespace {

std::optional<DocumentId> DocumentOf(const EngineRequest& request) {
  return std::visit(
      [](const auto& r) -> std::optional<DocumentId> {
        if constexpr (requires { r.id; })
          return r.id;
        else
          return std::nullopt;
      },
      request);
}

}  // namespace

SlowDocuments::SlowDocuments(Starter start,
                             std::chrono::milliseconds budget,
                             std::chrono::milliseconds wall_budget)
    : start_(std::move(start)), budget_(budget), wall_budget_(wall_budget) {}

bool SlowDocuments::Forward(EngineRequest& request) {
  std::optional<DocumentId> id = DocumentOf(request);
  if (!id || !held_.contains(*id))
    return false;
  if (std::holds_alternative<OpenRequest>(request) ||
      std::holds_alternative<CloseRequest>(request)) {
    held_.erase(*id);
    PostClose(*second_, *id);
    return std::holds_alternative<CloseRequest>(request);
  }
  if (!second_->TrySend(request)) {
    // The second worker has ended: answer as a stopped worker does.
    std::visit(
        [](auto& r) {
          if constexpr (requires { r.reply; })
            r.reply.Send(Fail(kWorkerStoppedText));
        },
        request);
  }
  return true;
}

bool SlowDocuments::TakeOpen(OpenRequest& request) {
  if (!Started())
    return false;
  const DocumentId id = request.id;
  EngineRequest message(std::move(request));
  if (!second_->TrySend(message)) {
    request = std::move(std::get<OpenRequest>(message));
    return false;
  }
  held_.insert(id);
  return true;
}

bool SlowDocuments::Started() {
  if (second_)
    return true;
  if (start_failed_)
    return false;
  auto sender = start_();
  if (!sender) {
    start_failed_ = true;
    return false;
  }
  second_ = std::move(*sender);
  return true;
}

}  // namespace pellam
