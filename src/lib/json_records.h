#ifndef PELLAM_LIB_JSON_RECORDS_H_
#define PELLAM_LIB_JSON_RECORDS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/pdfium/records.h"

namespace pellam {

// Compact JSON text of the records, keys in their documented order. Each float is written as the
// shortest decimal that reads back as the same 32-bit float, integral values with ".0" (612.0),
// and null when not finite.
std::string ToJson(const DocumentInfo& info);
// The same record with the page sizes as runs of consecutive pages of one size,
// "page_runs":[[width,height,count],...], in place of "pages": a few bytes for a long document.
std::string ToJsonWithPageRuns(const DocumentInfo& info);
std::string ToJson(const std::vector<OutlineNode>& outline);
std::string ToJson(const std::vector<SearchHit>& hits);
// {"runs":[{"text","x","y","w","h","angle"},...]}, angle a JSON integer.
std::string ToJson(const TextLayout& layout);
// [{"x","y","w","h","target"},...], the target one of {"kind":"page","page":N,"at":F|null},
// {"kind":"uri","uri":"..."} and {"kind":"other"}.
std::string ToJson(const std::vector<PageLink>& links);
// {"page":N,"at":F|null}, or null.
std::string ToJson(const std::optional<PageTarget>& target);
// ["label" or null, ...], or null.
std::string ToJson(const PageLabels& labels);
// [{"name","kind","page","x","y","w","h","value","options","export","read_only","required",
// "multiline","max_length"},...], kind a name of FieldKindName, max_length an integer or null.
std::string ToJson(const std::vector<FormField>& fields);
std::string FloatToJson(float value);
// A JSON string literal; bytes that are not valid UTF-8 become U+FFFD.
std::string StringToJson(std::string_view text);

}  // namespace pellam

#endif  // PELLAM_LIB_JSON_RECORDS_H_
