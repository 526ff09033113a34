#ifndef PELLAM_LIB_FORM_COMMANDS_H_
#define PELLAM_LIB_FORM_COMMANDS_H_

#include "src/lib/command_args.h"

namespace pellam {

// The commands of form filling. Filled values live in the engine's copy of the document until a
// copy is saved; the open file is never written.

// document_form_fields {id}: every widget of the document's form (FormField records), [] for a
// document without one.
void DocumentFormFields(const Command& command, CommandDone done);

// set_form_value {id, name, value}: the field's widgets as they now are. Every cached image of
// the pages they are on is dropped first (the page asks for them by a new revision, "v=").
void SetFormValue(const Command& command, CommandDone done);

// save_copy {id, path}: null once the document with its current values is written to `path`.
void SaveCopy(const Command& command, CommandDone done);

}  // namespace pellam

#endif  // PELLAM_LIB_FORM_COMMANDS_H_
