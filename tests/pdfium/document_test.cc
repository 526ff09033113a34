/*
 * Exercises opening documents and reading their page text through the real engine, each request
 * sent with RoundTrip and answered synchronously. Every test writes its PDFs into a TempDir and
 * takes a fresh id from NextTestDocumentId, so ids never collide between tests, and each document
 * that opens is closed again with PostClose. Failures are checked by their exact error text, which
 * joins a prefix such as "could not open <path>" or "page N is out of range" with the engine's
 * reason.
 */
#include <gtest/gtest.h>

#include "src/pdfium/channel.h"
#include "tests/support/real_engine.h"

namespace pellam {
namespace {

using testing::FixtureDoc;
using testing::FixturePage;
using testing::RealEngine;
using testing::TempDir;

// Opens `path` under an id the caller chose, so the test can name that same id in later page
// requests and in PostClose.
Result<DocumentInfo> OpenAs(DocumentId id, const std::string& path) {
  return RoundTrip(RealEngine(), OpenRequest{.path = path, .id = id});
}

Result<std::string> TextOf(DocumentId id, uint64_t page) {
  return RoundTrip(RealEngine(), PageTextRequest{.id = id, .page = page});
}

TEST(DocumentTest, OpenReportsPagesTitleAndPathAsGiven) {
  TempDir dir;
  // The first page takes the default 612 x 792 size and the second gives its own. The title
  // literal keeps its parentheses in the file; the reported title drops them but keeps the inner
  // spaces.
  FixtureDoc doc{.pages = {FixturePage{}, FixturePage{.width = 595.28f, .height = 841.89f}},
                 .title_literal = "(  Annual Report  )"};
  std::string path = dir.Write("report.pdf", doc);
  DocumentId id = testing::NextTestDocumentId();
  auto info = OpenAs(id, path);
  ASSERT_TRUE(info) << info.error();
  EXPECT_EQ(info->id, id);
  EXPECT_EQ(info->path, path);
  EXPECT_EQ(info->title, "  Annual Report  ");
  ASSERT_EQ(info->pages.size(), 2u);
  EXPECT_EQ(info->pages[0].width, 612.0f);
  EXPECT_EQ(info->pages[0].height, 792.0f);
  EXPECT_EQ(info->pages[1].width, 595.28f);
  EXPECT_EQ(info->pages[1].height, 841.89f);
  PostClose(RealEngine(), id);
}

TEST(DocumentTest, BlankOrUndecodableTitlesAreAbsent) {
  TempDir dir;
  const struct {
    const char* literal;
    std::optional<std::string> title;
  } kCases[] = {
      {"()", std::nullopt},
      {"(    )", std::nullopt},
      {"<FEFF00A0200A3000>", std::nullopt},  // no-break, hair and ideographic spaces
      {"<FEFFD800>", std::nullopt},          // an unpaired surrogate
      {"<FEFF0041D83DDE00>", "A\xF0\x9F\x98\x80"},
      {"( x )", " x "},
  };
  // Every case overwrites the same t.pdf and is closed before the next, so each open reads only
  // its own title. An empty, all-blank or undecodable title is reported as no title, not as an
  // empty string.
  for (const auto& c : kCases) {
    std::string path = dir.Write("t.pdf", {.pages = {FixturePage{}}, .title_literal = c.literal});
    DocumentId id = testing::NextTestDocumentId();
    auto info = OpenAs(id, path);
    ASSERT_TRUE(info) << info.error();
    EXPECT_EQ(info->title, c.title) << c.literal;
    PostClose(RealEngine(), id);
  }
  // A file written with no title literal at all also has no title; the arrow dereferences the
  // result unchecked, so this relies on the open succeeding.
  std::string untitled = dir.Write("u.pdf", {.pages = {FixturePage{}}});
  DocumentId id = testing::NextTestDocumentId();
  EXPECT_EQ(OpenAs(id, untitled)->title, std::nullopt);
  PostClose(RealEngine(), id);
}

TEST(DocumentTest, FailedOpensGiveTheEngineErrorText) {
  TempDir dir;
  // A header further in than 1,024 bytes is not looked for.
  const std::pair<const char*, std::string> kCases[] = {
      {"notes.pdf", "just some text, not a PDF\n"},
      {"empty.pdf", ""},
      {"late-header.pdf", std::string(1024, ' ') + "%PDF-1.7\n"},
  };
  // The late header sits past the first 1,024 bytes, so that file fails with "no PDF header" just
  // like the plain text and the empty file.
  for (const auto& [name, bytes] : kCases) {
    std::string path = dir.WriteBytes(name, bytes);
    auto info = OpenAs(testing::NextTestDocumentId(), path);
    ASSERT_FALSE(info) << name;
    EXPECT_EQ(info.error(), "could not open " + path + ": the file is not a PDF (no PDF header)");
  }
  // Here the header follows "junk" within the first bytes, so it is found and the failure becomes
  // a format error instead.
  std::string damaged =
      dir.WriteBytes("damaged.pdf", "junk\n%PDF-1.7\n" + std::string(3000, '\xAB'));
  auto info = OpenAs(testing::NextTestDocumentId(), damaged);
  ASSERT_FALSE(info);
  EXPECT_EQ(info.error(),
            "could not open " + damaged + ": the file is not a PDF or is damaged (format error)");

  // Nothing is written at this path, so the open fails before the engine sees any bytes, with
  // "file not found".
  std::string missing = (dir.path() / "missing.pdf").string();
  info = OpenAs(testing::NextTestDocumentId(), missing);
  ASSERT_FALSE(info);
  EXPECT_EQ(info.error(), "could not open " + missing + ": file not found");
}

TEST(DocumentTest, DamagedFilesFailWithoutHarm) {
  TempDir dir;
  std::string whole = testing::BuildPdf({.pages = {FixturePage{.lines = {"hello"}}}});
  const std::pair<const char*, std::string> kInputs[] = {
      {"empty.pdf", ""},
      {"header-only.pdf", "%PDF-1.7\n"},
      {"garbage.pdf", std::string(5000, '\xAB')},
      {"truncated.pdf", whole.substr(0, whole.size() / 2)},
      {"no-xref.pdf", whole.substr(0, whole.find("xref"))},
  };
  for (const auto& [name, bytes] : kInputs) {
    DocumentId id = testing::NextTestDocumentId();
    auto info = OpenAs(id, dir.WriteBytes(name, bytes));
    // If the engine repairs the file, every page it reports is read once and the results are
    // discarded; any answer that arrives passes.
    if (info) {
      // The engine may repair a damaged file; whatever it reports must be consistent.
      for (uint64_t p = 0; p < info->pages.size(); ++p)
        (void)TextOf(id, p);
      PostClose(RealEngine(), id);
    } else {
      // A refusal must still come through the open error path, whatever its reason.
      EXPECT_TRUE(info.error().starts_with("could not open ")) << info.error();
    }
  }
  // A directory opens at the system level but is no document.
  auto info = OpenAs(testing::NextTestDocumentId(), dir.path().string());
  EXPECT_FALSE(info);
}

TEST(DocumentTest, SameFileTwiceGivesIndependentEntries) {
  TempDir dir;
  std::string path = dir.Write("a.pdf", {.pages = {FixturePage{.lines = {"twice"}}}});
  DocumentId first = testing::NextTestDocumentId();
  DocumentId second = testing::NextTestDocumentId();
  ASSERT_TRUE(OpenAs(first, path));
  ASSERT_TRUE(OpenAs(second, path));
  // Closing the first id removes only its entry; the second, opened on the same path, still reads
  // "twice".
  PostClose(RealEngine(), first);
  EXPECT_EQ(TextOf(first, 0).error(), "document " + std::to_string(first) + " is not open");
  EXPECT_EQ(TextOf(second, 0).value(), "twice");
  // A second close of the same id is silently ignored.
  PostClose(RealEngine(), first);
  PostClose(RealEngine(), second);
  EXPECT_EQ(TextOf(second, 0).error(), "document " + std::to_string(second) + " is not open");
}

TEST(DocumentTest, ADamagedCharacterDoesNotEmptyThePageText) {
  // 0x8F's text in the fixture font is an unpaired surrogate.
  TempDir dir;
  // The damaged byte sits between two words; the expected text keeps both words with a substitute
  // sequence in its place, so one bad character does not cost the page its text.
  std::string path = dir.Write("d.pdf", {.pages = {FixturePage{.lines = {"Lost \x8F here"}}}});
  DocumentId id = testing::NextTestDocumentId();
  ASSERT_TRUE(OpenAs(id, path));
  EXPECT_EQ(TextOf(id, 0).value(), "Lost \xEF\xBF\xBD here");
  PostClose(RealEngine(), id);
}

TEST(DocumentTest, PageLoadingErrors) {
  TempDir dir;
  std::string path = dir.Write("a.pdf", {.pages = {FixturePage{}, FixturePage{}}});
  DocumentId id = testing::NextTestDocumentId();
  ASSERT_TRUE(OpenAs(id, path));
  // Page 2 is one past the last of two pages. 1 << 32 would become 0, an existing page, if the
  // index were cut to 32 bits, and ~0 is the largest index; all three must be out of range.
  for (uint64_t page : {uint64_t{2}, uint64_t{1} << 32, ~uint64_t{0}}) {
    EXPECT_EQ(TextOf(id, page).error(),
              "page " + std::to_string(page) + " is out of range: no such page");
  }
  // An id that is not open is refused by the document lookup before any page number is considered.
  EXPECT_EQ(TextOf(4000000000u, 0).error(), "document 4000000000 is not open");
  PostClose(RealEngine(), id);
}

TEST(DocumentTest, OpensTenThousandPagesWithEverySize) {
  TempDir dir;
  // Ten thousand pages, all 500 x 700; the last page's size shows the page list was read to its
  // end.
  std::string path = dir.WriteBytes("big.pdf", testing::BuildLargePdf(10000, 500, 700, {"line"}));
  DocumentId id = testing::NextTestDocumentId();
  auto info = OpenAs(id, path);
  ASSERT_TRUE(info) << info.error();
  ASSERT_EQ(info->pages.size(), 10000u);
  EXPECT_EQ(info->pages.back().width, 500.0f);
  EXPECT_EQ(info->pages.back().height, 700.0f);
  PostClose(RealEngine(), id);
}

}  // namespace
}  // namespace pellam
