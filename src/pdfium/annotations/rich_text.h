#ifndef PELLAM_PDFIUM_ANNOTATIONS_RICH_TEXT_H_
#define PELLAM_PDFIUM_ANNOTATIONS_RICH_TEXT_H_

#include <string>
#include <string_view>

namespace pellam {

// The plain text of an annotation's rich text (an XHTML fragment, /RC): the markup is dropped,
// each paragraph (<p>, <div>, <li>) and each <br> ends a line, character and entity references
// are decoded (an unknown one is kept as written), and the line breaks of the text itself are kept
// as "\n". Indentation between paragraphs is dropped. Never fails: text that is not markup comes
// back as it is.
std::string RichTextToPlain(std::string_view xhtml);

// Line breaks of a text string ("\r\n" and lone "\r", as PDF writers use them) as "\n".
std::string NormaliseLineBreaks(std::string_view text);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_ANNOTATIONS_RICH_TEXT_H_
