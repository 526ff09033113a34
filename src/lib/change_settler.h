#ifndef PELLAM_LIB_CHANGE_SETTLER_H_
#define PELLAM_LIB_CHANGE_SETTLER_H_

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pellam {

// Turns the raw change events of watched files into one notice per settled change. A file's
// events count once nothing more has happened to it for the quiet period and no writer still has
// it open: a writer that truncates the file and then writes for seconds yields one notice, after
// it has finished. The latest kind of event decides the notice: a file deleted and written again
// within the quiet period has changed; one written and then deleted is removed.
//
// Plain bookkeeping driven by the caller's clock: the caller reports events with the time they
// came and asks for due notices at NextDue(). Not thread-safe; one thread uses it.
class ChangeSettler {
 public:
  using Clock = std::chrono::steady_clock;
  using TimePoint = Clock::time_point;

  enum class Notice { kChanged, kRemoved };

  struct Due {
    std::string path;
    Notice notice;

    bool operator==(const Due&) const = default;
  };

  static constexpr std::chrono::milliseconds kQuietPeriod{300};

  explicit ChangeSettler(Clock::duration quiet = kQuietPeriod) : quiet_(quiet) {}

  // The file's content is being written (or it was created); a writer may still have it open.
  void Writing(const std::string& path, TimePoint now);
  // A writer closed the file after changing it.
  void WriteDone(const std::string& path, TimePoint now);
  // The file was replaced in one step: another file renamed onto the path, or its attributes
  // (the modification time among them) changed.
  void Replaced(const std::string& path, TimePoint now);
  // The file was deleted or renamed away.
  void Removed(const std::string& path, TimePoint now);

  // Drops whatever is pending for `path` (nobody watches it any more).
  void Forget(const std::string& path);

  // The notices whose quiet period has ended by `now`, in path order; they are pending no more.
  std::vector<Due> TakeDue(TimePoint now);

  // When the next notice falls due if nothing else happens; none while nothing is pending or
  // every pending file is still open for writing.
  std::optional<TimePoint> NextDue() const;

 private:
  struct Pending {
    Notice notice = Notice::kChanged;
    TimePoint last_event;
    bool writing = false;  // written to, and not closed since
  };

  void Note(const std::string& path, Notice notice, bool writing, TimePoint now);

  Clock::duration quiet_;
  std::map<std::string, Pending> pending_;
};

}  // namespace pellam

#endif  // PELLAM_LIB_CHANGE_SETTLER_H_
