/*
 * Receives the page's script messages with reply, parses each as {command, args} and routes it
 * either to the engine's back-end commands or to window, dialog, print and display actions. Each
 * handler answers through a PendingCall, which holds shared references to the reply and its
 * JavaScript context so that an answer can come later, from a callback or another thread, and
 * still be delivered on the main thread. Malformed messages and unknown commands are answered with
 * an error text rather than left without a reply.
 */
#include "src/host/bridge.h"

#include <jsc/jsc.h>

#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/host/app_config.h"
#include "src/host/close_guard.h"
#include "src/host/display_restart.h"
#include "src/host/external_links.h"
#include "src/host/file_dialog.h"
#include "src/host/file_watch.h"
#include "src/host/fullscreen.h"
#include "src/host/gobject_ptr.h"
#include "src/host/main_thread.h"
#include "src/host/print_job.h"
#include "src/host/save_dialog.h"
#include "src/lib/commands.h"

namespace pellam {
namespace {

using Json = nlohmann::json;

// The handler's name: the page posts its messages to it, and ServeBridge builds the signal detail
// from it.
constexpr char kHandlerName[] = "pellam";

// One call of the page, waiting for its answer. Copies may end on the engine worker; the WebKit
// objects inside are released on the main thread.
class PendingCall {
 public:
  // Both objects are held by shared pointers, so every copy of a call (one per lambda below)
  // refers to the same reply.
  PendingCall(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(ShareWithMainThread(reply)), context_(ShareWithMainThread(context)) {}

  // Answers with JSON text or an error text; callable from any thread.
  void Answer(Result<std::string> result) const {
    // The lambda captures a copy of the call, which keeps the reply and the context alive until
    // the main thread runs it, even after the caller's copy is gone.
    RunOnMainThread([call = *this, result = std::move(result)] { call.AnswerHere(result); });
  }

 private:
  void AnswerHere(const Result<std::string>& result) const {
    if (!result) {
      webkit_script_message_reply_return_error_message(reply_.get(), result.error().c_str());
      return;
    }
    // The text is parsed in the page's own JavaScript context. For example, "null" becomes
    // JavaScript null and "[true,false]" becomes an array.
    auto value = RefPtr<JSCValue>::Adopt(jsc_value_new_from_json(context_.get(), result->c_str()));
    // Text that is not valid JSON yields no value, so the page gets an error rather than no
    // answer.
    if (!value) {
      webkit_script_message_reply_return_error_message(reply_.get(),
                                                       "the host's answer is not JSON");
      return;
    }
    webkit_script_message_reply_return_value(reply_.get(), value.get());
  }

  std::shared_ptr<WebKitScriptMessageReply> reply_;
  std::shared_ptr<JSCContext> context_;
};

// Serialises the paths as a JSON array of strings. For example, two valid paths give
// ["/a.pdf","/b.pdf"], and an empty list gives "[]".
std::string JsonOfPaths(const std::vector<std::string>& paths) {
  Json list = Json::array();
  for (const std::string& path : paths) {
    // A path that is not UTF-8 cannot reach the page as text, so the page could not open it.
    if (g_utf8_validate(path.data(), static_cast<gssize>(path.size()), nullptr))
      list.push_back(path);
  }
  return list.dump();
}

// Each handler below checks its arguments first and answers with an error naming the expected
// argument, so the page learns which field was wrong. On success it answers JSON null, or a value
// of its own.
void SetWindowTitle(GtkWindow* window, const Json& args, const PendingCall& call) {
  auto title = args.find("title");
  if (title == args.end() || !title->is_string()) {
    call.Answer(Fail("set_window_title needs a string argument title"));
    return;
  }
  gtk_window_set_title(window, title->get_ref<const std::string&>().c_str());
  call.Answer("null");
}

// Whether each path names an existing regular file (links followed), for the list of recent
// documents.
void FilesExist(const Json& args, const PendingCall& call) {
  auto paths = args.find("paths");
  if (paths == args.end() || !paths->is_array()) {
    call.Answer(Fail("files_exist needs an array argument paths"));
    return;
  }
  // The answer has one boolean per path, in the page's order. For example, ["/a.pdf", 7] fails as
  // a whole, while ["/a.pdf","/gone.pdf"] can give [true,false].
  Json exist = Json::array();
  for (const Json& path : *paths) {
    if (!path.is_string()) {
      call.Answer(Fail("files_exist needs an array of strings paths"));
      return;
    }
    // A name with a NUL inside names no file (the system would read the part before it).
    const std::string& name = path.get_ref<const std::string&>();
    exist.push_back(name.find('\0') == std::string::npos &&
                    g_file_test(name.c_str(), G_FILE_TEST_IS_REGULAR));
  }
  call.Answer(exist.dump());
}

void OpenExternal(const Json& args, const PendingCall& call) {
  auto url = args.find("url");
  if (url == args.end() || !url->is_string()) {
    call.Answer(Fail("open_external needs a string argument url"));
    return;
  }
  // OpenExternalUrl's error text is passed on to the page unchanged.
  Result<void> opened = OpenExternalUrl(url->get_ref<const std::string&>());
  call.Answer(opened ? Result<std::string>("null") : Fail(opened.error()));
}

void SetFullscreenOf(GtkWindow* window, const Json& args, const PendingCall& call) {
  auto on = args.find("on");
  if (on == args.end() || !on->is_boolean()) {
    call.Answer(Fail("set_fullscreen needs a boolean argument on"));
    return;
  }
  SetFullscreen(window, on->get<bool>());
  call.Answer("null");
}

// {suggested, title?}: the path the user chooses in the save dialog, or null when cancelled.
void ChooseSavePath(GtkWindow* window, const Json& args, const PendingCall& call) {
  auto suggested = args.find("suggested");
  if (suggested == args.end() || !suggested->is_string()) {
    call.Answer(Fail("choose_save_path needs a string argument suggested"));
    return;
  }
  // The title falls back to this text when it is missing or is not a string; a wrong type is not
  // refused, unlike the required suggested argument.
  std::string title = "Save a Copy";
  if (auto given = args.find("title"); given != args.end() && given->is_string())
    title = given->get<std::string>();
  ShowSaveDialog(window, title, suggested->get<std::string>(),
                 [call](std::optional<std::string> path) {
                   Json chosen = path ? Json(*path) : Json(nullptr);
                   // With error_handler_t::replace, bytes of a path that are not UTF-8 become
                   // replacement characters instead of throwing, so the answer is always JSON
                   // text. An indent of -1 makes it compact.
                   call.Answer(chosen.dump(-1, ' ', false, Json::error_handler_t::replace));
                 });
}

void SetCloseGuardOf(GtkWindow* window, const Json& args, const PendingCall& call) {
  auto on = args.find("on");
  if (on == args.end() || !on->is_boolean()) {
    call.Answer(Fail("set_close_guard needs a boolean argument on"));
    return;
  }
  SetCloseGuard(window, on->get<bool>());
  call.Answer("null");
}

// Opens the desktop's print dialog for an open document; answers "printed" or "cancelled" once
// the print has ended, or its error text.
void PrintDocument(const BridgeTargets& targets, const Json& args, const PendingCall& call) {
  auto id = args.find("id");
  // The id must be a non-negative integer that fits in DocumentId; a larger number is refused here
  // rather than narrowed when converted below.
  if (id == args.end() || !id->is_number_unsigned() ||
      id->get<uint64_t>() > std::numeric_limits<DocumentId>::max()) {
    call.Answer(Fail("print_document needs a document id argument id"));
    return;
  }
  PrintSource source{.sender = targets.engine->sender, .id = id->get<DocumentId>()};
  // current_page is optional, but when it is present it must be a non-negative integer.
  if (auto page = args.find("current_page"); page != args.end()) {
    if (!page->is_number_unsigned()) {
      call.Answer(Fail("print_document needs a page index argument current_page"));
      return;
    }
    source.current_page = page->get<uint64_t>();
  }
  PrintWithDialog(targets.window, std::move(source), [call](Result<PrintOutcome> outcome) {
    if (!outcome) {
      call.Answer(Fail(outcome.error()));
      return;
    }
    const bool printed = outcome.value_or(PrintOutcome::kCancelled) == PrintOutcome::kPrinted;
    // The raw literals are JSON strings, so the page receives a JavaScript string. Any outcome
    // other than kPrinted is reported as "cancelled".
    call.Answer(printed ? R"("printed")" : R"("cancelled")");
  });
}

std::string AppInfo() {
  // Answers an object with the keys name and version, taken from the build configuration.
  return Json{{"name", config::kProductName}, {"version", config::kVersion}}.dump();
}

// Closes the window as its close button would, once the answer is on its way; the program ends
// with the window.
void Quit(GtkWindow* window, const PendingCall& call) {
  call.Answer("null");
  // gtk_window_close emits delete-event just as the close button does, so an active close guard
  // still holds the window and asks the page first, unlike close_window.
  g_idle_add(
      [](gpointer data) {
        gtk_window_close(GTK_WINDOW(data));
        return G_SOURCE_REMOVE;
      },
      window);
}

void Dispatch(const BridgeTargets& targets,
              const std::string& command,
              const Json& args,
              const PendingCall& call) {
  if (IsBackendCommand(command)) {
    // The answer arrives through done, which may run on the engine worker; PendingCall::Answer
    // accepts that. FollowDocumentFiles wraps it so that the file watch sees the documents being
    // opened and closed.
    CommandDone done = [call](CommandResult result) { call.Answer(std::move(result)); };
    RunCommand(*targets.engine, *targets.launch_path, command, args,
               FollowDocumentFiles(targets.file_watch, command, args, std::move(done)));
  } else if (command == "open_file_dialog") {
    ShowOpenFileDialog(targets.window,
                       [call](std::vector<std::string> paths) { call.Answer(JsonOfPaths(paths)); });
  } else if (command == "set_window_title") {
    SetWindowTitle(targets.window, args, call);
  } else if (command == "open_external") {
    OpenExternal(args, call);
  } else if (command == "files_exist") {
    FilesExist(args, call);
  } else if (command == "set_fullscreen") {
    SetFullscreenOf(targets.window, args, call);
  } else if (command == "choose_save_path") {
    ChooseSavePath(targets.window, args, call);
  } else if (command == "set_close_guard") {
    SetCloseGuardOf(targets.window, args, call);
  } else if (command == "close_window") {
    // close_window answers first and closes from an idle callback, as quit does, but it goes
    // through CloseWindowNow, which clears the guard, so the page is not asked again.
    call.Answer("null");
    g_idle_add(
        [](gpointer data) {
          CloseWindowNow(GTK_WINDOW(data));
          return G_SOURCE_REMOVE;
        },
        targets.window);
  } else if (command == "print_document") {
    PrintDocument(targets, args, call);
  } else if (command == "app_info") {
    call.Answer(AppInfo());
  } else if (command == "quit") {
    Quit(targets.window, call);
  } else if (command == "restart_display") {
    // restart_display answers before it starts the restart, while display_shown answers after its
    // work is done.
    call.Answer("null");
    RestartDisplay(targets.view);
  } else if (command == "display_shown") {
    DisplayShown(targets.view);
    call.Answer("null");
  } else {
    // Any name not listed here, including one that IsBackendCommand rejects, is refused with the
    // name echoed, for example "command foo is not allowed".
    call.Answer(Fail("command " + command + " is not allowed"));
  }
}

// The message as JSON, or discarded when it is not serialisable or not valid JSON.
Json ParseMessage(JSCValue* message) {
  // An indent of 0 gives compact text; null comes back for values JSON cannot express, such as a
  // function or undefined.
  std::unique_ptr<char, GFreeDeleter> text(jsc_value_to_json(message, 0));
  if (!text)
    return Json(Json::value_t::discarded);
  // Parsing without exceptions returns a discarded value on bad text, and the caller's is_object
  // check rejects that value.
  return Json::parse(text.get(), nullptr, /*allow_exceptions=*/false);
}

gboolean OnMessage(WebKitUserContentManager*,
                   JSCValue* message,
                   WebKitScriptMessageReply* reply,
                   gpointer data) {
  const auto& targets = *static_cast<const BridgeTargets*>(data);
  // The call is built before any check, so that even a malformed message gets its one answer.
  PendingCall call(reply, jsc_value_get_context(message));
  Json parsed = ParseMessage(message);
  auto command = parsed.is_object() ? parsed.find("command") : parsed.end();
  // A message that is not an object, for example a bare string, or one whose command is missing or
  // not a string, fails this check.
  if (!parsed.is_object() || command == parsed.end() || !command->is_string()) {
    call.Answer(Fail("malformed message: expected {command: string, args: object}"));
    return TRUE;
  }
  const std::string& name = command->get_ref<const std::string&>();
  auto args = parsed.find("args");
  // args may be absent, which is taken as {}. When it is present it must be an object, so
  // {command:"quit", args:[]} is refused.
  if (args != parsed.end() && !args->is_object()) {
    call.Answer(Fail("malformed message: the args of " + name + " must be an object"));
    return TRUE;
  }
  Dispatch(targets, name, args == parsed.end() ? Json::object() : *args, call);
  // Returning TRUE stops other handlers for this message; the reply itself is kept by the call
  // until it is answered.
  return TRUE;
}

}  // namespace

void ServeBridge(WebKitUserContentManager* manager, const BridgeTargets& targets) {
  // A null world name registers the handler in the page's default script world.
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName,
                                                                         nullptr);
  // The handler's name goes into the signal's detail, so only messages for this handler reach
  // OnMessage.
  std::string signal = std::string("script-message-with-reply-received::") + kHandlerName;
  // The targets are passed by address, not copied, so the caller's BridgeTargets must stay alive
  // while the manager can emit. The cast only drops const to fit gpointer.
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(OnMessage),
                   const_cast<BridgeTargets*>(&targets));
}

}  // namespace pellam
