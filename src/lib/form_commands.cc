/*
 * Handles the three form commands. Each one reads its arguments in order and fails the command at
 * the first missing or bad one. It then sends one request through the state's sender and answers
 * from that request's callback, with JSON on success or the request's failure. SetFormValue also
 * drops cached images for every page that the returned fields sit on before it answers.
 */
#include "src/lib/form_commands.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "src/pdfium/channel.h"

namespace pellam {

void DocumentFormFields(const Command& command, CommandDone done) {
  auto id = command.args.Id();
  if (!id)
    return done(Fail(id.error()));
  SendRequest(command.state.sender, FormFieldsRequest{.id = *id},
              AnswerWithJson<std::vector<FormField>>(std::move(done)));
}

void SetFormValue(const Command& command, CommandDone done) {
  auto id = command.args.Id();
  if (!id)
    return done(Fail(id.error()));
  auto name = command.args.String("name");
  if (!name)
    return done(Fail(name.error()));
  auto value = command.args.String("value");
  if (!value)
    return done(Fail(value.error()));
  // The callback copies the two caches and the id instead of reading them through `command`, so it
  // does not depend on `command` still existing when the answer arrives.
  SendRequest(command.state.sender,
              SetFormValueRequest{.id = *id, .name = std::move(*name), .value = std::move(*value)},
              [done = std::move(done), large = command.state.large_cache,
               small = command.state.small_cache, id = *id](Result<std::vector<FormField>> fields) {
                if (!fields)
                  return done(Fail(std::move(fields.error())));
                // Before the answer, so that no image of the old look is served after it.
                std::set<uint64_t> pages;
                for (const FormField& field : *fields)
                  pages.insert(field.page);
                for (uint64_t page : pages) {
                  large->PurgePage(id, page);
                  small->PurgePage(id, page);
                }
                done(ToJson(*fields));
              });
}

void SaveCopy(const Command& command, CommandDone done) {
  auto id = command.args.Id();
  if (!id)
    return done(Fail(id.error()));
  auto path = command.args.AbsolutePath("path");
  if (!path)
    return done(Fail(path.error()));
  SendRequest(command.state.sender, SaveCopyRequest{.id = *id, .path = std::move(*path)},
              [done = std::move(done)](Result<void> saved) {
                // The literal "null" is the JSON text of a successful save.
                done(saved ? Result<std::string>("null") : Fail(std::move(saved.error())));
              });
}

}  // namespace pellam
