/*
 * Drives the real engine end to end through request round trips. Each test writes a fixture PDF
 * into a temporary directory, opens it under a fresh document id, and checks the replies for page
 * annotations, attachment listings, attachment saves and document properties. Annotations are
 * compared as one compact string per thread, so threading, hidden and empty notes, reply loops and
 * text decoding all show in one comparison. Attachments are listed in page batches that ListAll
 * follows until complete, and the long-document tests rely on that to check resumed listings.
 * Error replies are compared as exact message text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "src/pdfium/annotations/attachments.h"
#include "src/pdfium/channel.h"
#include "tests/support/real_engine.h"

namespace pellam {
namespace {

using testing::FixtureDoc;
using testing::FixtureFile;
using testing::FixturePage;
using testing::RealEngine;

// The id is returned even when opening fails. The failure is recorded as a non-fatal expectation,
// so the calling test goes on and fails on its later requests.
DocumentId Open(const std::string& path) {
  const DocumentId id = testing::NextTestDocumentId();
  auto info = RoundTrip(RealEngine(), OpenRequest{.path = path, .id = id});
  EXPECT_TRUE(info) << info.error();
  return id;
}

// "kind author: contents [replies...]", a compact picture of one annotation and its answers.
std::string Describe(const Annotation& a) {
  // A missing author or contents prints as "-", so an empty note still appears as "text Hal: -".
  std::string out = a.kind + " " + a.author.value_or("-") + ": " + a.contents.value_or("-");
  // Replies recurse, so a reply to a reply nests a second bracket, as in "[text Bo: Agreed [text
  // Di: Done]]".
  for (const Annotation& reply : a.replies)
    out += " [" + Describe(reply) + "]";
  return out;
}

std::vector<std::string> DescribeAll(const std::vector<Annotation>& annotations) {
  std::vector<std::string> out;
  for (const Annotation& a : annotations)
    out.push_back(Describe(a));
  return out;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Binary mode keeps zero bytes and CR/LF pairs unchanged, so saved attachments can be compared
  // byte for byte.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PageAnnotationsTest, NotesCommentsAndRepliesWithTheirTexts) {
  // {annot N} names the N-th entry of annotations, as the numbered comments show, so reordering
  // the strings changes the reply and popup targets. The /F 2 flag also sits on Bo's reply, which
  // is still listed.
  FixturePage page{
      .links = {{{400, 400, 500, 420}, "/A << /S /URI /URI (https://example.org) >>"}},
      .annotations = {
          // 0: a note with its popup and a reply
          "/Subtype /Text /Rect [100 700 120 720] /T (Ann) /Contents (First line\\rsecond) "
          "/Subj (Question) /M (D:20210314092653+01'00') /Popup {annot 1}",
          "/Subtype /Popup /Rect [130 600 300 700] /Parent {annot 0}",
          "/Subtype /Text /Rect [100 700 120 720] /T (Bo) /Contents (Agreed) /IRT {annot 0} "
          "/F 2 /M (D:20210315)",
          // 3: a highlight with a comment, and a reply to the reply
          "/Subtype /Highlight /Rect [72 600 200 620] /QuadPoints [72 620 200 620 72 600 200 600] "
          "/T (Cy) /Contents (Check this)",
          "/Subtype /Text /Rect [0 0 10 10] /T (Di) /Contents (Done) /IRT {annot 2}",
          // 5: rich text only
          "/Subtype /FreeText /Rect [300 300 500 340] /DA (/Helv 12 Tf 0 g) /T (Ed) "
          "/RC (<?xml version=\"1.0\"?><body><p>Rich &amp; <b>bold</b></p><p>&lt;p&gt;</p></body>)",
          // left out: no text, hidden, a form-less widget and a note answering itself in a loop
          "/Subtype /Square /Rect [10 10 50 50]",
          "/Subtype /Text /Rect [10 10 30 30] /Contents (Hidden) /F 2",
          "/Subtype /Text /Rect [10 10 30 30] /T (Fay) /Contents (Loop one) /IRT {annot 9}",
          "/Subtype /Text /Rect [10 10 30 30] /T (Gil) /Contents (Loop two) /IRT {annot 8}",
          // 10: a note with no text still shows its author
          "/Subtype /Text /Rect [10 10 30 30] /T (Hal)",
          // 11: an answer to an annotation that is not on the page is listed on its own
          "/Subtype /Text /Rect [10 10 30 30] /T (Ida) /Contents (Orphan) /IRT {annot 1}",
          // 12: a damaged character (an unpaired surrogate) does not take the rest of the text
          "/Subtype /Text /Rect [10 10 30 30] /T <FEFF004AD800> /Contents <FEFF00480069DC00>",
      }};
  testing::TempDir dir;
  const DocumentId id = Open(dir.Write("notes.pdf", {.pages = {page}}));

  auto annotations = RoundTrip(RealEngine(), PageAnnotationsRequest{.id = id, .page = 0});
  ASSERT_TRUE(annotations) << annotations.error();
  // The popup, the textless square and the hidden note do not appear. The two notes answering each
  // other show once, rooted at the earlier one. The reply to the popup stands on its own, and the
  // FreeText's text comes from /RC.
  EXPECT_EQ(DescribeAll(*annotations),
            (std::vector<std::string>{
                "text Ann: First line\nsecond [text Bo: Agreed [text Di: Done]]",
                "highlight Cy: Check this",
                "freetext Ed: Rich & bold\n<p>",
                "text Fay: Loop one [text Gil: Loop two]",
                "text Hal: -",
                "text Ida: Orphan",
                "text J\uFFFD: Hi\uFFFD",
            }));
  const Annotation& note = (*annotations)[0];
  EXPECT_EQ(note.subject, "Question");
  EXPECT_EQ(note.modified, "2021-03-14T09:26:53+01:00");
  EXPECT_EQ(note.replies[0].modified, "2021-03-15T00:00:00");
  // Rects are fractions of the page with a top-left origin. For /Rect [100 700 120 720] on a 612
  // by 792 page, x = 100/612 and y = (792 - 720)/792, and both w and h are 20 divided by the
  // page's width and height.
  EXPECT_FLOAT_EQ(note.rect.x, 100.0f / 612);
  EXPECT_FLOAT_EQ(note.rect.y, (792.0f - 720) / 792);
  EXPECT_FLOAT_EQ(note.rect.w, 20.0f / 612);
  EXPECT_FLOAT_EQ(note.rect.h, 20.0f / 792);
  // The highlight has neither /Subj nor /M, so both stay empty rather than taking a default.
  EXPECT_EQ((*annotations)[1].subject, std::nullopt);
  EXPECT_EQ((*annotations)[1].modified, std::nullopt);
}

TEST(PageAnnotationsTest, FailsLikeThePageTextForPagesThatAreNotThere) {
  testing::TempDir dir;
  const DocumentId id = Open(dir.Write("plain.pdf", {.pages = {FixturePage{}}}));
  // A page without annotations gives an empty list, but page 1 of a one-page document is an error.
  auto none = RoundTrip(RealEngine(), PageAnnotationsRequest{.id = id, .page = 0});
  ASSERT_TRUE(none) << none.error();
  EXPECT_TRUE(none->empty());
  EXPECT_EQ(RoundTrip(RealEngine(), PageAnnotationsRequest{.id = id, .page = 1}).error(),
            "page 1 is out of range: no such page");
}

// A report with a table in its name tree and a picture attached to its second page.
FixtureDoc AttachmentDoc() {
  // The explicit length of 8 keeps the bytes after the embedded zero, which the C-string
  // constructor alone would cut off.
  std::string binary = "\x89PNG\r\n\x1a\n";
  binary += std::string("\0\xff\x00 tail", 8);
  // data.csv is in the name tree. photo.png is kept out of it and is reachable only through the
  // FileAttachment annotation on page 1 via {file 1}, so it is listed with that page.
  return {.pages = {FixturePage{},
                    FixturePage{.annotations = {"/Subtype /FileAttachment /Rect [50 50 70 70] "
                                                "/FS {file 1} /Contents (The photo)"}}},
          .files = {FixtureFile{.name = "data.csv",
                                .data = "a,b\n1,2\n",
                                .description = "Figures",
                                .mod_date = "D:20200102030405Z"},
                    FixtureFile{.name = "photo.png", .data = binary, .in_name_tree = false}}};
}

// Each request passes the number of entries gathered so far as listed_before. The loop stops on
// complete or on the first error, and checks that next_page moves forward between batches.
std::vector<AttachmentInfo> ListAll(DocumentId id) {
  std::vector<AttachmentInfo> all;
  uint64_t page = 0;
  while (true) {
    auto batch =
        RoundTrip(RealEngine(),
                  AttachmentsRequest{.id = id, .first_page = page, .listed_before = all.size()});
    EXPECT_TRUE(batch) << batch.error();
    if (!batch)
      return all;
    all.insert(all.end(), batch->attachments.begin(), batch->attachments.end());
    if (batch->complete)
      return all;
    EXPECT_GT(batch->next_page, page);
    page = batch->next_page;
  }
}

TEST(AttachmentsTest, NameTreeFilesThenAnnotationFilesWithTheirPages) {
  testing::TempDir dir;
  const FixtureDoc doc = AttachmentDoc();
  const DocumentId id = Open(dir.Write("report.pdf", doc));
  std::vector<AttachmentInfo> all = ListAll(id);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].name, "data.csv");
  // Size is the byte length of the embedded data: "a,b\n1,2\n" is 8. A name-tree file has no page,
  // and D:20200102030405Z becomes 2020-01-02T03:04:05Z.
  EXPECT_EQ(all[0].size, 8u);
  EXPECT_EQ(all[0].description, "Figures");
  EXPECT_EQ(all[0].modified, "2020-01-02T03:04:05Z");
  EXPECT_EQ(all[0].page, std::nullopt);
  EXPECT_EQ(all[1].name, "photo.png");
  EXPECT_EQ(all[1].size, doc.files[1].data.size());
  EXPECT_EQ(all[1].description, std::nullopt);
  EXPECT_EQ(all[1].page, 1u);

  // Each saved file is byte for byte the embedded one.
  for (uint64_t index : {0, 1}) {
    // Save indices follow the listing order, so 0 is data.csv and 1 is photo.png, matching
    // doc.files.
    const std::filesystem::path out = dir.path() / ("saved-" + std::to_string(index));
    auto saved = RoundTrip(RealEngine(),
                           SaveAttachmentRequest{.id = id, .index = index, .path = out.string()});
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(ReadFile(out), doc.files[index].data) << index;
  }
}

// A long document: a listing of it reads its pages from a second handle on the same file, kept
// between batches. The report above with a hundred pages, the photo attached to the last too.
FixtureDoc LongAttachmentDoc() {
  // resize fills pages 2 to 98 with default empty pages, and page 99 then gets the photo
  // annotation too. That leaves pages 1 and 99 both pointing at the same embedded file.
  FixtureDoc doc = AttachmentDoc();
  const FixturePage with_photo = doc.pages[1];
  doc.pages.resize(100);
  doc.pages[99] = with_photo;
  return doc;
}

TEST(AttachmentsTest, ALongDocumentListsAndSavesAsAShortOne) {
  testing::TempDir dir;
  const FixtureDoc doc = LongAttachmentDoc();
  const DocumentId id = Open(dir.Write("long.pdf", doc));
  // Twice: a listing from the first page starts afresh, whatever an earlier one left.
  for (int round = 0; round < 2; ++round) {
    // Three entries are listed: the name-tree file, then the photo once for each page whose
    // annotation points at it.
    std::vector<AttachmentInfo> all = ListAll(id);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].page, std::nullopt);
    EXPECT_EQ(all[1].page, 1u);
    EXPECT_EQ(all[2].name, "photo.png");
    EXPECT_EQ(all[2].page, 99u);
  }
  const std::filesystem::path out = dir.path() / "saved";
  ASSERT_TRUE(
      RoundTrip(RealEngine(), SaveAttachmentRequest{.id = id, .index = 2, .path = out.string()}));
  EXPECT_EQ(ReadFile(out), doc.files[1].data);
  PostClose(RealEngine(), id);
}

// A listing cut short by the document's closing or by its id opening another file never reads
// the earlier file's pages again.
TEST(AttachmentsTest, AListingGoesOnInTheFileOpenedUnderItsId) {
  testing::TempDir dir;
  const std::string first = dir.Write("first.pdf", LongAttachmentDoc());
  FixtureDoc plain;
  plain.pages.resize(100);
  const std::string second = dir.Write("second.pdf", plain);
  const DocumentId id = Open(first);
  // The first batch from page 0 must stop short of the hundred pages, which leaves a next_page to
  // resume from below.
  auto batch = RoundTrip(RealEngine(), AttachmentsRequest{.id = id, .first_page = 0});
  ASSERT_TRUE(batch) << batch.error();
  ASSERT_FALSE(batch->complete);

  // Reopening the same id with a 100-page file without attachments means every resumed batch,
  // stepping by kAttachmentPagesPerBatch, must list nothing.
  ASSERT_TRUE(RoundTrip(RealEngine(), OpenRequest{.path = second, .id = id}));
  for (uint64_t page = batch->next_page; page < 100; page += kAttachmentPagesPerBatch) {
    auto rest = RoundTrip(RealEngine(), AttachmentsRequest{.id = id, .first_page = page});
    ASSERT_TRUE(rest) << rest.error();
    EXPECT_TRUE(rest->attachments.empty()) << "page " << page << " listed the first file's";
  }
  PostClose(RealEngine(), id);
  // After closing, a listing resumed mid-document reports the id as not open instead of reading
  // any pages.
  EXPECT_EQ(RoundTrip(RealEngine(), AttachmentsRequest{.id = id, .first_page = 16}).error(),
            "document " + std::to_string(id) + " is not open");
}

TEST(AttachmentsTest, SavingRefusesTheOpenDocumentAndIndicesBeyondTheList) {
  testing::TempDir dir;
  const std::string path = dir.Write("report.pdf", AttachmentDoc());
  const DocumentId id = Open(path);
  // The bytes are kept to show that the refused save left the open document untouched.
  const std::string before = ReadFile(path);
  // Another spelling of the same file is refused too.
  const std::string spelling = (dir.path() / "." / "report.pdf").string();
  // The path adds a "." component, so the refusal must come from comparing the resolved file, not
  // the strings. The message quotes the path as given.
  EXPECT_EQ(RoundTrip(RealEngine(), SaveAttachmentRequest{.id = id, .index = 0, .path = spelling})
                .error(),
            "will not overwrite the open document: " + spelling);
  EXPECT_EQ(ReadFile(path), before);
  const std::string out = (dir.path() / "x.bin").string();
  // With only two attachments, index 2 is out of range, and no output file may be created.
  EXPECT_EQ(
      RoundTrip(RealEngine(), SaveAttachmentRequest{.id = id, .index = 2, .path = out}).error(),
      "attachment 2 is out of range");
  EXPECT_FALSE(std::filesystem::exists(out));

  // A document without attachments lists none.
  const DocumentId plain = Open(dir.Write("plain.pdf", {.pages = {FixturePage{}}}));
  EXPECT_TRUE(ListAll(plain).empty());
}

TEST(DocumentPropertiesTest, InformationVersionAndFlags) {
  testing::TempDir dir;
  // The title is written as a literal string so that markup-like text comes back unchanged. The
  // author is a hex string with a byte-order mark and is expected back as UTF-8 bytes.
  const std::string path = dir.Write(
      "props.pdf",
      {.pages = {FixturePage{.width = 595.28f, .height = 841.89f}, FixturePage{}},
       .title_literal = "(Annual <b>report</b>)",
       .info_entries = "/Author <FEFF00C5006E006E> /Subject (Sums) /Keywords (a, b) "
                       "/Creator (Writer) /Producer (Maker 2) "
                       "/CreationDate (D:20210314092653+01'00') /ModDate (D:20210315120000)",
       .catalog_entries = "/MarkInfo << /Marked true >>",
       .header_version = "1.4"});
  const DocumentId id = Open(path);
  auto props = RoundTrip(RealEngine(), PropertiesRequest{.id = id});
  ASSERT_TRUE(props) << props.error();
  EXPECT_EQ(props->title, "Annual <b>report</b>");
  EXPECT_EQ(props->author, "\xC3\x85nn");
  EXPECT_EQ(props->subject, "Sums");
  EXPECT_EQ(props->keywords, "a, b");
  EXPECT_EQ(props->creator, "Writer");
  EXPECT_EQ(props->producer, "Maker 2");
  EXPECT_EQ(props->created, "2021-03-14T09:26:53+01:00");
  EXPECT_EQ(props->modified, "2021-03-15T12:00:00");
  EXPECT_EQ(props->version, "1.4");
  EXPECT_EQ(props->page_count, 2u);
  ASSERT_TRUE(props->first_page);
  // The first page's width is reported in points as written, not rounded to a standard size.
  EXPECT_FLOAT_EQ(props->first_page->width, 595.28f);
  // file_size is the size of the file on disk.
  EXPECT_EQ(props->file_size, std::filesystem::file_size(path));
  EXPECT_FALSE(props->encrypted);
  EXPECT_TRUE(props->tagged);
  EXPECT_FALSE(props->linearized);

  // No information dictionary at all.
  const DocumentId bare = Open(dir.Write("bare.pdf", {.pages = {FixturePage{}}}));
  auto none = RoundTrip(RealEngine(), PropertiesRequest{.id = bare});
  ASSERT_TRUE(none) << none.error();
  for (const auto* text : {&none->title, &none->author, &none->subject, &none->keywords,
                           &none->creator, &none->producer, &none->created, &none->modified})
    EXPECT_EQ(*text, std::nullopt);
  // With no header_version, the fixture's header reports 1.7, and without /MarkInfo the document
  // is not tagged.
  EXPECT_EQ(none->version, "1.7");
  EXPECT_FALSE(none->tagged);
  PostClose(RealEngine(), bare);
  // Once closed, the id is refused with the same "is not open" message that the listings give.
  EXPECT_EQ(RoundTrip(RealEngine(), PropertiesRequest{.id = bare}).error(),
            "document " + std::to_string(bare) + " is not open");
}

}  // namespace
}  // namespace pellam
