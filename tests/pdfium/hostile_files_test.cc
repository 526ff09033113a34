// Damaged and hostile files: each is answered promptly, a damaged page fails alone, and no good
// page is hidden behind a bad one.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <future>
#include <memory>

#include "src/pdfium/annotations/page_annotations.h"
#include "src/pdfium/channel.h"
#include "src/pdfium/forms/form_fields.h"
#include "src/pdfium/utf16.h"
#include "tests/support/real_engine.h"

namespace pellam {
namespace {

using testing::FixtureDoc;
using testing::FixturePage;
using testing::RealEngine;
using testing::TempDir;

// Far longer than any of these files needs; only a hang runs into it.
constexpr auto kPatience = std::chrono::seconds(10);
// The same for the files of a million objects or megabytes of text, which take seconds under the
// sanitizers on a loaded machine; the faults they guard against take minutes.
constexpr auto kLargeFilePatience = std::chrono::seconds(60);

// The worker's answer to `request`, or an error once `patience` has passed without one.
template <typename Req>
Result<ReplyValue<Req>> Answer(Req request, std::chrono::seconds patience = kPatience) {
  auto promise = std::make_shared<std::promise<Result<ReplyValue<Req>>>>();
  auto answer = promise->get_future();
  SendRequest(RealEngine(), std::move(request),
              [promise](Result<ReplyValue<Req>> result) { promise->set_value(std::move(result)); });
  if (answer.wait_for(patience) != std::future_status::ready)
    return Fail("no answer within " + std::to_string(patience.count()) + " s");
  return answer.get();
}

// An open document, closed when the object goes away.
class Opened {
 public:
  explicit Opened(const std::string& path) : id_(testing::NextTestDocumentId()) {
    info_ = Answer(OpenRequest{.path = path, .id = id_});
  }
  ~Opened() { PostClose(RealEngine(), id_); }

  DocumentId id() const { return id_; }
  const Result<DocumentInfo>& info() const { return info_; }

 private:
  DocumentId id_;
  Result<DocumentInfo> info_;
};

using Size = std::pair<float, float>;

std::vector<Size> SizesOf(const DocumentInfo& info) {
  std::vector<Size> sizes;
  for (const PageSize& page : info.pages)
    sizes.emplace_back(page.width, page.height);
  return sizes;
}

// Outside the 612 x 792 media box: the visible area of the page is empty.
constexpr testing::FixtureRect kCropOutside{1000, 1000, 2000, 2000};

TEST(HostileFilesTest, EveryCountedPageIsListedWithASize) {
  const FixturePage small{.width = 300, .height = 400};
  const FixturePage missing{.missing = true};
  const FixturePage zero_size{.crop_box = kCropOutside};
  const struct {
    const char* name;
    FixtureDoc doc;
    std::vector<Size> sizes;
  } kCases[] = {
      {"middle page missing: it takes the size of the page before it",
       {.pages = {{}, missing, small}},
       {{612, 792}, {612, 792}, {300, 400}}},
      {"first page missing: Letter", {.pages = {missing, small}}, {{612, 792}, {300, 400}}},
      {"a page of zero size",
       {.pages = {small, zero_size, {}}},
       {{300, 400}, {300, 400}, {612, 792}}},
      {"a page count two beyond the pages",
       {.pages = {small}, .claimed_page_count = 3},
       {{300, 400}, {300, 400}, {300, 400}}},
      {"a page count far beyond the pages ends at the last measurable page",
       {.pages = {{}, missing, small}, .claimed_page_count = 1'000'000},
       {{612, 792}, {612, 792}, {300, 400}}},
  };
  TempDir dir;
  for (const auto& c : kCases) {
    Opened doc(dir.Write("pages.pdf", c.doc));
    ASSERT_TRUE(doc.info()) << c.name << ": " << doc.info().error();
    EXPECT_EQ(SizesOf(*doc.info()), c.sizes) << c.name;
  }
}

TEST(HostileFilesTest, ADamagedPageFailsAloneWithItsOwnMessage) {
  TempDir dir;
  Opened doc(dir.Write("damaged.pdf", {.pages = {
                                           {.lines = {"alpha fox"}},
                                           {.missing = true},
                                           {.lines = {"fox beta"}},
                                           {.lines = {"hidden fox"}, .crop_box = kCropOutside},
                                       }}));
  ASSERT_TRUE(doc.info()) << doc.info().error();
  const std::string kEngineFailure = "the engine failed (unknown error)";

  EXPECT_EQ(Answer(RenderRequest{.id = doc.id(), .page = 1, .width = 200}).error(),
            "failed to render page 1: " + kEngineFailure);
  EXPECT_EQ(Answer(RenderRequest{.id = doc.id(), .page = 3, .width = 200}).error(),
            "failed to render page 3: " + kEngineFailure);
  EXPECT_TRUE(Answer(RenderRequest{.id = doc.id(), .page = 2, .width = 200}));
  EXPECT_EQ(Answer(RenderRequest{.id = doc.id(), .page = 4, .width = 200}).error(),
            "page 4 is out of range: no such page");

  EXPECT_EQ(Answer(PageTextRequest{.id = doc.id(), .page = 1}).error(),
            "failed to load page 1: " + kEngineFailure);
  EXPECT_EQ(Answer(PageTextRequest{.id = doc.id(), .page = 2}).value(), "fox beta");
  EXPECT_EQ(Answer(PageTextRequest{.id = doc.id(), .page = 4}).error(),
            "page 4 is out of range: no such page");

  // The search goes on past the page that cannot be loaded; the page without a size has no hits.
  auto hits = Answer(SearchRequest{.id = doc.id(), .query = "fox", .first = 0, .count = 10});
  ASSERT_TRUE(hits) << hits.error();
  std::vector<uint64_t> pages;
  for (const SearchHit& hit : *hits)
    pages.push_back(hit.page);
  EXPECT_EQ(pages, (std::vector<uint64_t>{0, 2}));
}

TEST(HostileFilesTest, OnlyRegularFilesAreOpened) {
  TempDir dir;
  const std::string fifo = (dir.path() / "pipe.pdf").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, dir.path().string(), std::string("/dev/null")}) {
    Opened doc(path);
    ASSERT_FALSE(doc.info()) << path;
    EXPECT_EQ(doc.info().error(), "could not open " + path + ": not a regular file");
  }
  // The worker is free for the next request.
  Opened good(dir.Write("good.pdf", {.pages = {{}}}));
  EXPECT_TRUE(good.info());
}

// The system reads a name only up to a NUL: such a path would open the file named before it.
TEST(HostileFilesTest, APathWithANulInsideNamesNoFile) {
  TempDir dir;
  const std::string good = dir.Write("good.pdf", {.pages = {{}}});
  const std::string path = good + std::string("\0.txt", 5);
  Opened doc(path);
  ASSERT_FALSE(doc.info());
  // Refused as a file that is not there.
  const std::string missing = good + ".missing";
  const std::string prefix = "could not open " + missing;
  const std::string not_found = Opened(missing).info().error().substr(prefix.size());
  EXPECT_EQ(doc.info().error(), "could not open " + path + not_found);
}

// A file of the given objects, numbered from 1 in order; object 1 is the catalog.
std::string RawPdf(const std::vector<std::string>& objects) {
  std::string pdf = "%PDF-1.7\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    std::string entry = std::to_string(offset);
    pdf += std::string(10 - entry.size(), '0') + entry + " 00000 n \n";
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// Finding the note a reply answers walks the page's list of annotations: here a reply listed
// 10,000 times, a link a million times, then the note, which would cost every reply the whole walk.
TEST(HostileFilesTest, RepliesOnAPageOfAMillionAnnotationsAreListedPromptly) {
  std::string annots = "[";
  for (int i = 0; i < 10'000; ++i)
    annots += "5 0 R ";
  for (int i = 0; i < 1'000'000; ++i)
    annots += "6 0 R ";
  annots += "7 0 R]";
  TempDir dir;
  Opened doc(dir.WriteBytes(
      "replies.pdf",
      RawPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots 4 0 R >>", annots,
              "<< /Type /Annot /Subtype /Text /Rect [1 1 9 9] /Contents (Re) /IRT 7 0 R >>",
              "<< /Type /Annot /Subtype /Link /Rect [1 1 9 9] >>",
              "<< /Type /Annot /Subtype /Text /Rect [1 1 9 9] /Contents (Note) >>"})));
  ASSERT_TRUE(doc.info()) << doc.info().error();
  auto annotations = Answer(PageAnnotationsRequest{.id = doc.id(), .page = 0}, kLargeFilePatience);
  ASSERT_TRUE(annotations) << annotations.error();
  // The note lies beyond the most a page lists, so each reply stands on its own.
  ASSERT_EQ(annotations->size(), kMaxPageAnnotations);
  EXPECT_EQ(annotations->front().contents, "Re");
  EXPECT_TRUE(annotations->back().replies.empty());
}

// One long comment listed a thousand times: the listing stops at its bound of text, the last text
// cut between characters.
TEST(HostileFilesTest, AnnotationTextsStopAtTheirBound) {
  const std::string comment(10'000, '\xE9');  // "é" in the document's encoding, 2 bytes in UTF-8
  std::string annots = "[";
  for (int i = 0; i < 1'000; ++i)
    annots += "4 0 R ";
  annots += "]";
  TempDir dir;
  Opened doc(dir.WriteBytes(
      "long-comments.pdf",
      RawPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots " + annots + " >>",
              "<< /Type /Annot /Subtype /Text /Rect [1 1 9 9] /Contents (" + comment + ") >>"})));
  ASSERT_TRUE(doc.info()) << doc.info().error();
  auto annotations = Answer(PageAnnotationsRequest{.id = doc.id(), .page = 0}, kLargeFilePatience);
  ASSERT_TRUE(annotations) << annotations.error();
  size_t text = 0;
  for (const Annotation& annotation : *annotations)
    text += annotation.contents.value_or("").size();
  EXPECT_LE(text, kMaxPageAnnotationText);
  EXPECT_GT(text, kMaxPageAnnotationText - 2);
  EXPECT_LT(annotations->size(), 1'000u);
  EXPECT_EQ(annotations->front().contents->size(), 20'000u);
  EXPECT_TRUE(IsValidUtf8(*annotations->back().contents));
}

// One widget with a long value listed a thousand times: the form's listing stops at its bound of
// text, every value listed whole.
TEST(HostileFilesTest, FormFieldTextsStopAtTheirBound) {
  const std::string value(20'000, 'v');
  std::string annots = "[";
  for (int i = 0; i < 1'000; ++i)
    annots += "4 0 R ";
  annots += "]";
  TempDir dir;
  Opened doc(dir.WriteBytes(
      "long-values.pdf",
      RawPdf({"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
              "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots " + annots + " >>",
              "<< /Type /Annot /Subtype /Widget /P 3 0 R /Rect [1 1 9 9] /FT /Tx /T (f) /V (" +
                  value + ") >>"})));
  ASSERT_TRUE(doc.info()) << doc.info().error();
  auto fields = Answer(FormFieldsRequest{.id = doc.id()}, kLargeFilePatience);
  ASSERT_TRUE(fields) << fields.error();
  size_t text = 0;
  for (const FormField& field : *fields) {
    EXPECT_EQ(field.value, value);
    text += field.name.size() + field.value.size();
  }
  EXPECT_GE(text, kMaxFormText);
  EXPECT_LT(text, kMaxFormText + value.size() + 1);
}

}  // namespace
}  // namespace pellam
