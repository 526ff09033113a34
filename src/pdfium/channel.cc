/*
 * Implements the request channel as one mutex-guarded deque, shared through shared_ptr by any
 * number of EngineSender objects and one RequestReceiver. Each live sender adds one to a count
 * held by the queue. Pop waits until a request arrives or that count falls to zero. Destroying the
 * receiver marks the queue closed, so later pushes fail, and empties it.
 */
#include "src/pdfium/channel.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace pellam {

class RequestQueue {
 public:
  void AddSender() {
    std::lock_guard lock(mutex_);
    ++senders_;
  }

  void RemoveSender() {
    std::lock_guard lock(mutex_);
    // Waking every waiting Pop when the last sender goes lets Receive return nullopt.
    if (--senders_ == 0)
      ready_.notify_all();
  }

  bool Push(EngineRequest& request) {
    std::lock_guard lock(mutex_);
    // A closed queue refuses without moving the request, so the caller still owns its reply.
    if (!receiver_alive_)
      return false;
    queue_.push_back(std::move(request));
    ready_.notify_one();
    return true;
  }

  std::optional<EngineRequest> Pop() {
    std::unique_lock lock(mutex_);
    // Requests queued before the last sender left are still delivered before nullopt.
    ready_.wait(lock, [this] { return !queue_.empty() || senders_ == 0; });
    if (queue_.empty())
      return std::nullopt;
    EngineRequest request = std::move(queue_.front());
    queue_.pop_front();
    return request;
  }

  void CloseReceiver() {
    std::deque<EngineRequest> discarded;
    {
      std::lock_guard lock(mutex_);
      receiver_alive_ = false;
      // After the swap, the queue is empty and every later Push returns false.
      discarded.swap(queue_);
    }
    // Replies of the discarded requests fire here, outside the lock.
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<EngineRequest> queue_;
  int senders_ = 0;
  bool receiver_alive_ = true;
};

EngineSender::EngineSender(std::shared_ptr<RequestQueue> queue) : queue_(std::move(queue)) {
  // The count goes up once for each sender object that holds the queue.
  queue_->AddSender();
}

EngineSender::EngineSender(const EngineSender& other) : queue_(other.queue_) {
  if (queue_)
    queue_->AddSender();
}

EngineSender& EngineSender::operator=(const EngineSender& other) {
  if (this != &other) {
    // Release drops this sender's own count first; the copied queue then gets a count of its own.
    Release();
    queue_ = other.queue_;
    if (queue_)
      queue_->AddSender();
  }
  return *this;
}

// The moved-from sender is left holding null, so its later Release does nothing and the count is
// unchanged.
EngineSender::EngineSender(EngineSender&& other) noexcept : queue_(std::move(other.queue_)) {}

EngineSender& EngineSender::operator=(EngineSender&& other) noexcept {
  if (this != &other) {
    Release();
    queue_ = std::move(other.queue_);
  }
  return *this;
}

EngineSender::~EngineSender() {
  Release();
}

void EngineSender::Release() {
  if (queue_)
    std::exchange(queue_, nullptr)->RemoveSender();
}

bool EngineSender::TrySend(EngineRequest& request) const {
  // A moved-from sender, which holds no queue, fails every send.
  return queue_ && queue_->Push(request);
}

RequestReceiver::RequestReceiver(std::shared_ptr<RequestQueue> queue) : queue_(std::move(queue)) {}

RequestReceiver::~RequestReceiver() {
  // A moved-from receiver holds no queue and closes nothing.
  if (queue_)
    queue_->CloseReceiver();
}

std::optional<EngineRequest> RequestReceiver::Receive() {
  // Requires a receiver that still holds its queue: queue_ is dereferenced unchecked.
  return queue_->Pop();
}

std::pair<EngineSender, RequestReceiver> MakeRequestChannel() {
  auto queue = std::make_shared<RequestQueue>();
  // The sender count ends at one: moving the sender into the pair adds none.
  return {EngineSender(queue), RequestReceiver(queue)};
}

void PostClose(const EngineSender& sender, DocumentId id) {
  EngineRequest request(CloseRequest{.id = id});
  // The send result is ignored, so a stopped worker just drops the close.
  sender.TrySend(request);
}

}  // namespace pellam
