#ifndef PELLAM_HOST_GOBJECT_PTR_H_
#define PELLAM_HOST_GOBJECT_PTR_H_

#include <glib-object.h>
#include <webkit2/webkit2.h>

#include <utility>

namespace pellam {

// How a reference-counted GLib type is referenced and released. GObjects by default.
template <typename T>
struct RefTraits {
  static void Ref(T* p) { g_object_ref(p); }
  static void Unref(T* p) { g_object_unref(p); }
};
template <>
struct RefTraits<GBytes> {
  static void Ref(GBytes* p) { g_bytes_ref(p); }
  static void Unref(GBytes* p) { g_bytes_unref(p); }
};
template <>
struct RefTraits<WebKitScriptMessageReply> {
  static void Ref(WebKitScriptMessageReply* p) { webkit_script_message_reply_ref(p); }
  static void Unref(WebKitScriptMessageReply* p) { webkit_script_message_reply_unref(p); }
};
template <>
struct RefTraits<WebKitApplicationInfo> {
  static void Ref(WebKitApplicationInfo* p) { webkit_application_info_ref(p); }
  static void Unref(WebKitApplicationInfo* p) { webkit_application_info_unref(p); }
};
template <>
struct RefTraits<SoupMessageHeaders> {
  static void Ref(SoupMessageHeaders* p) { soup_message_headers_ref(p); }
  static void Unref(SoupMessageHeaders* p) { soup_message_headers_unref(p); }
};

// Owns one reference to a GLib object.
template <typename T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(const RefPtr& other) : ptr_(other.ptr_) {
    if (ptr_)
      RefTraits<T>::Ref(ptr_);
  }
  RefPtr(RefPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  RefPtr& operator=(RefPtr other) noexcept {
    std::swap(ptr_, other.ptr_);
    return *this;
  }
  ~RefPtr() {
    if (ptr_)
      RefTraits<T>::Unref(ptr_);
  }

  // Takes over a reference the caller already owns (a "transfer full" return value).
  static RefPtr Adopt(T* ptr) { return RefPtr(ptr); }
  // Adds a reference of its own to a borrowed pointer.
  static RefPtr Share(T* ptr) {
    if (ptr)
      RefTraits<T>::Ref(ptr);
    return RefPtr(ptr);
  }

  T* get() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

 private:
  explicit RefPtr(T* ptr) : ptr_(ptr) {}

  T* ptr_ = nullptr;
};

// Frees memory that GLib hands over with g_free.
struct GFreeDeleter {
  void operator()(void* p) const { g_free(p); }
};

}  // namespace pellam

#endif  // PELLAM_HOST_GOBJECT_PTR_H_
