/*
 * Follows the files behind open documents. documents_ maps each document id to its path. watched_
 * holds one GIO monitor per path, with a count of the documents showing it. Monitor events go
 * through Note into the ChangeSettler, keyed by path. ArmTimer keeps a single main-loop timer set
 * for the settler's next due time, and TellDue sends the due notices as host events and sets the
 * timer again. FollowDocumentFiles adds documents once "open_document" succeeds and drops them on
 * "close_document". The web process ending, or the destructor, drops every monitor, the settler's
 * state for each path, and the timer.
 */
#include "src/host/file_watch.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <utility>

#include "src/host/host_events.h"
#include "src/host/main_thread.h"

namespace pellam {
namespace {

// Raw change events may come as often as the writer writes; the settler collects them anyway.
constexpr gint kMonitorRateLimitMs = 50;

const char* EventName(ChangeSettler::Notice notice) {
  // Any notice other than kChanged is sent as "file-removed".
  return notice == ChangeSettler::Notice::kChanged ? "file-changed" : "file-removed";
}

}  // namespace

FileWatch::FileWatch(WebKitWebView* view) : view_(view) {
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), this);
}

FileWatch::~FileWatch() {
  // Disconnecting first keeps the termination handler from reaching a destroyed watch.
  g_signal_handlers_disconnect_by_data(view_, this);
  DropAll();
}

void FileWatch::DocumentOpened(DocumentId id, const std::string& path) {
  documents_[id] = path;
  auto [it, added] = watched_.try_emplace(path);
  Watched& watched = it->second;
  // Two documents from one file share an entry: the count goes to 2, and closing one keeps the
  // monitor.
  ++watched.documents;
  if (!added)
    return;
  // Set only for a new entry; the monitor handler reaches back to this watch through `owner`.
  watched.owner = this;
  watched.path = path;
  watched.file = RefPtr<GFile>::Adopt(g_file_new_for_path(path.c_str()));
  // A file that cannot be watched (its folder is gone, say) is simply not followed.
  watched.monitor = RefPtr<GFileMonitor>::Adopt(g_file_monitor_file(
      watched.file.get(), G_FILE_MONITOR_WATCH_MOVES, /*cancellable=*/nullptr, /*error=*/nullptr));
  // The entry stays without a monitor, so its document count still balances when the documents
  // close.
  if (!watched.monitor)
    return;
  g_file_monitor_set_rate_limit(watched.monitor.get(), kMonitorRateLimitMs);
  watched.handler =
      g_signal_connect(watched.monitor.get(), "changed", G_CALLBACK(OnMonitorEvent), &watched);
}

void FileWatch::DocumentClosed(DocumentId id) {
  auto document = documents_.find(id);
  if (document == documents_.end())
    return;
  // The path is looked up before the document entry that holds its string is erased.
  auto it = watched_.find(document->second);
  documents_.erase(document);
  // With two documents on a path, the first close leaves 1 and the second reaches 0 and unwatches.
  if (it != watched_.end() && --it->second.documents == 0)
    Unwatch(it);
}

void FileWatch::Unwatch(std::map<std::string, Watched>::iterator it) {
  Watched& watched = it->second;
  if (watched.monitor) {
    // Disconnected before the entry is erased, so the handler is never called with the address of
    // a freed node.
    g_signal_handler_disconnect(watched.monitor.get(), watched.handler);
    g_file_monitor_cancel(watched.monitor.get());
  }
  // The settler drops what it held for the path, so no notice is sent for a file no longer
  // watched.
  settler_.Forget(watched.path);
  watched_.erase(it);
}

void FileWatch::DropAll() {
  while (!watched_.empty())
    Unwatch(watched_.begin());
  documents_.clear();
  if (timer_ != 0) {
    g_source_remove(timer_);
    timer_ = 0;
  }
}

void FileWatch::OnMonitorEvent(GFileMonitor*,
                               GFile* file,
                               GFile* other,
                               GFileMonitorEvent event,
                               gpointer data) {
  // `data` is the address of the map node, which stays put while the entry exists.
  const auto* watched = static_cast<const Watched*>(data);
  watched->owner->Note(*watched, file, other, event);
}

void FileWatch::Note(const Watched& watched, GFile* file, GFile* other, GFileMonitorEvent event) {
  const std::string& path = watched.path;
  auto now = ChangeSettler::Clock::now();
  switch (event) {
    case G_FILE_MONITOR_EVENT_CHANGED:
    case G_FILE_MONITOR_EVENT_CREATED:
      settler_.Writing(path, now);
      break;
    case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT:
      // The writer closed the file, or (GIO's own hint) left it untouched for a while.
      settler_.WriteDone(path, now);
      break;
    case G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED:
    case G_FILE_MONITOR_EVENT_MOVED_IN:
      settler_.Replaced(path, now);
      break;
    case G_FILE_MONITOR_EVENT_RENAMED:
      // Another file renamed onto the path (an atomic save), or this one renamed away.
      if (other && g_file_equal(other, watched.file.get()))
        settler_.Replaced(path, now);
      else if (g_file_equal(file, watched.file.get()))
        settler_.Removed(path, now);
      break;
    case G_FILE_MONITOR_EVENT_DELETED:
    case G_FILE_MONITOR_EVENT_MOVED_OUT:
      settler_.Removed(path, now);
      break;
    // Any other event is ignored and leaves the timer as it was.
    default:
      return;
  }
  ArmTimer();
}

void FileWatch::ArmTimer() {
  // The timer is always replaced, since a new event may make the next due time earlier or later.
  if (timer_ != 0) {
    g_source_remove(timer_);
    timer_ = 0;
  }
  auto next = settler_.NextDue();
  if (!next)
    return;
  // Rounds up so the timer never fires early: 12.3 ms left waits 13 ms, and a due time already
  // past waits 0, the next turn of the loop.
  auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - ChangeSettler::Clock::now());
  guint delay = wait.count() <= 0 ? 0 : static_cast<guint>(wait.count());
  timer_ = g_timeout_add(
      delay,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<FileWatch*>(data);
        // Cleared before TellDue so that ArmTimer does not try to remove the source that is
        // running now.
        self->timer_ = 0;
        self->TellDue();
        return G_SOURCE_REMOVE;
      },
      this);
}

void FileWatch::TellDue() {
  for (const ChangeSettler::Due& due : settler_.TakeDue(ChangeSettler::Clock::now()))
    SendHostEvent(view_, EventName(due.notice), {{"path", due.path}});
  // Sets the timer again for any path whose changes have not settled yet.
  ArmTimer();
}

void FileWatch::OnWebProcessTerminated(WebKitWebView*,
                                       WebKitWebProcessTerminationReason,
                                       gpointer data) {
  static_cast<FileWatch*>(data)->DropAll();
}

CommandDone FollowDocumentFiles(FileWatch* watch,
                                std::string_view name,
                                const nlohmann::json& args,
                                CommandDone done) {
  // With no watch, every command gets its `done` back unchanged.
  if (!watch)
    return done;
  if (name == "close_document") {
    auto id = args.find("id");
    // Only an unsigned number within DocumentId's range is taken; a negative, fractional or
    // too-large id is ignored, and `done` still goes back unchanged.
    if (id != args.end() && id->is_number_unsigned() &&
        id->get<uint64_t>() <= std::numeric_limits<DocumentId>::max())
      watch->DocumentClosed(static_cast<DocumentId>(id->get<uint64_t>()));
    // A close is followed at once, before the command runs, so no notice is sent for a document
    // being closed.
    return done;
  }
  if (name != "open_document")
    return done;
  return [watch, done = std::move(done)](CommandResult result) {
    // A failed open passes straight through, on the worker, with nothing watched.
    if (!result) {
      done(std::move(result));
      return;
    }
    // Called on the engine worker; the watch lives on the main thread.
    RunOnMainThread([watch, done, result = std::move(result)] {
      // Parsing without exceptions turns malformed text into a value that is not an object, so
      // nothing is watched but the answer still goes out.
      auto info = nlohmann::json::parse(*result, nullptr, /*allow_exceptions=*/false);
      auto id = info.is_object() ? info.find("id") : info.end();
      auto path = info.is_object() ? info.find("path") : info.end();
      if (id != info.end() && id->is_number_unsigned() && path != info.end() && path->is_string())
        watch->DocumentOpened(id->get<DocumentId>(), path->get<std::string>());
      // `done` runs here on the main thread, not on the worker that produced the result.
      done(result);
    });
  };
}

}  // namespace pellam
