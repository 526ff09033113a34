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
  ForgetFailedOpens();
  std::optional<DocumentId> id = DocumentOf(request);
  if (!id || !held_.contains(*id))
    return false;
  if (std::holds_alternative<OpenRequest>(request) ||
      std::holds_alternative<CloseRequest>(request)) {
    held_.erase(*id);
    PostClose(*second_, *id);
    StopWhenIdle();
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
  const uint64_t handover = ++handovers_;
  // A failed open leaves nothing open there: the answer notes it, for the worker to be let go.
  request.reply =
      Reply<DocumentInfo>([answer = std::make_shared<Reply<DocumentInfo>>(std::move(request.reply)),
                           failed = failed_, id, handover](Result<DocumentInfo> opened) {
        if (!opened) {
          std::lock_guard lock(failed->mutex);
          failed->handovers.emplace_back(id, handover);
        }
        answer->Send(std::move(opened));
      });
  EngineRequest message(std::move(request));
  if (!second_->TrySend(message)) {
    request = std::move(std::get<OpenRequest>(message));
    return false;
  }
  held_[id] = handover;
  return true;
}

void SlowDocuments::ForgetFailedOpens() {
  std::vector<std::pair<DocumentId, uint64_t>> failed;
  {
    std::lock_guard lock(failed_->mutex);
    failed.swap(failed_->handovers);
  }
  if (failed.empty())
    return;
  for (const auto& [id, handover] : failed) {
    // Only that handover's: the id may have been handed over again since.
    if (auto it = held_.find(id); it != held_.end() && it->second == handover)
      held_.erase(it);
  }
  StopWhenIdle();
}

void SlowDocuments::StopWhenIdle() {
  // The worker ends once it has served what was sent to it, and with it the engine it ran.
  if (held_.empty())
    second_.reset();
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
