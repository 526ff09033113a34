#ifndef PELLAM_HOST_MAIN_THREAD_H_
#define PELLAM_HOST_MAIN_THREAD_H_

#include <functional>
#include <memory>

#include "src/host/gobject_ptr.h"

namespace pellam {

// Records the calling thread as the GTK main thread. Call once, before the main loop runs.
void MarkMainThread();

// Runs `task` on the GTK main thread: at once when called there, otherwise from the main loop
// (engine replies arrive on the worker thread; GTK and WebKit objects may only be touched on the
// main thread). A task still queued when the loop ends is destroyed without running.
void RunOnMainThread(std::function<void()> task);

// A shared reference to a GLib object for callbacks that may be copied and destroyed on another
// thread: the object's own reference is always released on the main thread.
template <typename T>
std::shared_ptr<T> ShareWithMainThread(T* object) {
  RefTraits<T>::Ref(object);
  return std::shared_ptr<T>(object, [](T* p) { RunOnMainThread([p] { RefTraits<T>::Unref(p); }); });
}

}  // namespace pellam

#endif  // PELLAM_HOST_MAIN_THREAD_H_
