#ifndef PELLAM_PDFIUM_SLOW_DOCUMENTS_H_
#define PELLAM_PDFIUM_SLOW_DOCUMENTS_H_

#include <chrono>
#include <functional>
#include <optional>
#include <unordered_set>

#include "src/pdfium/channel.h"
#include "src/pdfium/result.h"

namespace pellam {

// The documents of a second engine worker. An open on the first worker reads its file for a short
// budget of its processor time (and a longer one of wall time) only; one that runs out (a huge
// damaged file being repaired, a hostile one) is handed here and opened again, without a budget, by
// a second copy of the engine library on its own worker, which then serves every request for that
// document. So one slow file delays the other documents' images by the budget at most, and slow
// files wait only for each other. The second worker is started when first needed, at most once.
// Used on the first worker's thread only.
class SlowDocuments {
 public:
  using Starter = std::function<Result<EngineSender>()>;

  // An open may use `budget` of the first worker's processor time, and `wall_budget` of time.
  SlowDocuments(Starter start,
                std::chrono::milliseconds budget,
                std::chrono::milliseconds wall_budget);

  std::chrono::milliseconds budget() const { return budget_; }
  std::chrono::milliseconds wall_budget() const { return wall_budget_; }
  // False once the second worker has failed to start: opens then have no budget.
  bool CanTakeOpens() const { return !start_failed_; }

  // Hands a request for a document of the second worker over to it, in arrival order, and
  // returns true; a close also forgets the document. An open for an id held there closes that
  // document first and returns false, as does any other request.
  bool Forward(EngineRequest& request);

  // Hands an open whose budget ran out to the second worker, starting it when needed; false, with
  // `request` untouched, when it cannot be started.
  bool TakeOpen(OpenRequest& request);

 private:
  bool Started();

  Starter start_;
  std::chrono::milliseconds budget_;
  std::chrono::milliseconds wall_budget_;
  std::optional<EngineSender> second_;
  bool start_failed_ = false;
  std::unordered_set<DocumentId> held_;
};

}  // namespace pellam

#endif  // PELLAM_PDFIUM_SLOW_DOCUMENTS_H_
