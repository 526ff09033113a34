#ifndef PELLAM_PDFIUM_CHANNEL_H_
#define PELLAM_PDFIUM_CHANNEL_H_

#include <future>
#include <memory>
#include <optional>
#include <utility>

#include "src/pdfium/requests.h"

namespace pellam {

class RequestQueue;

// A sending end of the engine worker's unbounded FIFO request queue. Copies are further sending
// ends of the same queue; the worker's loop ends once every sending end is gone. Thread-safe.
class EngineSender {
 public:
  explicit EngineSender(std::shared_ptr<RequestQueue> queue);
  EngineSender(const EngineSender& other);
  EngineSender& operator=(const EngineSender& other);
  EngineSender(EngineSender&& other) noexcept;
  EngineSender& operator=(EngineSender&& other) noexcept;
  ~EngineSender();

  // Queues `request` and returns true, or returns false and leaves `request` untouched when the
  // receiving end is gone. Never blocks.
  bool TrySend(EngineRequest& request) const;

 private:
  void Release();

  std::shared_ptr<RequestQueue> queue_;
};

// The single receiving end, owned by the worker. Destroying it discards every queued request
// (their requesters get "PDFium worker dropped the request") and makes later sends fail.
class RequestReceiver {
 public:
  explicit RequestReceiver(std::shared_ptr<RequestQueue> queue);
  RequestReceiver(RequestReceiver&&) noexcept = default;
  RequestReceiver& operator=(RequestReceiver&&) noexcept = default;
  ~RequestReceiver();

  // Blocks until a request arrives; nullopt once the queue is empty and every sender is gone.
  std::optional<EngineRequest> Receive();

 private:
  std::shared_ptr<RequestQueue> queue_;
};

std::pair<EngineSender, RequestReceiver> MakeRequestChannel();

template <typename Req>
using ReplyValue = typename decltype(std::declval<Req>().reply)::value_type;

// Sends `request` with a reply that calls `done` exactly once: with the worker's result, with
// "PDFium worker has stopped" (synchronously) when the worker is gone, or with "PDFium worker
// dropped the request" when the worker ends without answering. `done` may run on the worker
// thread or on the caller's thread; it never blocks the worker for long if it only hands over.
template <typename Req, typename Done>
void SendRequest(const EngineSender& sender, Req request, Done done) {
  request.reply = decltype(request.reply)(std::move(done));
  EngineRequest message(std::move(request));
  if (!sender.TrySend(message))
    std::get<Req>(message).reply.Send(Fail(kWorkerStoppedText));
}

// Sends `request` and blocks the calling thread until its reply arrives. Never call it on the
// worker thread.
template <typename Req>
Result<ReplyValue<Req>> RoundTrip(const EngineSender& sender, Req request) {
  auto promise = std::make_shared<std::promise<Result<ReplyValue<Req>>>>();
  auto future = promise->get_future();
  SendRequest(sender, std::move(request),
              [promise](Result<ReplyValue<Req>> result) { promise->set_value(std::move(result)); });
  return future.get();
}

// Queues a Close without waiting; a stopped worker is ignored.
void PostClose(const EngineSender& sender, DocumentId id);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_CHANNEL_H_
