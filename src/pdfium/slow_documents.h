#ifndef PELLAM_PDFIUM_SLOW_DOCUMENTS_H_
#define PELLAM_PDFIUM_SLOW_DOCUMENTS_H_

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "src/pdfium/channel.h"
#include "src/pdfium/result.h"

namespace pellam {

// The documents of a second engine worker. An open on the first worker reads its file for a short
// budget of its processor time (and a longer one of wall time) only; one that runs out (a huge
// damaged file being repaired, a hostile one) is handed here and opened again, without a budget, by
// a second copy of the engine library on its own worker, which then serves every request for that
// document. So one slow file delays the other documents' images by the budget at most, and slow
// files wait only for each other. The second worker is started when needed and let go of when its
// last document closes, so that an idle second engine holds no memory; should it fail to start,
// it is not tried again. Used on the first worker's thread only.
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
  // `request` untouched but for its reply (which answers the same), when it cannot be started.
  bool TakeOpen(OpenRequest& request);

 private:
  // Opens that failed on the second worker, noted there as each handover numbered them.
  struct FailedOpens {
    std::mutex mutex;
    std::vector<std::pair<DocumentId, uint64_t>> handovers;
  };

  bool Started();
  // Forgets the documents whose open failed (nothing holds them there), and lets the second
  // worker go once it holds none.
  void ForgetFailedOpens();
  void StopWhenIdle();

  Starter start_;
  std::chrono::milliseconds budget_;
  std::chrono::milliseconds wall_budget_;
  std::optional<EngineSender> second_;
  bool start_failed_ = false;
  // Each held document with the number of its handover.
  std::unordered_map<DocumentId, uint64_t> held_;
  uint64_t handovers_ = 0;
  std::shared_ptr<FailedOpens> failed_ = std::make_shared<FailedOpens>();
};

}  // namespace pellam

#endif  // PELLAM_PDFIUM_SLOW_DOCUMENTS_H_
