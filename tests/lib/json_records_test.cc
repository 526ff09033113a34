/*
 * Checks the exact JSON text the record writers produce, comparing whole strings so that key
 * order, number form and escaping are all pinned down. Floats come out as the shortest decimal
 * that reads back as the same 32-bit float, with ".0" on whole numbers and null for NaN and the
 * infinities, and every writer's numbers are shown in that form. Document, page-run, outline,
 * search-hit and text-layout records are each checked filled and empty, and StringToJson is
 * checked on control characters and on bytes that are not UTF-8.
 */
#include "src/lib/json_records.h"

#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace pellam {
namespace {

TEST(JsonRecordsTest, FloatsAreShortestRoundTripDecimals) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // Each case pairs a float with its exact expected text; the loop also parses that text back, so
  // a form that matches the string but names a different float would still fail.
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {612, "612.0"},
      {595.28f, "595.28"},
      {0, "0.0"},
      {-0.0f, "-0.0"},
      {-3, "-3.0"},
      {0.1f, "0.1"},
      {1e20f, "1e+20"},
      {1e-7f, "1e-07"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::quiet_NaN(), "null"},
      {kInf, "null"},
      {-kInf, "null"},
  };
  for (const auto& c : cases) {
    std::string text = FloatToJson(c.value);
    EXPECT_EQ(text, c.text);
    // Every form is a JSON number that reads back as the same 32-bit float.
    nlohmann::json parsed = nlohmann::json::parse(text);
    // NaN and the infinities become null, which has no float to compare against, so only number
    // forms are read back.
    if (!parsed.is_null()) {
      EXPECT_TRUE(parsed.is_number_float()) << text;
      // The parser yields a double; narrowing it to float and comparing with the input shows that,
      // for example, "595.28" names exactly 595.28f and not a neighbouring float.
      EXPECT_EQ(static_cast<float>(parsed.get<double>()), c.value) << text;
    }
  }
}

TEST(JsonRecordsTest, DocumentInfoKeepsKeyOrderAndEscapesText) {
  // The path holds backslashes and quotes and the title a tab and a non-ASCII letter, so the
  // expected text shows which are escaped (backslash, quote, tab) and which pass through as raw
  // UTF-8 (é).
  DocumentInfo info{.id = 7,
                    .path = "C:\\docs\\\"q\".pdf",
                    .title = "Tab\there \u00e9",
                    .pages = {{612, 792}, {std::numeric_limits<float>::quiet_NaN(), 0.5f}}};
  // page_count comes before pages and equals the number of page entries; a NaN width becomes null
  // while the same page's height is still written.
  EXPECT_EQ(ToJson(info),
            R"({"id":7,"path":"C:\\docs\\\"q\".pdf","title":"Tab\there é","page_count":2,)"
            R"("pages":[{"width":612.0,"height":792.0},{"width":null,"height":0.5}]})");
  // With no title and no pages the same keys keep the same order: title becomes null and pages an
  // empty array.
  info.title.reset();
  info.pages.clear();
  EXPECT_EQ(ToJson(info),
            R"({"id":7,"path":"C:\\docs\\\"q\".pdf","title":null,"page_count":0,"pages":[]})");
}

TEST(JsonRecordsTest, PageRunsGroupConsecutivePagesOfOneSize) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  // Each run is written as [width, height, count]. Traced: two 612×792 pages give a run of 2,
  // 792×612 breaks it, and the next 612×792 starts a run of 1 rather than rejoining the first. The
  // two NaN widths form one run of 2, although NaN never equals NaN as a float.
  DocumentInfo info{.id = 7,
                    .path = "/a.pdf",
                    .title = std::nullopt,
                    .pages = {{612, 792},
                              {612, 792},
                              {792, 612},
                              {612, 792},
                              {0.0f, 1},
                              {-0.0f, 1},
                              {kNaN, 1},
                              {kNaN, 1}}};
  // A size seen before starts a run of its own; 0.0 and -0.0 are written apart, so never merge.
  EXPECT_EQ(ToJsonWithPageRuns(info),
            R"({"id":7,"path":"/a.pdf","title":null,"page_count":8,"page_runs":[)"
            R"([612.0,792.0,2],[792.0,612.0,1],[612.0,792.0,1],[0.0,1.0,1],[-0.0,1.0,1],)"
            R"([null,1.0,2]]})");
  // A document without pages keeps page_runs as an empty array.
  info.pages.clear();
  EXPECT_EQ(ToJsonWithPageRuns(info),
            R"({"id":7,"path":"/a.pdf","title":null,"page_count":0,"page_runs":[]})");
}

TEST(JsonRecordsTest, OutlineNestsChildren) {
  // The second node has an empty title and no page, so the expected text shows "" and null in
  // place of a dropped key, and its children nest under the same three keys.
  std::vector<OutlineNode> outline = {
      {.title = "A", .page = 0, .children = {}},
      {.title = "",
       .page = std::nullopt,
       .children = {{.title = "B1", .page = 4, .children = {}},
                    {.title = "B2", .page = 5, .children = {}}}},
  };
  EXPECT_EQ(ToJson(outline),
            R"([{"title":"A","page":0,"children":[]},{"title":"","page":null,"children":[)"
            R"({"title":"B1","page":4,"children":[]},{"title":"B2","page":5,"children":[]}]}])");
  // An empty outline is written as an empty array, not null.
  EXPECT_EQ(ToJson(std::vector<OutlineNode>{}), "[]");
}

TEST(JsonRecordsTest, SearchHitsListTheirRects) {
  // Both hits are on page 4 and stay separate entries; the second has a negative height, which is
  // written as given.
  std::vector<SearchHit> hits = {
      {.page = 4, .rects = {{0, 0, 0.5f, 0.5f}}},
      {.page = 4, .rects = {{0.25f, 0.1f, 1.5f, -0.01f}, {1, 2, 3, 4}}},
  };
  EXPECT_EQ(ToJson(hits), R"([{"page":4,"rects":[{"x":0.0,"y":0.0,"w":0.5,"h":0.5}]},)"
                          R"({"page":4,"rects":[{"x":0.25,"y":0.1,"w":1.5,"h":-0.01},)"
                          R"({"x":1.0,"y":2.0,"w":3.0,"h":4.0}]}])");
  EXPECT_EQ(ToJson(std::vector<SearchHit>{}), "[]");
}

TEST(JsonRecordsTest, TextLayoutListsItsRuns) {
  // Fields left out of a run's initializer take their defaults, which the expected text shows as
  // 0.0 for numbers, angle 0, "before" as "\n" and hyphen false; kDirect is written as "" and
  // kSpace as " ".
  TextLayout layout{
      .runs = {
          {.text = "a \"b-", .x = 0.1f, .w = 1, .h = 0.05f, .hyphen = true},
          {.text = "é", .x = -0.01f, .y = 2, .h = 1, .angle = 270, .before = RunBreak::kDirect},
          {.text = "c", .before = RunBreak::kSpace}}};
  EXPECT_EQ(
      ToJson(layout),
      R"({"runs":[{"text":"a \"b-","x":0.1,"y":0.0,"w":1.0,"h":0.05,"angle":0,)"
      R"("before":"\n","hyphen":true},)"
      R"({"text":"é","x":-0.01,"y":2.0,"w":0.0,"h":1.0,"angle":270,"before":"","hyphen":false},)"
      R"({"text":"c","x":0.0,"y":0.0,"w":0.0,"h":0.0,"angle":0,"before":" ","hyphen":false}]})");
  EXPECT_EQ(ToJson(TextLayout{}), R"({"runs":[]})");
}

TEST(JsonRecordsTest, StringsAreAlwaysValidJson) {
  EXPECT_EQ(StringToJson("a\"b\\c\n\x01"), R"("a\"b\\c\n\u0001")");
  // Bytes that are not UTF-8 cannot come from the engine's UTF-16 text, but must not throw.
  EXPECT_EQ(StringToJson("x\xff"), "\"x\xef\xbf\xbd\"");
}

}  // namespace
}  // namespace pellam
