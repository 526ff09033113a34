/*
 * Runs engine requests on one detached thread. StartWorker makes the channel, moves the receiver
 * and the factory into the thread, and returns the sender. The thread stops once Receive yields
 * nothing.
 */
#include "src/pdfium/worker.h"

#include <pthread.h>

#include <system_error>
#include <thread>

namespace pellam {
namespace {

void WorkerMain(RequestReceiver receiver, HandlerFactory make_handler) {
  pthread_setname_np(pthread_self(), "pdfium");
  try {
    // std::exchange empties `make_handler`, so the factory and whatever it captured are released
    // right after the call instead of living as long as the thread.
    std::unique_ptr<RequestHandler> handler = std::exchange(make_handler, nullptr)();
    while (std::optional<EngineRequest> request = receiver.Receive())
      handler->Serve(*request);
  } catch (...) {
    // The worker ends here; `receiver` going away answers what is still queued.
  }
}

}  // namespace

Result<EngineSender> StartWorker(HandlerFactory make_handler) {
  auto [sender, receiver] = MakeRequestChannel();
  try {
    std::thread(WorkerMain, std::move(receiver), std::move(make_handler)).detach();
  } catch (const std::system_error& error) {
    return Fail(error.what());
  }
  return std::move(sender);
}

}  // namespace pellam
