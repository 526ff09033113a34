#include "src/lib/commands.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "src/lib/json_records.h"
#include "src/pdfium/channel.h"
#include "src/pdfium/page_requests.h"

namespace pellam {
namespace {

using nlohmann::json;

constexpr uint64_t kMaxDocumentId = std::numeric_limits<DocumentId>::max();
constexpr uint64_t kMaxIndex = std::numeric_limits<uint64_t>::max();

// Reads one command's JSON arguments; every failure names the command and the argument.
class Arguments {
 public:
  Arguments(std::string_view command, const json& args) : command_(command), args_(args) {}

  Result<std::string> String(std::string_view key) const {
    auto value = Find(key);
    if (!value)
      return Fail(value.error());
    if (!(*value)->is_string())
      return Fail(Describe(key) + " must be a string");
    return (*value)->get<std::string>();
  }

  // A non-negative JSON integer no greater than `max`; fractions and negative numbers fail.
  Result<uint64_t> Integer(std::string_view key, uint64_t max) const {
    auto value = Find(key);
    if (!value)
      return Fail(value.error());
    const json& number = **value;
    std::optional<uint64_t> result;
    if (number.is_number_unsigned())
      result = number.get<uint64_t>();
    else if (number.is_number_integer() && number.get<int64_t>() >= 0)
      result = static_cast<uint64_t>(number.get<int64_t>());
    if (!result || *result > max)
      return Fail(Describe(key) + " must be an integer from 0 to " + std::to_string(max));
    return *result;
  }

  // An optional JSON string, none when absent.
  Result<std::optional<std::string>> OptionalString(std::string_view key) const {
    if (!args_.is_object() || !args_.contains(key))
      return std::nullopt;
    const json& value = args_.at(key);
    if (!value.is_string())
      return Fail(Describe(key) + " must be a string");
    return value.get<std::string>();
  }

  // An optional JSON boolean, false when absent.
  Result<bool> OptionalBoolean(std::string_view key) const {
    if (!args_.is_object() || !args_.contains(key))
      return false;
    const json& value = args_.at(key);
    if (!value.is_boolean())
      return Fail(Describe(key) + " must be a boolean");
    return value.get<bool>();
  }

  // A non-empty JSON array of at most kMaxOutlineDepth non-negative integers.
  Result<std::vector<uint64_t>> IndexList(std::string_view key) const {
    auto value = Find(key);
    if (!value)
      return Fail(value.error());
    const json& list = **value;
    std::vector<uint64_t> indices;
    if (list.is_array() && !list.empty() && list.size() <= kMaxOutlineDepth) {
      for (const json& item : list) {
        if (item.is_number_unsigned())
          indices.push_back(item.get<uint64_t>());
        else if (item.is_number_integer() && item.get<int64_t>() >= 0)
          indices.push_back(static_cast<uint64_t>(item.get<int64_t>()));
        else
          break;
      }
    }
    if (indices.empty() || indices.size() != list.size())
      return Fail(Describe(key) + " must be a list of 1 to " + std::to_string(kMaxOutlineDepth) +
                  " integers from 0");
    return indices;
  }

  // A JSON array of at most `max` [document id, page index] pairs.
  Result<std::vector<WantedPages::Page>> PageList(std::string_view key, size_t max) const {
    auto value = Find(key);
    if (!value)
      return Fail(value.error());
    const json& list = **value;
    std::vector<WantedPages::Page> pages;
    if (list.is_array() && list.size() <= max) {
      for (const json& item : list) {
        std::optional<uint64_t> id, page;
        if (item.is_array() && item.size() == 2) {
          id = NonNegative(item[0]);
          page = NonNegative(item[1]);
        }
        if (!id || !page || *id > kMaxDocumentId)
          break;
        pages.emplace_back(static_cast<DocumentId>(*id), *page);
      }
    }
    if (!list.is_array() || pages.size() != list.size())
      return Fail(Describe(key) + " must be a list of at most " + std::to_string(max) +
                  " [id, page] pairs of integers from 0");
    return pages;
  }

  Result<DocumentId> Id() const {
    auto id = Integer("id", kMaxDocumentId);
    if (!id)
      return Fail(id.error());
    return static_cast<DocumentId>(*id);
  }

 private:
  static std::optional<uint64_t> NonNegative(const json& number) {
    if (number.is_number_unsigned())
      return number.get<uint64_t>();
    if (number.is_number_integer() && number.get<int64_t>() >= 0)
      return static_cast<uint64_t>(number.get<int64_t>());
    return std::nullopt;
  }

  Result<const json*> Find(std::string_view key) const {
    if (args_.is_object()) {
      if (auto found = args_.find(key); found != args_.end())
        return &*found;
    }
    return Fail("missing " + Describe(key));
  }

  std::string Describe(std::string_view key) const {
    return "argument " + std::string(key) + " of " + std::string(command_);
  }

  std::string_view command_;
  const json& args_;
};

// What a command body works with.
struct Command {
  const EngineState& state;
  LaunchPath& launch_path;
  Arguments args;
};

// A reply callback that hands the worker's result to `done` as JSON text, or its error text
// unchanged.
template <typename T>
auto AnswerWithJson(CommandDone done) {
  return [done = std::move(done)](Result<T> result) {
    if (!result)
      done(Fail(std::move(result.error())));
    else if constexpr (std::is_same_v<T, std::string>)
      done(StringToJson(*result));
    else
      done(ToJson(*result));
  };
}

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
  // First and count go to the worker as given; it limits the range to the document's pages.
  SendRequest(
      command.state.sender,
      SearchRequest{.id = *id, .query = std::move(*query), .first = *first, .count = *count},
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
    {"search_pages", SearchPages},
    {"take_launch_path", TakeLaunchPath},
    {"take_other_launch_files", TakeOtherLaunchFiles},
    {"set_visible_pages", SetVisiblePages},  // which page images are still wanted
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
