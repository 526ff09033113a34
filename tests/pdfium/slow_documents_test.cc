#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "src/pdfium/channel.h"
#include "src/pdfium/document.h"
#include "src/pdfium/engine.h"
#include "tests/support/real_engine.h"

namespace pellam {
namespace {

using namespace std::chrono_literals;
using testing::FixtureDoc;
using testing::FixturePage;
using testing::NextTestDocumentId;
using testing::TempDir;

// An engine of its own (copies of the library apart from the other tests' engine) whose opens all
// run out of budget at their first read, so every document is served by the second worker.
const EngineSender& NoBudgetEngine() {
  static const EngineSender sender = [] {
    auto started = StartEngine(LibraryCandidates(ProcessLibrarySearchInputs()),
                               {.open_budget = 0ms, .first_copy = PdfiumLibrary::Copy::kOwn});
    if (!started)
      throw std::runtime_error(started.error());
    return std::move(*started);
  }();
  return sender;
}

// A file with a PDF header and nothing else but zeros: the engine reads all of it looking for
// objects before it fails, which takes seconds. Sparse, so it costs no disk.
std::string HugeDamagedFile(const TempDir& dir, off_t size) {
  std::string path = dir.WriteBytes("huge.pdf", "%PDF-1.7\n");
  EXPECT_EQ(truncate(path.c_str(), size), 0);
  return path;
}

// An open's budget counts the opening thread's processor time, so that waiting (for a busy
// machine's processors, for a disk) spends none of it, and its wall-time part runs out for an open
// that does nothing but wait. Once out, it stays out.
TEST(ReadBudgetTest, CountsProcessorTimeAndCapsWallTime) {
  ReadBudget busy(50ms, 60s);
  std::this_thread::sleep_for(150ms);
  EXPECT_FALSE(busy.Spent()) << "waiting spent the processor budget";
  const std::chrono::nanoseconds start = ThreadProcessorTime();
  while (ThreadProcessorTime() - start < 60ms) {
  }
  EXPECT_TRUE(busy.Spent());
  EXPECT_TRUE(busy.ran_out());

  ReadBudget waiting(60s, 100ms);
  EXPECT_FALSE(waiting.Spent());
  std::this_thread::sleep_for(150ms);
  EXPECT_TRUE(waiting.Spent());

  EXPECT_TRUE(ReadBudget(0ms, 60s).Spent());
}

// Documents handed to the second worker answer every request as on the first, until closed.
TEST(SlowDocumentsTest, AHandedOverDocumentIsServedUntilClosed) {
  TempDir dir;
  std::string path = dir.Write(
      "a.pdf", {.pages = {FixturePage{.lines = {"first"}}, FixturePage{.lines = {"second"}}}});
  const EngineSender& engine = NoBudgetEngine();
  DocumentId id = NextTestDocumentId();
  auto info = RoundTrip(engine, OpenRequest{.path = path, .id = id});
  ASSERT_TRUE(info) << info.error();
  EXPECT_EQ(info->pages.size(), 2u);
  EXPECT_EQ(RoundTrip(engine, PageTextRequest{.id = id, .page = 1}).value(), "second");
  auto png = RoundTrip(engine, RenderRequest{.id = id, .page = 0, .width = 100});
  ASSERT_TRUE(png) << png.error();
  EXPECT_GT(png->size(), 8u);
  EXPECT_EQ(RoundTrip(engine, PageTextRequest{.id = id, .page = 5}).error().substr(0, 22),
            "page 5 is out of range");

  // Opening the same id again replaces the document, wherever it was.
  std::string other = dir.Write("b.pdf", {.pages = {FixturePage{.lines = {"other"}}}});
  ASSERT_TRUE(RoundTrip(engine, OpenRequest{.path = other, .id = id}));
  EXPECT_EQ(RoundTrip(engine, PageTextRequest{.id = id, .page = 0}).value(), "other");

  PostClose(engine, id);
  EXPECT_EQ(RoundTrip(engine, PageTextRequest{.id = id, .page = 0}).error(),
            "document " + std::to_string(id) + " is not open");
}

// Engine worker threads of this process.
int PdfiumThreads() {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name == "pdfium")
      ++count;
  }
  return count;
}

bool Eventually(const std::function<bool()>& condition) {
  for (auto until = std::chrono::steady_clock::now() + 30s;
       std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(10ms)) {
    if (condition())
      return true;
  }
  return condition();
}

// The second worker runs only while it holds a document: it ends when the last one closes, or
// when the open it was handed fails, and starts again for the next slow open.
TEST(SlowDocumentsTest, TheSecondWorkerRunsOnlyWhileItHoldsADocument) {
  TempDir dir;
  const EngineSender& engine = NoBudgetEngine();
  const std::string path = dir.Write("a.pdf", {.pages = {FixturePage{.lines = {"first"}}}});
  const std::string damaged = dir.WriteBytes("damaged.pdf", "%PDF-1.7\nnothing here\n");
  // Once the first worker and its encoder have started and taken their names.
  RoundTrip(engine, OutlineRequest{.id = NextTestDocumentId()});
  std::this_thread::sleep_for(200ms);
  const int idle = PdfiumThreads();
  for (int round = 0; round < 3; ++round) {
    DocumentId id = NextTestDocumentId();
    ASSERT_TRUE(RoundTrip(engine, OpenRequest{.path = path, .id = id}));
    EXPECT_TRUE(Eventually([&] { return PdfiumThreads() == idle + 1; })) << "round " << round;
    EXPECT_EQ(RoundTrip(engine, PageTextRequest{.id = id, .page = 0}).value(), "first");
    PostClose(engine, id);
    EXPECT_TRUE(Eventually([&] { return PdfiumThreads() == idle; })) << "round " << round;

    ASSERT_FALSE(RoundTrip(engine, OpenRequest{.path = damaged, .id = NextTestDocumentId()}));
    // Noted at the next request the first worker serves.
    RoundTrip(engine, OutlineRequest{.id = NextTestDocumentId()});
    EXPECT_TRUE(Eventually([&] { return PdfiumThreads() == idle; })) << "round " << round;
  }
}

// Failures read exactly as on the first worker, whether or not the file was read at all.
TEST(SlowDocumentsTest, FailedOpensKeepTheirTexts) {
  TempDir dir;
  std::string damaged = dir.WriteBytes("damaged.pdf", "%PDF-1.7\nnothing here\n");
  std::string missing = (dir.path() / "missing.pdf").string();
  for (const std::string& path : {damaged, missing}) {
    auto mine = RoundTrip(NoBudgetEngine(), OpenRequest{.path = path, .id = NextTestDocumentId()});
    auto usual =
        RoundTrip(testing::RealEngine(), OpenRequest{.path = path, .id = NextTestDocumentId()});
    ASSERT_FALSE(mine);
    EXPECT_EQ(mine.error(), usual.error());
  }
}

// While a huge damaged file is being read, another document's page is drawn: its render does not
// wait for the open to end.
TEST(SlowDocumentsTest, ASlowOpenDoesNotHoldUpOtherDocuments) {
  TempDir dir;
  const EngineSender& engine = testing::RealEngine();
  std::string small = dir.Write("small.pdf", {.pages = {FixturePage{.lines = {"hello"}}}});
  DocumentId small_id = NextTestDocumentId();
  ASSERT_TRUE(RoundTrip(engine, OpenRequest{.path = small, .id = small_id}));

  std::promise<Result<DocumentInfo>> opened;
  SendRequest(
      engine,
      OpenRequest{.path = HugeDamagedFile(dir, off_t{256} << 20), .id = NextTestDocumentId()},
      [&](Result<DocumentInfo> result) { opened.set_value(std::move(result)); });
  auto open_answer = opened.get_future();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(RoundTrip(engine, RenderRequest{.id = small_id, .page = 0, .width = 200}));
    EXPECT_EQ(open_answer.wait_for(0s), std::future_status::timeout)
        << "the render waited for the open";
  }
  ASSERT_FALSE(open_answer.get());
  PostClose(engine, small_id);
}

}  // namespace
}  // namespace pellam
