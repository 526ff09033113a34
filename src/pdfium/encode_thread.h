#ifndef PELLAM_PDFIUM_ENCODE_THREAD_H_
#define PELLAM_PDFIUM_ENCODE_THREAD_H_

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace pellam {

// One thread that runs posted jobs in order. Image encoding touches no engine object, so it runs
// here while the engine worker goes on with the next request. The destructor finishes every
// posted job before it returns.
class EncodeThread {
 public:
  EncodeThread();
  ~EncodeThread();
  EncodeThread(const EncodeThread&) = delete;
  EncodeThread& operator=(const EncodeThread&) = delete;

  void Post(std::function<void()> job);

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace pellam

#endif  // PELLAM_PDFIUM_ENCODE_THREAD_H_
