#ifndef PELLAM_HOST_PRINT_PAGE_HANDLING_H_
#define PELLAM_HOST_PRINT_PAGE_HANDLING_H_

#include <gtk/gtk.h>

#include "src/lib/print_layout.h"

namespace pellam {

// The print dialog's tab of our own, "Page Handling": fit each page to the printable area or
// print it at its actual size, and turn the sheet to suit each page (auto-rotate). Shows
// `layout`; the dialog owns the widget.
GtkWidget* MakePageHandlingTab(const PrintLayout& layout);

// What the tab made by MakePageHandlingTab shows now.
PrintLayout PageHandlingOf(GtkWidget* tab);

// The tab's label in the dialog.
inline constexpr char kPageHandlingLabel[] = "Page Handling";

}  // namespace pellam

#endif  // PELLAM_HOST_PRINT_PAGE_HANDLING_H_
