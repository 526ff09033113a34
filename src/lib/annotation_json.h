#ifndef PELLAM_LIB_ANNOTATION_JSON_H_
#define PELLAM_LIB_ANNOTATION_JSON_H_

#include <string>
#include <vector>

#include "src/pdfium/annotations/annotation_records.h"

namespace pellam {

// Compact JSON text of the annotation, attachment and property records, keys in their documented
// order, floats as in json_records.h, missing texts as null.

// [{"kind","x","y","w","h","author","contents","subject","modified","replies":[...]},...]
std::string ToJson(const std::vector<Annotation>& annotations);
// [{"name","size","description","modified","page"},...]
std::string ToJson(const std::vector<AttachmentInfo>& attachments);
// {"title","author","subject","keywords","creator","producer","created","modified","version",
//  "page_count","page_width","page_height","file_size","encrypted","tagged","linearized"}
std::string ToJson(const DocumentProperties& properties);

}  // namespace pellam

#endif  // PELLAM_LIB_ANNOTATION_JSON_H_
