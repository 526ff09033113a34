#ifndef PELLAM_HOST_PRINT_PAPER_H_
#define PELLAM_HOST_PRINT_PAPER_H_

#include <gtk/gtk.h>

#include <memory>
#include <string_view>

#include "src/pdfium/records.h"

namespace pellam {

struct PaperSizeDeleter {
  void operator()(GtkPaperSize* paper) const { gtk_paper_size_free(paper); }
};
using PaperSize = std::unique_ptr<GtkPaperSize, PaperSizeDeleter>;

// The standard paper called `name`, in any letter case: its GTK name ("iso_a4", "na_letter"),
// that name without its family ("a4", "letter"), its PPD name ("A4") or its display name ("US
// Letter"). Null for a name no paper has.
PaperSize PaperNamed(std::string_view name);

// Paper of `page`'s size: the standard paper of that size (either way up) when there is one, else
// a custom paper of exactly the page's size.
PaperSize PaperOfPage(PageSize page);

// The standard paper of `page`'s size, either way up; null when none is.
PaperSize StandardPaperOfPage(PageSize page);

}  // namespace pellam

#endif  // PELLAM_HOST_PRINT_PAPER_H_
