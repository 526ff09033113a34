#ifndef PELLAM_LIB_COMMANDS_H_
#define PELLAM_LIB_COMMANDS_H_

#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "src/lib/engine_state.h"
#include "src/lib/launch_path.h"
#include "src/pdfium/result.h"

namespace pellam {

using CommandResult = Result<std::string>;  // the result as JSON text, or the error text
using CommandDone = std::function<void(CommandResult)>;

// True for the back-end commands: open_document, close_document, document_outline, page_text,
// page_text_layout, page_links, page_labels, outline_target, page_annotations,
// document_attachments, save_attachment, document_properties, search_pages, take_launch_path,
// take_other_launch_files, set_visible_pages, document_form_fields, set_form_value, save_copy.
bool IsBackendCommand(std::string_view name);

// Runs command `name` with its JSON object of arguments. Argument errors are answered before the
// body runs. The engine request is queued before this returns (so calls keep their order), but
// `done` is called once, later and possibly on another thread (the engine worker), with the JSON
// text of the result or the error text; the caller hands it back to its own thread. Never blocks.
void RunCommand(const EngineState& state,
                LaunchPath& launch_path,
                std::string_view name,
                const nlohmann::json& args,
                CommandDone done);

// Closes every document opened so far and empties both caches, without waiting: for a page that
// has been replaced and whose documents nobody can reach any more. Later opens are served after
// the closes.
void CloseEveryDocument(const EngineState& state);

}  // namespace pellam

#endif  // PELLAM_LIB_COMMANDS_H_
