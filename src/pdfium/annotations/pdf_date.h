#ifndef PELLAM_PDFIUM_ANNOTATIONS_PDF_DATE_H_
#define PELLAM_PDFIUM_ANNOTATIONS_PDF_DATE_H_

#include <optional>
#include <string>
#include <string_view>

namespace pellam {

// A date as PDF files write it ("D:YYYYMMDDHHmmSSOHH'mm'", every part after the year optional)
// in ISO 8601: "2021-03-14T09:26:53+01:00", with "Z" for universal time and no offset at all when
// the file gives none (a time of unknown zone). Missing parts take their earliest value. None
// when the text is not such a date or names an impossible one (month 13, hour 24, ...).
std::optional<std::string> PdfDateToIso(std::string_view date);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_ANNOTATIONS_PDF_DATE_H_
