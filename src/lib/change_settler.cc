/*
 * Keeps one pending entry per watched path in a map, and hands out a path's notice once it has
 * been quiet for the quiet period and no writer holds it open. Every event goes through Note,
 * which overwrites the entry, so the latest event sets the notice kind and restarts the wait. The
 * caller should sleep until NextDue, then call TakeDue, which removes what it returns.
 */
#include "src/lib/change_settler.h"

namespace pellam {

void ChangeSettler::Note(const std::string& path, Notice notice, bool writing, TimePoint now) {
  // The first event creates the entry; a later one replaces all three fields, so Removed at 0 ms
  // and then Writing at 100 ms leaves kChanged, still writing, last event at 100 ms.
  Pending& pending = pending_[path];
  pending.notice = notice;
  pending.last_event = now;
  pending.writing = writing;
}

void ChangeSettler::Writing(const std::string& path, TimePoint now) {
  Note(path, Notice::kChanged, /*writing=*/true, now);
}

void ChangeSettler::WriteDone(const std::string& path, TimePoint now) {
  Note(path, Notice::kChanged, /*writing=*/false, now);
}

void ChangeSettler::Replaced(const std::string& path, TimePoint now) {
  Note(path, Notice::kChanged, /*writing=*/false, now);
}

void ChangeSettler::Removed(const std::string& path, TimePoint now) {
  Note(path, Notice::kRemoved, /*writing=*/false, now);
}

void ChangeSettler::Forget(const std::string& path) {
  pending_.erase(path);
}

std::vector<ChangeSettler::Due> ChangeSettler::TakeDue(TimePoint now) {
  std::vector<Due> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    const Pending& pending = it->second;
    // With a 300 ms quiet period, a last event at 1.0 s is due at exactly 1.3 s because of >=; an
    // entry that is still being written is never due, however old its last event.
    if (!pending.writing && now - pending.last_event >= quiet_) {
      due.push_back({it->first, pending.notice});
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  return due;
}

std::optional<ChangeSettler::TimePoint> ChangeSettler::NextDue() const {
  std::optional<TimePoint> next;
  for (const auto& [path, pending] : pending_) {
    if (pending.writing)
      continue;
    TimePoint due = pending.last_event + quiet_;
    if (!next || due < *next)
      next = due;
  }
  return next;
}

}  // namespace pellam
