#ifndef PELLAM_TESTS_SUPPORT_FAKE_WORKER_H_
#define PELLAM_TESTS_SUPPORT_FAKE_WORKER_H_

#include <functional>
#include <optional>
#include <thread>
#include <utility>

#include "src/pdfium/channel.h"

namespace pellam::testing {

// A stand-in for the engine worker: a thread that hands every queued request to `handler`, in
// queue order. A request whose reply the handler does not send is answered "PDFium worker
// dropped the request" when the handler returns. The thread ends once every sending end is gone,
// so destroy everything holding a sender (an EngineState, say) before the FakeWorker.
class FakeWorker {
 public:
  using Handler = std::function<void(EngineRequest&)>;

  explicit FakeWorker(Handler handler) {
    auto channel = MakeRequestChannel();
    sender_.emplace(std::move(channel.first));
    thread_ =
        std::thread([receiver = std::move(channel.second), handler = std::move(handler)]() mutable {
          while (std::optional<EngineRequest> request = receiver.Receive())
            handler(*request);
        });
  }
  FakeWorker(const FakeWorker&) = delete;
  FakeWorker& operator=(const FakeWorker&) = delete;
  ~FakeWorker() {
    sender_.reset();
    thread_.join();
  }

  EngineSender sender() const { return *sender_; }

 private:
  std::optional<EngineSender> sender_;
  std::thread thread_;
};

}  // namespace pellam::testing

#endif  // PELLAM_TESTS_SUPPORT_FAKE_WORKER_H_
