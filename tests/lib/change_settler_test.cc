#include "src/lib/change_settler.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace pellam {
namespace {

using namespace std::chrono_literals;
using Notice = ChangeSettler::Notice;
using Due = ChangeSettler::Due;

// A fake clock: events are reported at chosen times, and the settler is asked for due notices
// exactly when it says the next one falls due, as the host's timer does.
class ChangeSettlerTest : public ::testing::Test {
 protected:
  ChangeSettler::TimePoint At(std::chrono::milliseconds offset) const { return start_ + offset; }

  // Runs the timer until `until`, collecting every notice with the time it was given.
  std::vector<std::pair<std::chrono::milliseconds, Due>> RunUntil(std::chrono::milliseconds until) {
    std::vector<std::pair<std::chrono::milliseconds, Due>> given;
    while (auto next = settler_.NextDue()) {
      if (*next > At(until))
        break;
      auto when = std::chrono::duration_cast<std::chrono::milliseconds>(*next - start_);
      for (Due& due : settler_.TakeDue(*next))
        given.emplace_back(when, std::move(due));
    }
    return given;
  }

  ChangeSettler settler_;
  ChangeSettler::TimePoint start_ = ChangeSettler::Clock::now();
};

TEST_F(ChangeSettlerTest, AChangeCountsOnceItHasBeenQuietFor300Ms) {
  settler_.Writing("/a.pdf", At(0ms));
  settler_.WriteDone("/a.pdf", At(10ms));
  EXPECT_TRUE(settler_.TakeDue(At(309ms)).empty());
  EXPECT_EQ(settler_.NextDue(), At(310ms));
  EXPECT_EQ(settler_.TakeDue(At(310ms)), (std::vector<Due>{{"/a.pdf", Notice::kChanged}}));
  // Taken once: nothing is pending any more.
  EXPECT_EQ(settler_.NextDue(), std::nullopt);
  EXPECT_TRUE(settler_.TakeDue(At(5000ms)).empty());
}

TEST_F(ChangeSettlerTest, AWriterThatKeepsTheFileOpenYieldsOneNoticeAfterItCloses) {
  // Truncated, written in bursts far more than the quiet period apart, then closed.
  for (auto t : {0ms, 500ms, 1200ms, 2500ms})
    settler_.Writing("/a.pdf", At(t));
  EXPECT_EQ(settler_.NextDue(), std::nullopt);
  EXPECT_TRUE(settler_.TakeDue(At(4000ms)).empty());
  settler_.WriteDone("/a.pdf", At(4000ms));
  auto given = RunUntil(10000ms);
  ASSERT_EQ(given.size(), 1u);
  EXPECT_EQ(given[0].first, 4300ms);
  EXPECT_EQ(given[0].second, (Due{"/a.pdf", Notice::kChanged}));
}

TEST_F(ChangeSettlerTest, EventsWithinTheQuietPeriodPostponeTheNotice) {
  // A writer that opens and closes the file for each piece, each within 300 ms of the last.
  for (auto t : {0ms, 200ms, 400ms, 600ms})
    settler_.WriteDone("/a.pdf", At(t));
  auto given = RunUntil(5000ms);
  ASSERT_EQ(given.size(), 1u);
  EXPECT_EQ(given[0].first, 900ms);
}

TEST_F(ChangeSettlerTest, TheLatestKindOfEventDecidesTheNotice) {
  struct Case {
    const char* name;
    std::vector<void (ChangeSettler::*)(const std::string&, ChangeSettler::TimePoint)> events;
    Notice notice;
  };
  const std::vector<Case> cases = {
      {"renamed onto the path", {&ChangeSettler::Replaced}, Notice::kChanged},
      {"deleted", {&ChangeSettler::Removed}, Notice::kRemoved},
      {"deleted, then written anew",
       {&ChangeSettler::Removed, &ChangeSettler::Writing, &ChangeSettler::WriteDone},
       Notice::kChanged},
      {"written, then deleted",
       {&ChangeSettler::Writing, &ChangeSettler::Removed},
       Notice::kRemoved},
      {"deleted, then another file renamed onto it",
       {&ChangeSettler::Removed, &ChangeSettler::Replaced},
       Notice::kChanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChangeSettler settler;
    auto t = start_;
    for (auto event : c.events) {
      (settler.*event)("/a.pdf", t);
      t += 100ms;
    }
    EXPECT_EQ(settler.TakeDue(t + 300ms), (std::vector<Due>{{"/a.pdf", c.notice}}));
  }
}

TEST_F(ChangeSettlerTest, FilesSettleIndependently) {
  settler_.WriteDone("/a.pdf", At(0ms));
  settler_.Writing("/b.pdf", At(100ms));
  settler_.Removed("/c.pdf", At(200ms));
  settler_.WriteDone("/a.pdf", At(250ms));  // postpones only a.pdf
  auto given = RunUntil(5000ms);
  ASSERT_EQ(given.size(), 2u);
  EXPECT_EQ(given[0], std::make_pair(500ms, Due{"/c.pdf", Notice::kRemoved}));
  EXPECT_EQ(given[1], std::make_pair(550ms, Due{"/a.pdf", Notice::kChanged}));
  // b.pdf is still being written.
  settler_.WriteDone("/b.pdf", At(6000ms));
  EXPECT_EQ(settler_.TakeDue(At(6300ms)), (std::vector<Due>{{"/b.pdf", Notice::kChanged}}));
}

TEST_F(ChangeSettlerTest, AForgottenFileGivesNoNotice) {
  settler_.WriteDone("/a.pdf", At(0ms));
  settler_.Forget("/a.pdf");
  settler_.Forget("/never-seen.pdf");
  EXPECT_EQ(settler_.NextDue(), std::nullopt);
  EXPECT_TRUE(settler_.TakeDue(At(1000ms)).empty());
}

}  // namespace
}  // namespace pellam
