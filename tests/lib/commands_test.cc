/*
 * Tests RunCommand, which checks a named command's JSON arguments, sends a matching request to the
 * engine worker through EngineState's sender, and later passes the answer to a callback as JSON
 * text or as an error. A FakeEngine serves those requests with canned records, so answers can be
 * compared as exact JSON strings, and RunAndWait turns the callback into a blocking call. The
 * tests also cover state kept outside the worker: the document id counter, the large and small
 * tile caches that close and form edits purge, the wanted-pages report, and the launch path and
 * files that are handed out once. Bad arguments are refused before any request is sent or any id
 * is used.
 */
#include "src/lib/commands.h"

#include <chrono>
#include <future>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "tests/lib/fake_engine.h"

namespace pellam {
namespace {

using nlohmann::json;
using testing::FakeEngine;

// A command's answer as one readable string: its JSON text, or "error: " and the error text.
std::string Show(const CommandResult& result) {
  // A successful CommandResult dereferences to the JSON text itself, so both outcomes come out as
  // plain strings.
  return result ? *result : "error: " + result.error();
}

// Builds the expected text of a failure in the same shape Show produces.
std::string Error(const std::string& text) {
  return "error: " + text;
}

// Runs a command and waits for its single answer.
std::string RunAndWait(const EngineState& state,
                       LaunchPath& launch_path,
                       std::string_view name,
                       const json& args) {
  // The promise sits behind a shared_ptr copied into the callback, so it stays alive however late,
  // or from whatever thread, the callback is run.
  auto promise = std::make_shared<std::promise<CommandResult>>();
  std::future<CommandResult> answer = promise->get_future();
  RunCommand(state, launch_path, name, args,
             [promise](CommandResult result) { promise->set_value(std::move(result)); });
  // A bounded wait turns a command that never answers into a failing comparison instead of a hung
  // test.
  if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
    return "no answer";
  return Show(answer.get());
}

class CommandsTest : public ::testing::Test {
 protected:
  // Commands that take no arguments are sent an empty object.
  std::string Call(std::string_view name, const json& args = json::object()) {
    return RunAndWait(state_, launch_path_, name, args);
  }

  // Returns the id of a newly opened document.
  uint64_t Open(const std::string& path) {
    // Parsing without exceptions means an "error: ..." answer yields a value that is not an
    // object, so the test fails with the path shown and Open returns 0 instead of throwing.
    json info = json::parse(Call("open_document", {{"path", path}}), nullptr,
                            /*allow_exceptions=*/false);
    EXPECT_TRUE(info.is_object()) << path;
    return info.is_object() ? info.at("id").get<uint64_t>() : 0;
  }

  // Declared before state_, because members are built in declaration order and state_ is built
  // from the engine's sender.
  FakeEngine engine_;
  EngineState state_{engine_.sender()};
  // The path RunCommand hands out once through take_launch_path.
  LaunchPath launch_path_{"/home/ann/Report.PDF"};
};

// The first open gets id 1. The quotes in the path come back escaped, and each page size is listed
// as a width and height object.
TEST_F(CommandsTest, OpenDocumentAnswersTheDocumentInfo) {
  EXPECT_EQ(Call("open_document", {{"path", "/docs/a \"b\".pdf"}}),
            R"({"id":1,"path":"/docs/a \"b\".pdf","title":"Title","page_count":2,)"
            R"("pages":[{"width":612.0,"height":792.0},{"width":595.28,"height":841.89}]})");
}

// With page_runs, consecutive pages of equal size are folded into [width, height, count]. Here the
// two pages differ, so each run has a count of 1. The second open gets id 2 and the default pages
// form.
TEST_F(CommandsTest, OpenDocumentWithPageRunsAnswersRunsInPlaceOfPages) {
  EXPECT_EQ(Call("open_document", {{"path", "/docs/a.pdf"}, {"page_runs", true}}),
            R"({"id":1,"path":"/docs/a.pdf","title":"Title","page_count":2,)"
            R"("page_runs":[[612.0,792.0,1],[595.28,841.89,1]]})");
  EXPECT_EQ(Call("open_document", {{"path", "/docs/a.pdf"}, {"page_runs", false}}),
            R"({"id":2,"path":"/docs/a.pdf","title":"Title","page_count":2,)"
            R"("pages":[{"width":612.0,"height":792.0},{"width":595.28,"height":841.89}]})");
}

// The failed open uses up id 2, so the next open gets 3, and the engine's message is passed on
// unchanged.
TEST_F(CommandsTest, EveryOpenUsesUpAnIdEvenWhenItFails) {
  EXPECT_EQ(Open("/docs/a.pdf"), 1u);
  EXPECT_EQ(
      Call("open_document", {{"path", "/docs/broken.pdf"}}),
      Error("could not open /docs/broken.pdf: the file is not a PDF or is damaged (format error)"));
  EXPECT_EQ(Open("/docs/a.pdf"), 3u);
  // Both opens of the same file stay usable.
  EXPECT_EQ(Call("page_text", {{"id", 1}, {"page", 0}}), R"("line 1\nsays \"hi\"")");
  EXPECT_EQ(Call("page_text", {{"id", 3}, {"page", 0}}), R"("line 1\nsays \"hi\"")");
}

// Close answers null without waiting for the worker. Because it is queued ahead of later requests,
// the outline request already sees the document closed.
TEST_F(CommandsTest, CloseDocumentAnswersNullAndIsQueuedBeforeLaterRequests) {
  uint64_t id = Open("/docs/a.pdf");
  EXPECT_EQ(Call("close_document", {{"id", id}}), "null");
  EXPECT_EQ(Call("document_outline", {{"id", id}}), Error(testing::NotOpenText(1)));
  // Closing an id again, or an id that was never opened, also answers null.
  EXPECT_EQ(Call("close_document", {{"id", id}}), "null");
  EXPECT_EQ(Call("close_document", {{"id", 77}}), "null");
}

// Both caches are keyed by TileKey, which carries the document id. Closing id 1 removes only id
// 1's tiles and leaves id 2's in place.
TEST_F(CommandsTest, CloseDocumentPurgesTheDocumentFromBothCaches) {
  auto png = std::make_shared<const std::vector<uint8_t>>(3, 1);
  for (DocumentId id : {1u, 2u}) {
    state_.large_cache->Insert({.page = 0, .id = id, .width = 1024}, png);
    state_.small_cache->Insert({.page = 4, .id = id, .width = 256}, png);
  }
  EXPECT_EQ(Call("close_document", {{"id", 1}}), "null");
  EXPECT_EQ(state_.large_cache->Lookup({.page = 0, .id = 1, .width = 1024}), nullptr);
  EXPECT_EQ(state_.small_cache->Lookup({.page = 4, .id = 1, .width = 256}), nullptr);
  EXPECT_NE(state_.large_cache->Lookup({.page = 0, .id = 2, .width = 1024}), nullptr);
  EXPECT_NE(state_.small_cache->Lookup({.page = 4, .id = 2, .width = 256}), nullptr);
}

// CloseEveryDocument is called directly, not as a command. It closes every id opened so far and
// clears both caches whoever owns the tiles.
TEST_F(CommandsTest, CloseEveryDocumentClosesAllOpenedSoFarAndEmptiesTheCaches) {
  auto png = std::make_shared<const std::vector<uint8_t>>(3, 1);
  EXPECT_EQ(Open("/docs/a.pdf"), 1u);
  EXPECT_EQ(Open("/docs/b.pdf"), 2u);
  state_.large_cache->Insert({.page = 0, .id = 1, .width = 1024}, png);
  state_.small_cache->Insert({.page = 4, .id = 2, .width = 256}, png);
  CloseEveryDocument(state_);
  EXPECT_EQ(state_.large_cache->size(), 0u);
  EXPECT_EQ(state_.small_cache->size(), 0u);
  EXPECT_EQ(Call("document_outline", {{"id", 1}}), Error(testing::NotOpenText(1)));
  EXPECT_EQ(Call("document_outline", {{"id", 2}}), Error(testing::NotOpenText(2)));
  // The ids go on from where they were; the next document is served as usual.
  EXPECT_EQ(Open("/docs/a.pdf"), 3u);
  EXPECT_EQ(Call("page_text", {{"id", 3}, {"page", 0}}), R"("line 1\nsays \"hi\"")");
}

// An outline entry with an empty title and no page is still listed, with its children nested. The
// engine's hits do not depend on the query " ".
TEST_F(CommandsTest, OutlineAndSearchAnswerTheirRecords) {
  uint64_t id = Open("/docs/a.pdf");
  EXPECT_EQ(Call("document_outline", {{"id", id}}),
            R"([{"title":"Intro","page":0,"children":[]},)"
            R"({"title":"","page":null,"children":[{"title":"Deep","page":2,"children":[]}]}])");
  EXPECT_EQ(Call("search_pages", {{"id", id}, {"query", " "}, {"first", 0}, {"count", 16}}),
            R"([{"page":1,"rects":[{"x":0.0,"y":0.0,"w":0.5,"h":0.5},)"
            R"({"x":0.1,"y":0.75,"w":1.0,"h":0.0125}]}])");
}

// The engine records the options as three flags in the order case, words, marks. A flag left out
// is sent as false, the same as an explicit false.
TEST_F(CommandsTest, SearchTakesItsOptionsAndGivesContextWhenAsked) {
  uint64_t id = Open("/docs/a.pdf");
  const json base = {{"id", id}, {"query", "caf"}, {"first", 0}, {"count", 16}};
  const struct {
    json extra;
    std::string options;
  } kCases[] = {
      {json::object(), "000"},
      {{{"match_case", true}}, "100"},
      {{{"whole_words", true}, {"match_diacritics", false}}, "010"},
      {{{"match_diacritics", true}, {"match_case", true}}, "101"},
  };
  for (const auto& c : kCases) {
    json args = base;
    args.update(c.extra);
    // An answer starting with "[" is a hit list, not an error.
    EXPECT_EQ(Call("search_pages", args).rfind("[", 0), 0u) << c.extra;
    EXPECT_EQ(engine_.last_search_options(), c.options) << c.extra;
  }
  // With context set, each hit gains a context object of before, match and after text.
  json with_context = base;
  with_context["context"] = true;
  EXPECT_EQ(Call("search_pages", with_context),
            R"([{"page":1,"rects":[{"x":0.0,"y":0.0,"w":0.5,"h":0.5},)"
            R"({"x":0.1,"y":0.75,"w":1.0,"h":0.0125}],)"
            R"("context":{"before":"a \"","match":"Café","after":""}}])");
  // Flags are type-checked, so the integer 1 is refused as a boolean.
  json bad = base;
  bad["whole_words"] = 1;
  EXPECT_EQ(Call("search_pages", bad),
            Error("argument whole_words of search_pages must be a boolean"));
}

// Run coordinates are page-relative fractions and the angle is in degrees.
TEST_F(CommandsTest, PageTextLayoutAnswersTheRuns) {
  uint64_t id = Open("/docs/a.pdf");
  EXPECT_EQ(Call("page_text_layout", {{"id", id}, {"page", 1}}),
            R"({"runs":[{"text":"says \"hi\"","x":0.125,"y":0.5,"w":0.25,"h":0.0125,"angle":90,)"
            R"("before":"\n","hyphen":false}]})");
  // Id 7 was never opened, so the engine's not-open message comes back.
  EXPECT_EQ(Call("page_text_layout", {{"id", 7}, {"page", 0}}), Error(testing::NotOpenText(7)));
}

// Link targets are serialized by kind: page targets carry page and at (null when unset), uri
// targets carry the escaped uri, and anything else is just "other".
TEST_F(CommandsTest, LinksLabelsAndOutlineTargetsAnswerTheirRecords) {
  uint64_t id = Open("/docs/a.pdf");
  EXPECT_EQ(
      Call("page_links", {{"id", id}, {"page", 0}}),
      R"([{"x":0.125,"y":0.5,"w":0.25,"h":0.0125,"target":{"kind":"page","page":1,"at":0.25}},)"
      R"({"x":0.0,"y":0.0,"w":1.0,"h":0.5,"target":{"kind":"page","page":0,"at":null}},)"
      R"({"x":0.5,"y":0.75,"w":0.125,"h":0.0125,)"
      R"("target":{"kind":"uri","uri":"https://example.org/\"q\""}},)"
      R"({"x":0.0,"y":0.875,"w":0.5,"h":0.125,"target":{"kind":"other"}}])");
  // An unlabelled page appears as null in the label list.
  EXPECT_EQ(Call("page_labels", {{"id", id}}), R"(["iv",null])");
  // The path [1, 0] picks the first child of the second top-level entry. Any other path, such as
  // [0], has no target and answers null.
  EXPECT_EQ(Call("outline_target", {{"id", id}, {"path", {1, 0}}}), R"({"page":2,"at":0.5})");
  EXPECT_EQ(Call("outline_target", {{"id", id}, {"path", {0}}}), "null");
  // Arguments a command does not use are ignored, so the same argument object reaches each
  // command's not-open check.
  for (const char* command : {"page_links", "page_labels", "outline_target"}) {
    EXPECT_EQ(Call(command, {{"id", 7}, {"page", 0}, {"path", {0}}}),
              Error(testing::NotOpenText(7)));
  }
}

// Annotation replies nest as full annotation records, and fields the engine left unset come out as
// null.
TEST_F(CommandsTest, AnnotationsAttachmentsAndPropertiesAnswerTheirRecords) {
  uint64_t id = Open("/docs/a.pdf");
  EXPECT_EQ(Call("page_annotations", {{"id", id}, {"page", 0}}),
            R"([{"kind":"text","x":0.5,"y":0.25,"w":0.125,"h":0.0625,"author":"Ann <b>",)"
            R"("contents":"line 1\n\"two\"","subject":"Note","modified":null,"replies":[)"
            R"({"kind":"text","x":0.5,"y":0.25,"w":0.125,"h":0.0625,"author":"Bo",)"
            R"("contents":"Agreed.","subject":null,"modified":"2021-03-14T10:00:00Z",)"
            R"("replies":[]}]}])");
  // Both stretches of the listing, in one answer.
  EXPECT_EQ(Call("document_attachments", {{"id", id}}),
            R"([{"name":"data.csv","size":12,"description":"Figures","modified":null,)"
            R"("page":null},{"name":"photo.png","size":3,"description":null,)"
            R"("modified":"2020-01-02T03:04:05","page":1}])");
  // Index 1 is the second attachment and saves. Index 2 is past the two listed and fails with the
  // engine's message.
  EXPECT_EQ(Call("save_attachment", {{"id", id}, {"index", 1}, {"path", "/tmp/out.png"}}), "null");
  EXPECT_EQ(engine_.last_saved_path(), "/tmp/out.png");
  EXPECT_EQ(Call("save_attachment", {{"id", id}, {"index", 2}, {"path", "/tmp/out.png"}}),
            Error("attachment 2 is out of range"));
  // page_width and page_height come from the first page's size. Flags the engine left unset come
  // out false.
  EXPECT_EQ(Call("document_properties", {{"id", id}}),
            R"({"title":"Report","author":null,"subject":null,"keywords":null,"creator":null,)"
            R"("producer":null,"created":"2021-03-14T09:26:53+01:00","modified":null,)"
            R"("version":"1.7","page_count":2,"page_width":612.0,"page_height":792.0,)"
            R"("file_size":1234,"encrypted":false,"tagged":true,"linearized":false})");
  // Every one of these commands is routed to the worker and fails the same way for an unopened id.
  for (const char* command :
       {"page_annotations", "document_attachments", "save_attachment", "document_properties"}) {
    EXPECT_TRUE(IsBackendCommand(command)) << command;
    EXPECT_EQ(Call(command, {{"id", 7}, {"page", 0}, {"index", 0}, {"path", "/tmp/x"}}),
              Error(testing::NotOpenText(7)));
  }
}

// first and count reach the engine unchanged, at the uint64 maximum and at zero alike, with no
// clamping on the way.
TEST_F(CommandsTest, SearchPagesPassesTheRangeUnchanged) {
  uint64_t id = Open("/docs/a.pdf");
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  EXPECT_TRUE(Call("search_pages", {{"id", id}, {"query", "x"}, {"first", 5}, {"count", kMax}})
                  .starts_with("["));
  EXPECT_EQ(engine_.last_search_first(), 5u);
  EXPECT_EQ(engine_.last_search_count(), kMax);
  EXPECT_TRUE(Call("search_pages", {{"id", id}, {"query", "x"}, {"first", 9}, {"count", 0}})
                  .starts_with("["));
  EXPECT_EQ(engine_.last_search_first(), 9u);
  EXPECT_EQ(engine_.last_search_count(), 0u);
}

// The launch path is handed out only once, then null. A null argument value is accepted like an
// empty object.
TEST_F(CommandsTest, TakeLaunchPathHandsThePathOutOnce) {
  EXPECT_EQ(Call("take_launch_path"), R"("/home/ann/Report.PDF")");
  EXPECT_EQ(Call("take_launch_path"), "null");
  EXPECT_EQ(Call("take_launch_path", nullptr), "null");
}

// The first path in LaunchFiles is the launch path. take_other_launch_files answers the rest along
// with the problems and the page, and taking it does not use up the launch path. A second take
// finds everything emptied.
TEST(LaunchFilesCommandTest, HandsTheOtherFilesAndTheProblemsOutOnce) {
  FakeEngine engine;
  EngineState state(engine.sender());
  LaunchPath launch_path(LaunchFiles{.paths = {"/a.pdf", "/b \"2\".pdf"},
                                     .problems = {{"/gone.pdf", "file not found"}},
                                     .page = 7});
  EXPECT_EQ(
      RunAndWait(state, launch_path, "take_other_launch_files", json::object()),
      R"({"page":7,"paths":["/b \"2\".pdf"],"problems":[{"path":"/gone.pdf","reason":"file not found"}]})");
  EXPECT_EQ(RunAndWait(state, launch_path, "take_launch_path", json::object()), R"("/a.pdf")");
  EXPECT_EQ(RunAndWait(state, launch_path, "take_other_launch_files", json::object()),
            R"({"page":null,"paths":[],"problems":[]})");
}

// Setting a field on page 1 drops every large-cache tile of page 1 of this document, whatever its
// width, night mode, region or turns. It keeps page 0 and page 1 of another document (id 99), and
// here it leaves the small cache empty.
TEST_F(CommandsTest, SettingAFormValueDropsEveryCachedImageOfItsPages) {
  const uint64_t id = Open("/form.pdf");
  auto png = std::make_shared<const std::vector<uint8_t>>(3, 1);
  const TileKey kept[] = {{.page = 0, .id = static_cast<DocumentId>(id), .width = 1024},
                          {.page = 1, .id = 99, .width = 1024}};
  const TileKey dropped[] = {
      {.page = 1, .id = static_cast<DocumentId>(id), .width = 1024},
      {.page = 1, .id = static_cast<DocumentId>(id), .width = 1024, .night = true},
      {.page = 1, .id = static_cast<DocumentId>(id), .width = 2048, .x = 1, .region_size = 512},
      {.page = 1, .id = static_cast<DocumentId>(id), .width = 800, .quarter_turns = 1}};
  for (const TileKey& key : kept)
    state_.large_cache->Insert(key, png);
  for (const TileKey& key : dropped)
    state_.large_cache->Insert(key, png);
  state_.small_cache->Insert({.page = 1, .id = static_cast<DocumentId>(id), .width = 256}, png);

  const std::string answer =
      Call("set_form_value", {{"id", id}, {"name", "name"}, {"value", "Ada"}});
  // The answer lists the fields again with the new value.
  EXPECT_NE(answer.find("\"value\":\"Ada\""), std::string::npos) << answer;
  for (const TileKey& key : dropped)
    EXPECT_EQ(state_.large_cache->Lookup(key), nullptr);
  EXPECT_EQ(state_.small_cache->size(), 0u);
  for (const TileKey& key : kept)
    EXPECT_NE(state_.large_cache->Lookup(key), nullptr);

  // A refused value drops nothing and passes the engine's message on.
  state_.small_cache->Insert({.page = 1, .id = static_cast<DocumentId>(id), .width = 256}, png);
  EXPECT_EQ(Call("set_form_value", {{"id", id}, {"name", "name"}, {"value", "refused"}}),
            Error("field name does not accept refused"));
  EXPECT_EQ(state_.small_cache->size(), 1u);
  // save_copy answers null on success.
  EXPECT_EQ(Call("save_copy", {{"id", id}, {"path", "/tmp/copy.pdf"}}), "null");
  EXPECT_EQ(Call("document_form_fields", {{"id", 77}}), Error(testing::NotOpenText(77)));
}

// Each case must fail with this exact text. Ids must fit 0 to 4294967295, while pages, first and
// count may use the whole uint64 range. Paths must be absolute, and an outline path needs 1 to 256
// non-negative integers.
TEST_F(CommandsTest, BadArgumentsFailBeforeTheCommandRuns) {
  struct Case {
    const char* command;
    json args;
    const char* error;
  };
  const Case cases[] = {
      {"open_document", json::object(), "missing argument path of open_document"},
      {"set_form_value", {{"id", 1}, {"name", "a"}}, "missing argument value of set_form_value"},
      {"set_form_value",
       {{"id", 1}, {"name", 2}, {"value", "x"}},
       "argument name of set_form_value must be a string"},
      {"save_copy", {{"id", 1}}, "missing argument path of save_copy"},
      {"save_copy",
       {{"id", 1}, {"path", "copy.pdf"}},
       "argument path of save_copy must be an absolute path"},
      {"open_document", nullptr, "missing argument path of open_document"},
      {"open_document", {{"path", 5}}, "argument path of open_document must be a string"},
      {"open_document",
       {{"path", "/a.pdf"}, {"page_runs", 1}},
       "argument page_runs of open_document must be a boolean"},
      {"close_document",
       {{"id", -1}},
       "argument id of close_document must be an integer from 0 to 4294967295"},
      {"close_document",
       {{"id", 1.5}},
       "argument id of close_document must be an integer from 0 to 4294967295"},
      {"close_document",
       {{"id", 4294967296}},
       "argument id of close_document must be an integer from 0 to 4294967295"},
      {"document_outline",
       {{"id", "1"}},
       "argument id of document_outline must be an integer from 0 to 4294967295"},
      {"page_text", {{"id", 1}}, "missing argument page of page_text"},
      {"page_text",
       {{"id", 1}, {"page", -2}},
       "argument page of page_text must be an integer from 0 to 18446744073709551615"},
      {"page_text_layout", {{"page", 0}}, "missing argument id of page_text_layout"},
      {"page_text_layout",
       {{"id", 1}, {"page", "0"}},
       "argument page of page_text_layout must be an integer from 0 to 18446744073709551615"},
      {"page_links", {{"id", 1}}, "missing argument page of page_links"},
      {"page_labels",
       {{"id", -1}},
       "argument id of page_labels must be an integer from 0 to 4294967295"},
      {"outline_target", {{"id", 1}}, "missing argument path of outline_target"},
      {"outline_target",
       {{"id", 1}, {"path", nlohmann::json::array()}},
       "argument path of outline_target must be a list of 1 to 256 integers from 0"},
      {"outline_target",
       {{"id", 1}, {"path", {0, -1}}},
       "argument path of outline_target must be a list of 1 to 256 integers from 0"},
      {"outline_target",
       {{"id", 1}, {"path", "0.1"}},
       "argument path of outline_target must be a list of 1 to 256 integers from 0"},
      {"search_pages",
       {{"id", 1}, {"query", 3}, {"first", 0}, {"count", 1}},
       "argument query of search_pages must be a string"},
      {"search_pages",
       {{"id", 1}, {"query", "a"}, {"count", 1}},
       "missing argument first of search_pages"},
      {"search_pages",
       {{"id", 1}, {"query", "a"}, {"first", 0}, {"count", 0.5}},
       "argument count of search_pages must be an integer from 0 to 18446744073709551615"},
      {"set_visible_pages", json::object(), "missing argument pages of set_visible_pages"},
      {"page_annotations", {{"id", 1}}, "missing argument page of page_annotations"},
      {"document_attachments",
       {{"id", "1"}},
       "argument id of document_attachments must be an integer from 0 to 4294967295"},
      {"save_attachment",
       {{"id", 1}, {"path", "/tmp/a"}},
       "missing argument index of save_attachment"},
      {"save_attachment",
       {{"id", 1}, {"index", 0}, {"path", "out.csv"}},
       "argument path of save_attachment must be an absolute path"},
      {"save_attachment",
       {{"id", 1}, {"index", 0}, {"path", ""}},
       "argument path of save_attachment must be an absolute path"},
      {"document_properties", json::object(), "missing argument id of document_properties"},
  };
  // The pages shapes refused: not a list, a pair that is not a list, a one-item pair, a negative
  // page, an id over 4294967295, a three-item pair among good ones, and 10001 pairs, one past the
  // limit.
  const char* kBadPages =
      "argument pages of set_visible_pages must be a list of at most 10000 [id, page] pairs of "
      "integers from 0";
  for (const json& pages :
       {json(3), json::array({1, 2}), json::array({json::array({1})}),
        json::array({json::array({1, -2})}), json::array({json::array({4294967296, 0})}),
        json::array({json::array({1, 2}), json::array({1, 2, 3})}),
        json(std::vector<std::vector<int>>(10'001, {1, 0}))}) {
    EXPECT_EQ(Call("set_visible_pages", {{"pages", pages}}), Error(kBadPages))
        << pages.dump().substr(0, 60);
  }
  // The generation still at 0 shows that no refused report replaced the wanted pages.
  EXPECT_EQ(state_.wanted_pages->generation(), 0u);
  for (const Case& c : cases)
    EXPECT_EQ(Call(c.command, c.args), Error(c.error)) << c.command << " " << c.args.dump();

  // None of them reached the worker or used up an id.
  EXPECT_EQ(Open("/docs/a.pdf"), 1u);
  EXPECT_EQ(engine_.requests(), 1);
}

// A report is taken at once, without a request to the worker, and replaces the one before.
TEST_F(CommandsTest, SetVisiblePagesReplacesTheWantedPages) {
  // The generation is read before both reports and passed to every Wants check.
  const uint64_t asked = state_.wanted_pages->generation();
  EXPECT_EQ(Call("set_visible_pages", {{"pages", {{1, 4}, {1, 5}, {2, 0}}}}), "null");
  EXPECT_TRUE(state_.wanted_pages->Wants({1, 5}, asked));
  EXPECT_FALSE(state_.wanted_pages->Wants({1, 6}, asked));
  // An empty report replaces the earlier one, so page 5 of document 1 is no longer wanted.
  EXPECT_EQ(Call("set_visible_pages", {{"pages", json::array()}}), "null");
  EXPECT_FALSE(state_.wanted_pages->Wants({1, 5}, asked));
  EXPECT_EQ(engine_.requests(), 0);
}

// 4294967295 is the top of the id range, so it passes validation and only fails as not open.
TEST_F(CommandsTest, LargestIdIsAccepted) {
  EXPECT_EQ(Call("document_outline", {{"id", 4294967295u}}),
            Error(testing::NotOpenText(4294967295u)));
}

// print_page is not routed to the worker. Running it gets the unknown-command answer.
TEST_F(CommandsTest, UnknownCommandIsAnswered) {
  EXPECT_FALSE(IsBackendCommand("print_page"));
  EXPECT_TRUE(IsBackendCommand("search_pages"));
  EXPECT_TRUE(IsBackendCommand("page_text_layout"));
  for (const char* command : {"page_links", "page_labels", "outline_target"})
    EXPECT_TRUE(IsBackendCommand(command)) << command;
  EXPECT_EQ(Call("print_page"), Error("unknown command print_page"));
}

// The receiver returned by MakeRequestChannel is dropped at once, so sends fail. Every command but
// close answers with the stopped error, and close still answers null.
TEST(CommandChannelTest, StoppedWorkerFailsEveryCommandButClose) {
  EngineState state(MakeRequestChannel().first);
  LaunchPath launch_path(std::nullopt);
  EXPECT_EQ(RunAndWait(state, launch_path, "open_document", {{"path", "/a.pdf"}}),
            Error("PDFium worker has stopped"));
  EXPECT_EQ(RunAndWait(state, launch_path, "document_outline", {{"id", 1}}),
            Error("PDFium worker has stopped"));
  EXPECT_EQ(RunAndWait(state, launch_path, "close_document", {{"id", 1}}), "null");
  // The failed open still used id 1, so the counter stands at 2.
  EXPECT_EQ(*state.next_document_id, 2u);
}

// The handler never replies, so the request's reply is dropped unanswered, and that is reported as
// its own error.
TEST(CommandChannelTest, UnansweredRequestIsReportedDropped) {
  testing::FakeWorker worker([](EngineRequest&) {});
  EngineState state(worker.sender());
  LaunchPath launch_path(std::nullopt);
  EXPECT_EQ(RunAndWait(state, launch_path, "page_text", {{"id", 1}, {"page", 0}}),
            Error("PDFium worker dropped the request"));
}

// The request is queued before RunCommand returns, and the answer comes when the worker replies.
TEST(CommandChannelTest, RunCommandDoesNotWaitForTheWorker) {
  // This test plays the worker itself through the receiving end of a raw channel.
  auto [sender, receiver] = MakeRequestChannel();
  EngineState state(std::move(sender));
  LaunchPath launch_path(std::nullopt);
  std::optional<std::string> answer;
  RunCommand(state, launch_path, "open_document", {{"path", "/a.pdf"}},
             [&answer](CommandResult result) { answer = Show(result); });
  // No answer yet, because RunCommand only queued the request.
  EXPECT_FALSE(answer);

  std::optional<EngineRequest> request = receiver.Receive();
  ASSERT_TRUE(request && std::holds_alternative<OpenRequest>(*request));
  auto& open = std::get<OpenRequest>(*request);
  EXPECT_EQ(open.path, "/a.pdf");
  // The id is assigned when the request is built, before the worker sees it.
  EXPECT_EQ(open.id, 1u);
  open.reply.Send(
      DocumentInfo{.id = open.id, .path = open.path, .title = std::nullopt, .pages = {}});
  // The answer is read right after Send, so the callback must have run by the time Send returns.
  // An unset title becomes null and page_count comes from the empty page list.
  EXPECT_EQ(answer, R"({"id":1,"path":"/a.pdf","title":null,"page_count":0,"pages":[]})");
}

}  // namespace
}  // namespace pellam
