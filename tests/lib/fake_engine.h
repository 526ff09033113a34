/*
 * Serves PDFium worker requests in tests. A FakeWorker thread hands each EngineRequest to an
 * overloaded Serve picked by std::visit, and each Serve answers through the request's reply with
 * canned records or a Fail. The set of open ids is touched only on the worker thread: Open adds an
 * id, Close removes it, and the other handlers refuse ids not in the set with NotOpenText. Counts
 * and the last search, render and save arguments are recorded for tests to read from their own
 * thread, through atomics or the mutex. NotOpenText and FakePng build the exact texts and bytes
 * the tests compare against.
 */
#ifndef PELLAM_TESTS_LIB_FAKE_ENGINE_H_
#define PELLAM_TESTS_LIB_FAKE_ENGINE_H_

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>
#include <variant>

#include "src/pdfium/channel.h"
#include "tests/support/fake_worker.h"

namespace pellam::testing {

// The exact not-open message tests expect for an unopened id.
inline std::string NotOpenText(DocumentId id) {
  return "document " + std::to_string(id) + " is not open";
}

// The bytes a FakeEngine answers for a render, so a test can tell which render it got.
inline PngBytes FakePng(DocumentId id, uint64_t page, uint32_t width, int quarter_turns = 0) {
  // For example, id 3, page 0, width 1024 and one quarter turn give "png 3/0@1024 r90".
  std::string text =
      "png " + std::to_string(id) + "/" + std::to_string(page) + "@" + std::to_string(width);
  // Zero turns adds no suffix, so a plain render's bytes hold only id, page and width.
  if (quarter_turns != 0)
    text += " r" + std::to_string(quarter_turns * 90);
  return PngBytes(text.begin(), text.end());
}

// Serves requests like a tiny engine with canned records: Open registers the id (a path
// containing "broken" fails), Close forgets it, every other request needs an open id.
class FakeEngine {
 public:
  // The text every page_text request for an open id answers.
  static constexpr char kPageText[] = "line 1\nsays \"hi\"";

  FakeEngine()
      : worker_([this](EngineRequest& request) {
          // Counted before the request is served, so a request that fails is still counted.
          ++requests_;
          // The exact-match overloads below take precedence over the template, which catches any
          // request type without one.
          std::visit([this](auto& typed) { Serve(typed); }, request);
        }) {}

  EngineSender sender() const { return worker_.sender(); }
  int requests() const { return requests_; }
  int renders() const { return renders_; }
  uint32_t last_render_width() const { return last_render_width_; }
  uint64_t last_search_first() const { return last_search_first_; }
  uint64_t last_search_count() const { return last_search_count_; }
  const std::string& last_saved_path() const { return last_saved_path_; }
  // The options of the last search, as "case words marks" flags ("101": case and marks).
  std::string last_search_options() const {
    // The options string is written on the worker thread, so reading it takes the same lock.
    std::lock_guard lock(mutex_);
    return last_search_options_;
  }

 private:
  // Requests the commands never send (printing's).
  template <typename Req>
  void Serve(Req& request) {
    // Every request type without its own overload is answered with this failure.
    request.reply.Send(Fail("not served by the fake engine"));
  }

  void Serve(OpenRequest& request) {
    // A failing open leaves the id out of open_, so later requests on it are refused.
    if (request.path.find("broken") != std::string::npos) {
      request.reply.Send(Fail("could not open " + request.path +
                              ": the file is not a PDF or is damaged (format error)"));
      return;
    }
    // Registers the id chosen by the sender, which is why both opens of one file stay usable.
    open_.insert(request.id);
    request.reply.Send(DocumentInfo{.id = request.id,
                                    .path = request.path,
                                    .title = "Title",
                                    .pages = {{612, 792}, {595.28f, 841.89f}}});
  }

  // Only removes the id and sends nothing back, and erasing an unknown id does nothing.
  void Serve(CloseRequest& request) { open_.erase(request.id); }

  void Serve(OutlineRequest& request) {
    if (!open_.contains(request.id))
      return request.reply.Send(Fail(NotOpenText(request.id)));
    // The second entry has an empty title and no page, so null handling shows in the tests.
    request.reply.Send(std::vector<OutlineNode>{
        {.title = "Intro", .page = 0, .children = {}},
        {.title = "",
         .page = std::nullopt,
         .children = {{.title = "Deep", .page = 2, .children = {}}}},
    });
  }

  void Serve(PageTextRequest& request) {
    if (!open_.contains(request.id))
      return request.reply.Send(Fail(NotOpenText(request.id)));
    request.reply.Send(std::string(kPageText));
  }

  void Serve(TextLayoutRequest& request) {
    if (!open_.contains(request.id))
      return request.reply.Send(Fail(NotOpenText(request.id)));
    request.reply.Send(TextLayout{.runs = {{.text = "says \"hi\"",
                                            .x = 0.125f,
                                            .y = 0.5f,
                                            .w = 0.25f,
                                            .h = 0.0125f,
                                            .angle = 90}}});
  }

  void Serve(PageLinksRequest& request) {
    if (!open_.contains(request.id))
      return request.reply.Send(Fail(NotOpenText(request.id)));
    // The second link's PageTarget leaves at unset, which the tests see serialized as null.
    request.reply.Send(std::vector<PageLink>{
        {{0.125f, 0.5f, 0.25f, 0.0125f}, PageTarget{.page = 1, .at = 0.25f}},
        {{0, 0, 1, 0.5f}, PageTarget{.page = 0}},
        {{0.5f, 0.75f, 0.125f, 0.0125f}, UriTarget{"https://example.org/\"q\""}},
        {{0, 0.875f, 0.5f, 0.125f}, OtherTarget{}},
    });
  }

  void Serve(PageLabelsRequest& request) {
    if (!open_.contains(request.id))
      return request.reply.Send(Fail(NotOpenText(request.id)));
    // The second page has no label.
    request.reply.Send(PageLabels(std::vector<std::optional<std::string>>{"iv", std::nullopt}));
  }

  void Serve(OutlineTargetRequest& request) {
    if (!open_.contains(request.id))
      return request.reply.Send(Fail(NotOpenText(request.id)));
    // The second top-level entry's first child leads half-way down page 2; nothing else does.
    if (request.path == std::vector<uint64_t>{1, 0})
      return request.reply.Send(PageTarget{.page = 2, .at = 0.5f});
    // An empty optional means the entry leads nowhere.
    request.reply.Send(std::optional<PageTarget>());
  }

  void Serve(PageAnnotationsRequest& request) {
    if (!open_.contains(request.id))
      return request.reply.Send(Fail(NotOpenText(request.id)));
    // The reply sets no subject, so that field stays unset in the nested record.
    Annotation reply{.kind = "text",
                     .rect = {0.5f, 0.25f, 0.125f, 0.0625f},
                     .author = "Bo",
                     .contents = "Agreed.",
                     .modified = "2021-03-14T10:00:00Z"};
    request.reply.Send(std::vector<Annotation>{{.kind = "text",
                                                .rect = {0.5f, 0.25f, 0.125f, 0.0625f},
                                                .author = "Ann <b>",
                                                .contents = "line 1\n\"two\"",
                                                .subject = "Note",
                                                .replies = {reply}}});
  }

  // Two stretches: the name tree's file with page 0, an annotation's file on page 1 after it.
  void Serve(AttachmentsRequest& request) {
    if (!open_.contains(request.id))
      return request.reply.Send(Fail(NotOpenText(request.id)));
    // A first_page of 0 gets the first batch pointing on to page 1. Any other start gets the last
    // batch, marked complete.
    if (request.first_page == 0)
      return request.reply.Send(AttachmentBatch{
          .attachments = {{.name = "data.csv", .size = 12, .description = "Figures"}},
          .next_page = 1});
    request.reply.Send(AttachmentBatch{
        .attachments =
            {{.name = "photo.png", .size = 3, .modified = "2020-01-02T03:04:05", .page = 1}},
        .next_page = 2,
        .complete = true});
  }

  void Serve(SaveAttachmentRequest& request) {
    // Recorded before the open check, so even a refused save changes it.
    last_saved_path_ = request.path;
    if (!open_.contains(request.id))
      return request.reply.Send(Fail(NotOpenText(request.id)));
    // Only indexes 0 and 1 exist, matching the two attachments listed.
    if (request.index > 1)
      return request.reply.Send(
          Fail("attachment " + std::to_string(request.index) + " is out of range"));
    request.reply.Send(std::monostate{});
  }

  void Serve(PropertiesRequest& request) {
    if (!open_.contains(request.id))
      return request.reply.Send(Fail(NotOpenText(request.id)));
    request.reply.Send(DocumentProperties{.title = "Report",
                                          .created = "2021-03-14T09:26:53+01:00",
                                          .version = "1.7",
                                          .page_count = 2,
                                          .first_page = PageSize{612, 792},
                                          .file_size = 1234,
                                          .tagged = true});
  }

  void Serve(SearchRequest& request) {
    // Recorded before the open check, so tests see the range even when the search fails.
    last_search_first_ = request.first;
    last_search_count_ = request.count;
    {
      std::lock_guard lock(mutex_);
      // One character per flag, in the order case, words, marks.
      last_search_options_ = {request.options.match_case ? '1' : '0',
                              request.options.whole_words ? '1' : '0',
                              request.options.match_diacritics ? '1' : '0'};
    }
    if (!open_.contains(request.id))
      return request.reply.Send(Fail(NotOpenText(request.id)));
    std::vector<SearchHit> hits{
        {.page = 1, .rects = {{0, 0, 0.5f, 0.5f}, {0.1f, 0.75f, 1, 0.0125f}}},
    };
    // Context is filled in only when asked for.
    if (request.context)
      hits[0].context = HitContext{.before = "a \"", .match = "Caf\xC3\xA9", .after = ""};
    request.reply.Send(std::move(hits));
  }

  void Serve(RenderRequest& request) {
    // Counted and recorded before the open check, so failed renders count too.
    ++renders_;
    last_render_width_ = request.width;
    if (!open_.contains(request.id))
      return request.reply.Send(Fail(NotOpenText(request.id)));
    request.reply.Send(FakePng(request.id, request.page, request.width, request.quarter_turns));
  }

  void Serve(RegionRenderRequest& request) {
    ++renders_;
    // A region render records the full page width, not the region's size.
    last_render_width_ = request.region.page_width;
    if (!open_.contains(request.id))
      return request.reply.Send(Fail(NotOpenText(request.id)));
    request.reply.Send(FakePng(request.id, request.page, request.region.page_width));
  }

  // A form of one text field, "name", on page 1; setting it to "refused" fails.
  static FormField FakeField(std::string value) {
    return {
        .name = "name", .page = 1, .rect = {0.1f, 0.2f, 0.3f, 0.05f}, .value = std::move(value)};
  }

  void Serve(FormFieldsRequest& request) {
    if (!open_.contains(request.id))
      return request.reply.Send(Fail(NotOpenText(request.id)));
    // A fresh form has the one field with an empty value.
    request.reply.Send(std::vector<FormField>{FakeField("")});
  }

  void Serve(SetFormValueRequest& request) {
    if (!open_.contains(request.id))
      return request.reply.Send(Fail(NotOpenText(request.id)));
    // Only the exact value "refused" fails, and the field keeps its old value.
    if (request.value == "refused")
      return request.reply.Send(Fail("field " + request.name + " does not accept refused"));
    // Answers the whole field list with the new value in place.
    request.reply.Send(std::vector<FormField>{FakeField(request.value)});
  }

  void Serve(SaveCopyRequest& request) {
    if (!open_.contains(request.id))
      return request.reply.Send(Fail(NotOpenText(request.id)));
    // An empty reply means success.
    request.reply.Send({});
  }

  std::unordered_set<DocumentId> open_;  // used on the worker thread only
  std::atomic<int> requests_ = 0;
  std::atomic<int> renders_ = 0;
  std::atomic<uint32_t> last_render_width_ = 0;
  std::atomic<uint64_t> last_search_first_ = 0;
  std::atomic<uint64_t> last_search_count_ = 0;
  std::string last_saved_path_;  // read once the save has been answered
  // Mutable so the const getter can lock it.
  mutable std::mutex mutex_;
  std::string last_search_options_;
  FakeWorker worker_;  // last, so its thread stops before the members it uses go away
};

}  // namespace pellam::testing

#endif  // PELLAM_TESTS_LIB_FAKE_ENGINE_H_
