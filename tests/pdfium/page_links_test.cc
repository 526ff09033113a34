#include "src/pdfium/page_links.h"

#include <gtest/gtest.h>

#include <variant>

#include "src/pdfium/channel.h"
#include "tests/support/real_engine.h"

namespace pellam {
namespace {

using testing::FixtureDoc;
using testing::FixtureLink;
using testing::FixturePage;
using testing::FixtureRect;
using testing::RealEngine;

// A compact picture of a target: "page N at F", "page N", "uri ADDRESS" or "other".
std::string Describe(const LinkTarget& target) {
  if (const auto* page = std::get_if<PageTarget>(&target)) {
    std::string out = "page " + std::to_string(page->page);
    if (page->at) {
      char at[16];
      std::snprintf(at, sizeof(at), " at %.3f", *page->at);
      out += at;
    }
    return out;
  }
  if (const auto* uri = std::get_if<UriTarget>(&target))
    return "uri " + uri->uri;
  return "other";
}

// Opens `doc` in the real engine; returns its id.
DocumentId Open(const testing::TempDir& dir, const FixtureDoc& doc) {
  const DocumentId id = testing::NextTestDocumentId();
  auto info = RoundTrip(RealEngine(), OpenRequest{.path = dir.Write("links.pdf", doc), .id = id});
  EXPECT_TRUE(info) << info.error();
  return id;
}

// One link a row, 20 pt tall, stacked down the page from its top.
FixtureRect Row(int i) {
  const float top = 780 - 24.0f * static_cast<float>(i);
  return {400, top - 20, 500, top};
}

TEST(PageLinksTest, EachKindOfLinkAndWhereItLeads) {
  const std::string kLinks[] = {
      "/Dest [{page 1} /XYZ 0 692 0]",                      // 100 pt below the top of 792
      "/A << /S /GoTo /D [{page 1} /FitH 396] >>",          // half-way down
      "/A << /S /GoTo /D [{page 2} /XYZ 100 500 null] >>",  // page turned a quarter: x decides
      "/Dest [{page 1} /Fit]",                              // no position
      "/Dest [{page 1} /XYZ null null null]",
      "/A << /S /URI /URI (https://example.org/a?b=1) >>",
      "/A << /S /URI /URI (javascript:alert\\(1\\)) >>",
      "/A << /S /Launch /F (/bin/sh) >>",
      "/A << /S /GoToR /F (other.pdf) /D [0 /Fit] >>",
      "/A << /S /JavaScript /JS (app.alert\\(1\\)) >>",
      "/Dest [9 /Fit]",  // beyond the document's pages: left out
      "",                // leads nowhere: left out
  };
  FixturePage first;
  for (size_t i = 0; i < std::size(kLinks); ++i)
    first.links.push_back({Row(static_cast<int>(i)), kLinks[i]});
  FixtureDoc doc{.pages = {first, FixturePage{}, FixturePage{.rotate = 90}}};
  testing::TempDir dir;
  const DocumentId id = Open(dir, doc);

  auto links = RoundTrip(RealEngine(), PageLinksRequest{.id = id, .page = 0});
  ASSERT_TRUE(links) << links.error();
  std::vector<std::string> targets;
  for (const PageLink& link : *links)
    targets.push_back(Describe(link.target));
  EXPECT_EQ(targets,
            (std::vector<std::string>{"page 1 at 0.126", "page 1 at 0.500", "page 2 at 0.163",
                                      "page 1", "page 1", "uri https://example.org/a?b=1",
                                      "uri javascript:alert(1)", "other", "other", "other"}));
  // Placed on the displayed page like every other rectangle.
  const HitRect& rect = (*links)[0].rect;
  EXPECT_FLOAT_EQ(rect.x, 400.0f / 612);
  EXPECT_FLOAT_EQ(rect.y, (792.0f - 780) / 792);
  EXPECT_FLOAT_EQ(rect.w, 100.0f / 612);
  EXPECT_FLOAT_EQ(rect.h, 20.0f / 792);
}

TEST(PageLinksTest, AddressesWrittenInTheTextAreLinksUnlessAnAnnotationCoversThem) {
  // Line k's baseline is 72 + 12 + 14 k pt below the top; the second line is covered by a link.
  FixturePage page{.lines = {"See https://pellam.example/docs today", "or www.covered.example",
                             "mail someone@pellam.example"},
                   .links = {{{60, 792 - 72 - 12 - 14 - 6, 400, 792 - 72 - 14 + 2},
                              "/A << /S /URI /URI (https://covered.example) >>"}}};
  testing::TempDir dir;
  const DocumentId id = Open(dir, {.pages = {page}});

  auto links = RoundTrip(RealEngine(), PageLinksRequest{.id = id, .page = 0});
  ASSERT_TRUE(links) << links.error();
  std::vector<std::string> targets;
  for (const PageLink& link : *links)
    targets.push_back(Describe(link.target));
  EXPECT_EQ(targets, (std::vector<std::string>{"uri https://covered.example",
                                               "uri https://pellam.example/docs",
                                               "uri mailto:someone@pellam.example"}));
  // The address's own words on the first line, right of "See ".
  const HitRect& web = (*links)[1].rect;
  EXPECT_GT(web.x, 80.0f / 612);
  EXPECT_NEAR(web.y + web.h, (72.0 + 12 + 3) / 792, 0.01);
}

TEST(PageLinksTest, FailsLikeThePageTextForPagesThatAreNotThere) {
  testing::TempDir dir;
  const DocumentId id = Open(dir, {.pages = {FixturePage{}}});
  auto none = RoundTrip(RealEngine(), PageLinksRequest{.id = id, .page = 0});
  ASSERT_TRUE(none) << none.error();
  EXPECT_TRUE(none->empty());
  EXPECT_EQ(RoundTrip(RealEngine(), PageLinksRequest{.id = id, .page = 1}).error(),
            "page 1 is out of range: no such page");
  PostClose(RealEngine(), id);
  EXPECT_EQ(RoundTrip(RealEngine(), PageLinksRequest{.id = id, .page = 0}).error(),
            "document " + std::to_string(id) + " is not open");
}

TEST(PageLabelsTest, LabelsOfEveryPageOrNoneForADocumentWithout) {
  testing::TempDir dir;
  // The last page's prefix holds a damaged character (an unpaired surrogate), which does not
  // take the whole label.
  FixtureDoc labelled{.pages = std::vector<FixturePage>(7),
                      .page_labels =
                          "<< /Nums [0 << /S /r >> 2 << /S /D >> "
                          "4 << /P (A-) /S /D /St 3 >> 5 << >> 6 << /P <FEFF0042D800> >>] >>"};
  const DocumentId id = Open(dir, labelled);
  auto labels = RoundTrip(RealEngine(), PageLabelsRequest{.id = id});
  ASSERT_TRUE(labels) << labels.error();
  ASSERT_TRUE(labels->has_value());
  EXPECT_EQ(**labels, (std::vector<std::optional<std::string>>{"i", "ii", "1", "2", "A-3", "",
                                                               "B\xEF\xBF\xBD"}));

  const DocumentId plain = Open(dir, {.pages = std::vector<FixturePage>(2)});
  auto none = RoundTrip(RealEngine(), PageLabelsRequest{.id = plain});
  ASSERT_TRUE(none) << none.error();
  EXPECT_FALSE(none->has_value());
}

TEST(OutlineTargetTest, ANodeByItsPathLeadsWhereItsDestinationDoes) {
  FixtureDoc doc{
      .pages = std::vector<FixturePage>(3),
      .outline = {{.title = "A", .page = 0},
                  {.title = "B", .children = {{.title = "B1", .page = 2}, {.title = "B2"}}}}};
  testing::TempDir dir;
  const DocumentId id = Open(dir, doc);
  auto target = [&](std::vector<uint64_t> path) {
    auto answer = RoundTrip(RealEngine(), OutlineTargetRequest{.id = id, .path = std::move(path)});
    EXPECT_TRUE(answer) << answer.error();
    return answer && *answer ? Describe(**answer) : std::string("none");
  };
  EXPECT_EQ(target({0}), "page 0");
  EXPECT_EQ(target({1, 0}), "page 2");
  EXPECT_EQ(target({1}), "none");     // no destination
  EXPECT_EQ(target({1, 1}), "none");  // none either
  EXPECT_EQ(target({1, 2}), "none");  // no such node
  EXPECT_EQ(target({2}), "none");
  EXPECT_EQ(target({0, 0}), "none");
}

}  // namespace
}  // namespace pellam
