#include "src/lib/commands.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "src/lib/annotation_json.h"
#include "src/lib/command_args.h"
#include "src/lib/form_commands.h"
#include "src/lib/json_records.h"
#include "src/pdfium/channel.h"
#include "src/pdfium/page_requests.h"

namespace pellam {
namespace {

using nlohmann::json;

void OpenDocument(const Command& command, CommandDone done) {
  auto path = command.args.String("path");
  if (!path)
    return done(Fail(path.error()));
  auto page_runs = command.args.OptionalBoolean("page_runs");
  if (!page_runs)
    return done(Fail(page_runs.error()));
  auto password = command.args.OptionalString("password");
  if (!password)
    return done(Fail(password.error()));
  // The id is used up even when the open fails, so ids are never reused within a run.
  DocumentId id = command.state.next_document_id->fetch_add(1);
  OpenRequest request{.path = std::move(*path), .id = id, .password = std::move(*password)};
  if (!*page_runs) {
    SendRequest(command.state.sender, std::move(request),
                AnswerWithJson<DocumentInfo>(std::move(done)));
    return;
  }
  SendRequest(command.state.sender, std::move(request),
              [done = std::move(done)](Result<DocumentInfo> info) {
                if (!info)
                  return done(Fail(std::move(info.error())));
                done(ToJsonWithPageRuns(*info));
              });
}

void CloseDocument(const Command& command, CommandDone done) {
  auto id = command.args.Id();
  if (!id)
    return done(Fail(id.error()));
  // Its images go first, so that the engine gives back their memory with the document's.
  command.state.large_cache->Purge(*id);
  command.state.small_cache->Purge(*id);
  PostClose(command.state.sender, *id);
  done("null");
}

void DocumentOutline(const Command& command, CommandDone done) {
  auto id = command.args.Id();
  if (!id)
    return done(Fail(id.error()));
  SendRequest(command.state.sender, OutlineRequest{.id = *id},
              AnswerWithJson<std::vector<OutlineNode>>(std::move(done)));
}

// A request about one page of a document: arguments `id` and `page`.
template <typename Request, typename Answer>
void SendPageRequest(const Command& command, CommandDone done) {
  auto id = command.args.Id();
  if (!id)
    return done(Fail(id.error()));
  auto page = command.args.Integer("page", kMaxIndex);
  if (!page)
    return done(Fail(page.error()));
  SendRequest(command.state.sender, Request{.id = *id, .page = *page},
              AnswerWithJson<Answer>(std::move(done)));
}

void PageText(const Command& command, CommandDone done) {
  SendPageRequest<PageTextRequest, std::string>(command, std::move(done));
}

void PageTextLayout(const Command& command, CommandDone done) {
  SendPageRequest<TextLayoutRequest, TextLayout>(command, std::move(done));
}

void PageLinks(const Command& command, CommandDone done) {
  SendPageRequest<PageLinksRequest, std::vector<PageLink>>(command, std::move(done));
}

void PageAnnotations(const Command& command, CommandDone done) {
  SendPageRequest<PageAnnotationsRequest, std::vector<Annotation>>(command, std::move(done));
}

// The attached files found so far by a listing that goes on stretch by stretch, so that the
// requests of the pages in view are served between stretches.
struct AttachmentListing {
  EngineSender sender;
  DocumentId id;
  std::vector<AttachmentInfo> found;
  CommandDone done;
};

void ListAttachmentsFrom(std::shared_ptr<AttachmentListing> listing, uint64_t first_page) {
  const EngineSender sender = listing->sender;
  AttachmentsRequest request{
      .id = listing->id, .first_page = first_page, .listed_before = listing->found.size()};
  SendRequest(sender, std::move(request), [listing](const Result<AttachmentBatch>& batch) {
    if (!batch)
      return listing->done(Fail(batch.error()));
    listing->found.insert(listing->found.end(), batch->attachments.begin(),
                          batch->attachments.end());
    if (batch->complete)
      return listing->done(ToJson(listing->found));
    ListAttachmentsFrom(listing, batch->next_page);
  });
}

void DocumentAttachments(const Command& command, CommandDone done) {
  auto id = command.args.Id();
  if (!id)
    return done(Fail(id.error()));
  ListAttachmentsFrom(std::make_shared<AttachmentListing>(AttachmentListing{
                          .sender = command.state.sender, .id = *id, .done = std::move(done)}),
                      /*first_page=*/0);
}

void SaveAttachmentTo(const Command& command, CommandDone done) {
  auto id = command.args.Id();
  if (!id)
    return done(Fail(id.error()));
  auto index = command.args.Integer("index", kMaxIndex);
  if (!index)
    return done(Fail(index.error()));
  auto path = command.args.AbsolutePath("path");
  if (!path)
    return done(Fail(path.error()));
  SendRequest(command.state.sender,
              SaveAttachmentRequest{.id = *id, .index = *index, .path = std::move(*path)},
              AnswerWithJson<std::monostate>(std::move(done)));
}

void DocumentPropertiesOf(const Command& command, CommandDone done) {
  auto id = command.args.Id();
  if (!id)
    return done(Fail(id.error()));
  SendRequest(command.state.sender, PropertiesRequest{.id = *id},
              AnswerWithJson<DocumentProperties>(std::move(done)));
}

void PageLabelsOf(const Command& command, CommandDone done) {
  auto id = command.args.Id();
  if (!id)
    return done(Fail(id.error()));
  SendRequest(command.state.sender, PageLabelsRequest{.id = *id},
              AnswerWithJson<PageLabels>(std::move(done)));
}

void OutlineTarget(const Command& command, CommandDone done) {
  auto id = command.args.Id();
  if (!id)
    return done(Fail(id.error()));
  auto path = command.args.IndexList("path");
  if (!path)
    return done(Fail(path.error()));
  SendRequest(command.state.sender, OutlineTargetRequest{.id = *id, .path = std::move(*path)},
              AnswerWithJson<std::optional<PageTarget>>(std::move(done)));
}

void SearchPages(const Command& command, CommandDone done) {
  auto id = command.args.Id();
  if (!id)
    return done(Fail(id.error()));
  auto query = command.args.String("query");
  if (!query)
    return done(Fail(query.error()));
  auto first = command.args.Integer("first", kMaxIndex);
  if (!first)
    return done(Fail(first.error()));
  auto count = command.args.Integer("count", kMaxIndex);
  if (!count)
    return done(Fail(count.error()));
  // Each option is false when absent.
  MatchOptions options;
  bool context = false;
  for (auto [key, flag] :
       {std::pair{"match_case", &options.match_case},
        std::pair{"whole_words", &options.whole_words},
        std::pair{"match_diacritics", &options.match_diacritics}, std::pair{"context", &context}}) {
    auto value = command.args.OptionalBoolean(key);
    if (!value)
      return done(Fail(value.error()));
    *flag = *value;
  }
  // First and count go to the worker as given; it limits the range to the document's pages.
  SendRequest(command.state.sender,
              SearchRequest{.id = *id,
                            .query = std::move(*query),
                            .first = *first,
                            .count = *count,
                            .options = options,
                            .context = context},
              AnswerWithJson<std::vector<SearchHit>>(std::move(done)));
}

void TakeLaunchPath(const Command& command, CommandDone done) {
  std::optional<std::string> path = command.launch_path.Take();
  done(path ? StringToJson(*path) : "null");
}

// The launch files after the first, those that could not be opened, and the first one's page,
// handed out once: {"paths": [...], "problems": [{"path": ..., "reason": ...}], "page": N | null}.
void TakeOtherLaunchFiles(const Command& command, CommandDone done) {
  LaunchFiles others = command.launch_path.TakeOthers();
  json problems = json::array();
  for (LaunchProblem& problem : others.problems)
    problems.push_back({{"path", std::move(problem.path)}, {"reason", std::move(problem.reason)}});
  json result = {{"paths", std::move(others.paths)},
                 {"problems", std::move(problems)},
                 {"page", others.page ? json(*others.page) : json(nullptr)}};
  done(result.dump(-1, ' ', false, json::error_handler_t::replace));
}

// The most pairs one report may hold: far more than a column ever shows or keeps ready.
constexpr size_t kMaxVisiblePages = 10'000;

// Replaces the pages whose images the page wants (see WantedPages): {"pages": [[id, page], ...]}.
// Answered at once, ahead of every queued request, since it decides which of them are rendered.
void SetVisiblePages(const Command& command, CommandDone done) {
  auto pages = command.args.PageList("pages", kMaxVisiblePages);
  if (!pages)
    return done(Fail(pages.error()));
  command.state.wanted_pages->Report(*pages);
  done("null");
}

using CommandHandler = void (*)(const Command&, CommandDone);

constexpr std::pair<std::string_view, CommandHandler> kCommands[] = {
    {"open_document", OpenDocument},
    {"close_document", CloseDocument},
    {"document_outline", DocumentOutline},
    {"page_text", PageText},
    {"page_text_layout", PageTextLayout},  // the runs of the page's text layer
    {"page_links", PageLinks},
    {"page_labels", PageLabelsOf},
    {"outline_target", OutlineTarget},  // where an outline entry leads on its page
    {"page_annotations", PageAnnotations},
    {"document_attachments", DocumentAttachments},
    {"save_attachment", SaveAttachmentTo},
    {"document_properties", DocumentPropertiesOf},
    {"search_pages", SearchPages},
    {"take_launch_path", TakeLaunchPath},
    {"take_other_launch_files", TakeOtherLaunchFiles},
    {"set_visible_pages", SetVisiblePages},  // which page images are still wanted
    {"document_form_fields", DocumentFormFields},
    {"set_form_value", SetFormValue},
    {"save_copy", SaveCopy},
};

CommandHandler FindCommand(std::string_view name) {
  for (const auto& [command, handler] : kCommands) {
    if (command == name)
      return handler;
  }
  return nullptr;
}

}  // namespace

bool IsBackendCommand(std::string_view name) {
  return FindCommand(name) != nullptr;
}

void RunCommand(const EngineState& state,
                LaunchPath& launch_path,
                std::string_view name,
                const nlohmann::json& args,
                CommandDone done) {
  CommandHandler handler = FindCommand(name);
  if (!handler)
    return done(Fail("unknown command " + std::string(name)));
  handler(Command{.state = state, .launch_path = launch_path, .args = Arguments(name, args)},
          std::move(done));
}

void CloseEveryDocument(const EngineState& state) {
  const DocumentId next = state.next_document_id->load();
  for (DocumentId id = 1; id < next; ++id)
    PostClose(state.sender, id);
  state.large_cache->Clear();
  state.small_cache->Clear();
}

}  // namespace pellam
