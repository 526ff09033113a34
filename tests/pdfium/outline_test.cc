#include <gtest/gtest.h>

#include <functional>

#include "src/pdfium/channel.h"
#include "tests/support/real_engine.h"

namespace pellam {
namespace {

using testing::FixtureBookmark;
using testing::FixtureDoc;
using testing::FixturePage;
using testing::RawBookmark;
using testing::RealEngine;

// A compact picture of an outline: title, then "@page" or "@-", then children in brackets.
std::string Describe(const std::vector<OutlineNode>& nodes) {
  std::string out;
  for (const OutlineNode& node : nodes) {
    if (!out.empty())
      out += ' ';
    out.append(node.title).append("@");
    out.append(node.page ? std::to_string(*node.page) : std::string("-"));
    if (!node.children.empty())
      out.append("[").append(Describe(node.children)).append("]");
  }
  return out;
}

Result<std::vector<OutlineNode>> OutlineOf(const FixtureDoc& doc) {
  testing::TempDir dir;
  DocumentId id = testing::NextTestDocumentId();
  auto info = RoundTrip(RealEngine(), OpenRequest{.path = dir.Write("o.pdf", doc), .id = id});
  if (!info)
    return Fail(info.error());
  auto outline = RoundTrip(RealEngine(), OutlineRequest{.id = id});
  PostClose(RealEngine(), id);
  return outline;
}

std::vector<FixturePage> Pages(int n) {
  return std::vector<FixturePage>(n);
}

TEST(OutlineTest, TreeWithTitlesPagesAndChildren) {
  FixtureDoc doc{.pages = Pages(3),
                 .outline = {
                     {.title = "Intro", .page = 0},
                     {.title = "Body",
                      .page = 1,
                      .children = {{.title = "Part A", .page = 2}, {.title = "Part B"}}},
                     {.page = 2},
                     {.title = "No target", .children = {{.title = "Kept", .page = 0}}},
                     {.title = "Caf\xC3\xA9 \xE2\x98\x95", .page = 2},
                 }};
  auto outline = OutlineOf(doc);
  ASSERT_TRUE(outline) << outline.error();
  EXPECT_EQ(Describe(*outline),
            "Intro@0 Body@1[Part A@2 Part B@-] @2 No target@-[Kept@0] "
            "Caf\xC3\xA9 \xE2\x98\x95@2");
}

TEST(OutlineTest, NoOutlineIsEmpty) {
  auto outline = OutlineOf({.pages = Pages(1)});
  ASSERT_TRUE(outline);
  EXPECT_TRUE(outline->empty());
}

TEST(OutlineTest, DamagedOutlinesEndWithoutRepeating) {
  const struct {
    const char* name;
    std::vector<RawBookmark> items;
    const char* expected;
  } kCases[] = {
      {"sibling list looping back to its first item",
       {{"a", 0, -1, 1}, {"b", 1, -1, 2}, {"c", 2, -1, 0}},
       "a@0 b@1 c@2"},
      {"sibling list looping back to a later item",
       {{"a", 0, -1, 1}, {"b", -1, 3, 2}, {"c", -1, -1, 1}, {"b1", 0, -1, 4}, {"b2", 0, -1, 3}},
       "a@0 b@-[b1@0 b2@0] c@-"},
      {"child pointing back to its parent", {{"a", 0, 1, -1}, {"a1", 1, -1, 0}}, "a@0[a1@1]"},
      {"child being its own parent", {{"a", 0, 0, 1}, {"b", 1, -1, -1}}, "a@0 b@1"},
  };
  for (const auto& c : kCases) {
    auto outline = OutlineOf({.pages = Pages(3), .raw_outline = c.items});
    ASSERT_TRUE(outline) << c.name;
    EXPECT_EQ(Describe(*outline), c.expected) << c.name;
  }
}

TEST(OutlineTest, ClosedDocumentIsNotOpen) {
  auto outline = RoundTrip(RealEngine(), OutlineRequest{.id = 999999});
  EXPECT_EQ(outline.error(), "document 999999 is not open");
}

}  // namespace
}  // namespace pellam
