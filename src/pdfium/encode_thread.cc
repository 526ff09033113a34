/*
 * Runs posted jobs one at a time, in posting order, on a thread of its own; the destructor drains
 * the queue before joining.
 */
#include "src/pdfium/encode_thread.h"

#include <pthread.h>

namespace pellam {

EncodeThread::EncodeThread() : thread_(&EncodeThread::Run, this) {}

EncodeThread::~EncodeThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_one();
  thread_.join();
}

void EncodeThread::Post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  ready_.notify_one();
}

void EncodeThread::Run() {
  pthread_setname_np(pthread_self(), "pdfium-encode");
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // The queue is empty here only when stopping, so any jobs still queued at destruction run
      // first and no posted job is dropped.
      if (jobs_.empty())
        return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace pellam
