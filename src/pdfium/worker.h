#ifndef PELLAM_PDFIUM_WORKER_H_
#define PELLAM_PDFIUM_WORKER_H_

#include <functional>
#include <memory>

#include "src/pdfium/channel.h"
#include "src/pdfium/result.h"

namespace pellam {

// Serves engine requests one at a time on the worker thread.
class RequestHandler {
 public:
  virtual ~RequestHandler() = default;
  virtual void Serve(EngineRequest& request) = 0;
};

using HandlerFactory = std::function<std::unique_ptr<RequestHandler>()>;

// Starts the thread "pdfium": it calls `make_handler` first (on the worker thread), then serves
// every request in arrival order until all senders are gone, and finally destroys the handler.
// Should the handler throw, the worker ends: the request being served and every queued one are
// answered "PDFium worker dropped the request", and later sends fail. Returns the request
// sender, or the operating system's description when the thread cannot be started (the factory,
// and whatever it owns, is then released).
Result<EngineSender> StartWorker(HandlerFactory make_handler);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_WORKER_H_
