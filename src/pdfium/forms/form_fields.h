#ifndef PELLAM_PDFIUM_FORMS_FORM_FIELDS_H_
#define PELLAM_PDFIUM_FORMS_FORM_FIELDS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "src/pdfium/document.h"
#include "src/pdfium/records.h"
#include "src/pdfium/result.h"

namespace pellam {

// A page lists at most this many widgets; the rest of a hostile page's are left out.
inline constexpr size_t kMaxPageWidgets = 10'000;

// The widgets of one document's form, read once, and the pages each field's widgets are on, so
// that changing a value reads only those pages again. Worker thread only.
class DocumentForm {
 public:
  // Every visible widget of `doc` in page order, then in the order of the page's annotations;
  // empty for a document without a form. A page that cannot be loaded contributes nothing.
  const std::vector<FormField>& Fields(OpenDocument& doc);

  // Sets field `name` of `doc` to `value` as the user would by typing, ticking or choosing, so
  // that the engine writes the field's value and draws its widgets' appearances anew (what every
  // page image, print and saved copy shows). Answers the field's widgets as they now are. Fails
  // "field {name} does not accept {value}" for a read-only field, a push button or signature, a
  // choice that is not one of the options (an editable combo box takes any text), a checkbox
  // value other than "Off" or its on-state, a radio value other than one of its on-states (or
  // "Off" while one is on: radio buttons cannot be cleared), text longer than the field's maximum
  // length or with a line break in a single-line field, and when the engine would keep anything
  // other than `value` (the field is then left as it was); "no field named {name}" when the form
  // has no such field. No document script runs.
  Result<std::vector<FormField>> SetValue(OpenDocument& doc,
                                          const std::string& name,
                                          const std::string& value);

 private:
  std::optional<std::vector<FormField>> fields_;
  std::unordered_map<std::string, std::vector<uint64_t>> pages_of_;
};

// "field {name} does not accept {value}".
std::string FieldRefuses(const std::string& name, const std::string& value);

// The name of a kind as records and the command line spell it: "text", "checkbox", "radio",
// "combo", "list", "button", "signature".
const char* FieldKindName(FieldKind kind);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_FORMS_FORM_FIELDS_H_
