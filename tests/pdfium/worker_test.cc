/*
 * Tests the request worker and its channel: a round trip returns the handler's reply, requests
 * from two threads are answered in the order they were queued, and requests are answered with
 * fixed texts when the handler drops them, the worker ends mid-request, or the receiving end is
 * gone. The last test checks that the worker's handler is destroyed once every sender is gone.
 */
#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

#include "src/pdfium/channel.h"
#include "src/pdfium/worker.h"

namespace pellam {
namespace {

// Answers page-text requests with "{id}:{page}" after `delay`, and throws on page 666 to
// stand for a failure that ends the worker.
class EchoHandler : public RequestHandler {
 public:
  explicit EchoHandler(std::chrono::milliseconds delay = {}) : delay_(delay) {}
  void Serve(EngineRequest& request) override {
    // Any other request type returns without a reply.
    auto* text = std::get_if<PageTextRequest>(&request);
    if (!text)
      return;
    // The sleep comes before the throw, so later requests are already queued when page 666 fails.
    std::this_thread::sleep_for(delay_);
    if (text->page == 666)
      throw std::runtime_error("worker failure");
    text->reply.Send(std::to_string(text->id) + ":" + std::to_string(text->page));
  }

 private:
  std::chrono::milliseconds delay_;
};

EngineSender StartEcho(std::chrono::milliseconds delay = {}) {
  // StartWorker takes a factory that makes the handler.
  auto sender = StartWorker([delay] { return std::make_unique<EchoHandler>(delay); });
  EXPECT_TRUE(sender);
  return std::move(*sender);
}

TEST(WorkerTest, RoundTripCarriesTheResult) {
  EngineSender sender = StartEcho();
  EXPECT_EQ(RoundTrip(sender, PageTextRequest{.id = 7, .page = 3}).value(), "7:3");
}

TEST(WorkerTest, RequestsFromTwoThreadsAreServedInQueueOrder) {
  // The 5 ms delay keeps requests queuing while both threads send.
  EngineSender sender = StartEcho(std::chrono::milliseconds(5));
  std::mutex mutex;
  std::vector<std::string> answered;
  std::vector<std::string> sent;
  auto send_from = [&](DocumentId id) {
    for (uint64_t page = 0; page < 20; ++page) {
      std::lock_guard lock(mutex);  // sends complete in this order
      sent.push_back(std::to_string(id) + ":" + std::to_string(page));
      // The callback locks the same mutex, so answers are recorded one at a time.
      SendRequest(sender, PageTextRequest{.id = id, .page = page}, [&](Result<std::string> r) {
        std::lock_guard inner(mutex);
        answered.push_back(r.value());
      });
    }
  };
  std::thread a(send_from, 1), b(send_from, 2);
  a.join();
  b.join();
  // A last round trip returns after everything queued before it.
  RoundTrip(sender, PageTextRequest{.id = 0, .page = 0});
  std::lock_guard lock(mutex);
  EXPECT_EQ(answered, sent);
}

TEST(WorkerTest, UnansweredRequestIsDropped) {
  auto [sender, receiver] = MakeRequestChannel();
  // The receiver is moved into the thread; the request it takes is destroyed at the end of the
  // lambda without a reply.
  std::thread worker([r = std::move(receiver)]() mutable {
    auto request = r.Receive();  // taken, then dropped without a reply
  });
  EXPECT_EQ(RoundTrip(sender, OutlineRequest{.id = 1}).error(), kWorkerDroppedText);
  worker.join();
  // The receiving end is gone now.
  EXPECT_EQ(RoundTrip(sender, OutlineRequest{.id = 1}).error(), kWorkerStoppedText);
  PostClose(sender, 1);  // ignored
}

TEST(WorkerTest, WorkerEndingMidRequestDropsItAndEverythingQueued) {
  // With 20 ms per request, pages 666, 2 and 3 are all queued before the failure on 666.
  EngineSender sender = StartEcho(std::chrono::milliseconds(20));
  std::vector<std::future<Result<std::string>>> replies;
  for (uint64_t page : {uint64_t{1}, uint64_t{666}, uint64_t{2}, uint64_t{3}}) {
    auto promise = std::make_shared<std::promise<Result<std::string>>>();
    replies.push_back(promise->get_future());
    SendRequest(sender, PageTextRequest{.id = 1, .page = page},
                [promise](Result<std::string> r) { promise->set_value(std::move(r)); });
  }
  EXPECT_EQ(replies[0].get().value(), "1:1");
  for (size_t i = 1; i < replies.size(); ++i)
    EXPECT_EQ(replies[i].get().error(), kWorkerDroppedText);
  // Once the worker has ended, a new request gets the stopped text, not the dropped one.
  EXPECT_EQ(RoundTrip(sender, PageTextRequest{.id = 1, .page = 4}).error(), kWorkerStoppedText);
}

TEST(WorkerTest, WorkerEndsWhenEverySenderIsGone) {
  auto ended = std::make_shared<std::promise<void>>();
  class Watch : public RequestHandler {
   public:
    explicit Watch(std::shared_ptr<std::promise<void>> ended) : ended_(std::move(ended)) {}
    // Fulfilling the promise in the destructor shows when the worker has released its handler.
    ~Watch() override { ended_->set_value(); }
    void Serve(EngineRequest&) override {}

   private:
    std::shared_ptr<std::promise<void>> ended_;
  };
  {
    auto sender = StartWorker([ended] { return std::make_unique<Watch>(ended); });
    ASSERT_TRUE(sender);
    // Both the sender and its copy go out of scope at the closing brace; only then is every sender
    // gone.
    EngineSender copy = *sender;
  }
  // A bounded wait, so an ending that never comes fails instead of hanging.
  EXPECT_EQ(ended->get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

}  // namespace
}  // namespace pellam
