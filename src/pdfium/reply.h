#ifndef PELLAM_PDFIUM_REPLY_H_
#define PELLAM_PDFIUM_REPLY_H_

#include <functional>
#include <string>
#include <utility>

#include "src/pdfium/result.h"

namespace pellam {

inline constexpr char kWorkerStoppedText[] = "PDFium worker has stopped";
inline constexpr char kWorkerDroppedText[] = "PDFium worker dropped the request";

// The sending end of a one-shot reply channel. Exactly one result reaches the callback: the one
// passed to Send(), or "PDFium worker dropped the request" when the Reply is destroyed unsent
// (the worker ended, or the request was discarded). The callback runs on the thread that sends
// or destroys the Reply, usually the engine worker; it must not call into the engine.
template <typename T>
class Reply {
 public:
  using value_type = T;
  using Callback = std::function<void(Result<T>)>;

  Reply() = default;
  explicit Reply(Callback callback) : callback_(std::move(callback)) {}
  Reply(Reply&& other) noexcept : callback_(std::exchange(other.callback_, nullptr)) {}
  Reply& operator=(Reply&& other) noexcept {
    if (this != &other) {
      Drop();
      callback_ = std::exchange(other.callback_, nullptr);
    }
    return *this;
  }
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  ~Reply() { Drop(); }

  void Send(Result<T> result) {
    if (auto callback = std::exchange(callback_, nullptr))
      callback(std::move(result));
  }

 private:
  void Drop() { Send(Fail(kWorkerDroppedText)); }

  Callback callback_;
};

}  // namespace pellam

#endif  // PELLAM_PDFIUM_REPLY_H_
