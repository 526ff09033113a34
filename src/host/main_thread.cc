/*
 * Runs tasks on the recorded main thread: at once when already there, otherwise queued on GLib's
 * default main context as a heap copy.
 */
#include "src/host/main_thread.h"

#include <glib.h>

#include <thread>
#include <utility>

namespace pellam {
namespace {

std::thread::id g_main_thread;

gboolean RunTask(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void DeleteTask(gpointer data) {
  delete static_cast<std::function<void()>*>(data);
}

}  // namespace

void MarkMainThread() {
  g_main_thread = std::this_thread::get_id();
}

void RunOnMainThread(std::function<void()> task) {
  // Until MarkMainThread runs, the stored id names no thread, so every task is queued.
  if (std::this_thread::get_id() == g_main_thread) {
    task();
    return;
  }
  g_idle_add_full(G_PRIORITY_DEFAULT, RunTask, new std::function<void()>(std::move(task)),
                  DeleteTask);
}

}  // namespace pellam
