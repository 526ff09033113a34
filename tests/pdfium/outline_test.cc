/*
 * Tests the outline tree that the real engine returns for a document. OutlineOf writes a fixture
 * document to a temporary folder and opens it under a fresh id. It asks for the outline, closes
 * the document, and returns either the outline or the open error. Describe flattens a tree into
 * one line for comparison, and NodesAndDepth counts nodes and levels with an explicit stack, so
 * trees tens of thousands deep cannot exhaust the call stack. The cases cover titles and pages, a
 * missing outline, damaged links such as loops, self-parents and shared children, and the
 * kMaxOutlineDepth and kMaxOutlineNodes limits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "src/pdfium/channel.h"
#include "src/pdfium/page_requests.h"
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
  // Recurses once per level. For example, Body on page 1 with children Part A on page 2 and Part B
  // without a page gives "Body@1[Part A@2 Part B@-]".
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
  // An open failure is returned as it is. The outline is read before the close is posted, because
  // after it the engine reports the id as not open.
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
  // An untitled item gives an empty title before "@2", and items without a target give "@-" yet
  // keep their children. UTF-8 titles pass through, and in the last title only the damaged
  // character is replaced, by the bytes EF BF BD, leaving A and B.
  FixtureDoc doc{.pages = Pages(3),
                 .outline = {
                     {.title = "Intro", .page = 0},
                     {.title = "Body",
                      .page = 1,
                      .children = {{.title = "Part A", .page = 2}, {.title = "Part B"}}},
                     {.page = 2},
                     {.title = "No target", .children = {{.title = "Kept", .page = 0}}},
                     {.title = "Caf\xC3\xA9 \xE2\x98\x95", .page = 2},
                     // A damaged character (an unpaired surrogate) does not take the whole title.
                     {.title_literal = "<FEFF0041D8000042>", .page = 1},
                 }};
  auto outline = OutlineOf(doc);
  ASSERT_TRUE(outline) << outline.error();
  EXPECT_EQ(Describe(*outline),
            "Intro@0 Body@1[Part A@2 Part B@-] @2 No target@-[Kept@0] "
            "Caf\xC3\xA9 \xE2\x98\x95@2 A\xEF\xBF\xBD"
            "B@1");
}

TEST(OutlineTest, NoOutlineIsEmpty) {
  auto outline = OutlineOf({.pages = Pages(1)});
  ASSERT_TRUE(outline);
  EXPECT_TRUE(outline->empty());
}

// Each RawBookmark is title, page (-1 for none), first child index and next sibling index (-1 for
// none). The walk stops at an item it has already visited: c's next leads back to a or b and ends
// the list, b2's next back to b1 ends b's children, a1's child a is dropped, and an item that is
// its own first child gets no children.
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

// Nodes in all and levels, counted without recursion.
std::pair<size_t, size_t> NodesAndDepth(const std::vector<OutlineNode>& outline) {
  size_t nodes = 0, depth = 0;
  // Each entry pairs a sibling list with its level, counting the top level as 1.
  std::vector<std::pair<const std::vector<OutlineNode>*, size_t>> pending = {{&outline, 1}};
  while (!pending.empty()) {
    auto [level, at] = pending.back();
    pending.pop_back();
    for (const OutlineNode& node : *level) {
      ++nodes;
      depth = std::max(depth, at);
      pending.push_back({&node.children, at + 1});
    }
  }
  return {nodes, depth};
}

// X_i sits at index 2i and Y_i at 2i + 1, and X_i's next sibling is Y_i. X_{i+1}'s subtree appears
// once, under X_i. Y_i lists it too but gets no children because it was already visited, giving 60
// nodes over 30 levels.
TEST(OutlineTest, ItemsListedByManyParentsAreWalkedOnce) {
  // X_i and Y_i are siblings, and both list X_{i+1} as their first child: expanded under every
  // parent, 30 levels would make 2^30 nodes.
  constexpr int kLevels = 30;
  std::vector<RawBookmark> items;
  for (int i = 0; i < kLevels; ++i) {
    // The last level lists no child.
    const int next_x = i + 1 < kLevels ? 2 * (i + 1) : -1;
    items.push_back({"X" + std::to_string(i), 0, next_x, 2 * i + 1});
    items.push_back({"Y" + std::to_string(i), 0, next_x, -1});
  }
  auto outline = OutlineOf({.pages = Pages(1), .raw_outline = items});
  ASSERT_TRUE(outline) << outline.error();
  EXPECT_EQ(NodesAndDepth(*outline), std::make_pair(size_t{2 * kLevels}, size_t{kLevels}));
  EXPECT_TRUE(Describe(*outline).starts_with("X0@0[X1@0[X2@0[")) << Describe(*outline);
  EXPECT_TRUE(Describe(*outline).ends_with("] Y2@0] Y1@0] Y0@0")) << Describe(*outline);
}

TEST(OutlineTest, DeepAndLargeOutlinesAreCut) {
  // Each item is the first child of the one before, giving a 70,000-level chain. It is cut at
  // kMaxOutlineDepth levels with one node on each, so the node count equals the depth.
  std::vector<RawBookmark> nested(70'000);
  for (size_t i = 0; i + 1 < nested.size(); ++i)
    nested[i].first = static_cast<int>(i + 1);
  auto deep = OutlineOf({.pages = Pages(1), .raw_outline = nested});
  ASSERT_TRUE(deep) << deep.error();
  EXPECT_EQ(NodesAndDepth(*deep), std::make_pair(kMaxOutlineDepth, kMaxOutlineDepth));

  // The siblings are titled by their index, and the cut keeps the first kMaxOutlineNodes in order,
  // so the last kept title is kMaxOutlineNodes - 1.
  std::vector<RawBookmark> flat(kMaxOutlineNodes + 10);
  for (size_t i = 0; i < flat.size(); ++i) {
    flat[i].title = std::to_string(i);
    flat[i].next = i + 1 < flat.size() ? static_cast<int>(i + 1) : -1;
  }
  auto wide = OutlineOf({.pages = Pages(1), .raw_outline = flat});
  ASSERT_TRUE(wide) << wide.error();
  ASSERT_EQ(wide->size(), kMaxOutlineNodes);
  EXPECT_EQ(wide->back().title, std::to_string(kMaxOutlineNodes - 1));
}

TEST(OutlineTest, ClosedDocumentIsNotOpen) {
  // An id that was never opened gives an error naming it.
  auto outline = RoundTrip(RealEngine(), OutlineRequest{.id = 999999});
  EXPECT_EQ(outline.error(), "document 999999 is not open");
}

}  // namespace
}  // namespace pellam
