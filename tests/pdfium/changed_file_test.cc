#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "src/pdfium/channel.h"
#include "tests/support/real_engine.h"

namespace pellam {
namespace {

using testing::FixtureDoc;
using testing::FixturePage;
using testing::RealEngine;
using testing::TempDir;

FixtureDoc TwoPages(const char* first, const char* second) {
  return {.pages = {FixturePage{.lines = {first}}, FixturePage{.lines = {second}}}};
}

// A file rewritten in place under an open document: the document's pages fail to load from then
// on, rather than read the new bytes as if they were the document's own.
TEST(ChangedFileTest, AnOpenDocumentFailsToReadItsRewrittenFile) {
  TempDir dir;
  std::string path = dir.Write("a.pdf", TwoPages("first", "second"));
  DocumentId id = testing::NextTestDocumentId();
  ASSERT_TRUE(RoundTrip(RealEngine(), OpenRequest{.path = path, .id = id}));
  ASSERT_EQ(RoundTrip(RealEngine(), PageTextRequest{.id = id, .page = 0}).value(), "first");

  // The same length, so every object of the new file sits where the old one's did. The clock the
  // file system stamps with is coarse: the new modification time is set apart explicitly.
  auto stamp = std::filesystem::last_write_time(path);
  dir.Write("a.pdf", TwoPages("FIRST", "SECOND"));
  std::filesystem::last_write_time(path, stamp + std::chrono::seconds(1));

  auto second = RoundTrip(RealEngine(), PageTextRequest{.id = id, .page = 1});
  ASSERT_FALSE(second && *second == "SECOND") << "the new file's text was read as the document's";
  EXPECT_EQ(second.error(), "failed to load page 1: the file could not be read (file error)");
  // Also a page it had read before.
  EXPECT_FALSE(RoundTrip(RealEngine(), PageTextRequest{.id = id, .page = 0}));
  // A document opened afresh reads the new file.
  DocumentId fresh = testing::NextTestDocumentId();
  ASSERT_TRUE(RoundTrip(RealEngine(), OpenRequest{.path = path, .id = fresh}));
  EXPECT_EQ(RoundTrip(RealEngine(), PageTextRequest{.id = fresh, .page = 1}).value(), "SECOND");
  PostClose(RealEngine(), id);
  PostClose(RealEngine(), fresh);
}

}  // namespace
}  // namespace pellam
