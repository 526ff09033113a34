#ifndef PELLAM_HOST_PRINT_JOB_H_
#define PELLAM_HOST_PRINT_JOB_H_

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "src/lib/page_ranges.h"
#include "src/lib/print_layout.h"
#include "src/pdfium/channel.h"
#include "src/pdfium/records.h"
#include "src/pdfium/result.h"

namespace pellam {

// Printing through the desktop's print system: GTK's print operation asks for one page at a time,
// the engine worker draws it at the printer's resolution (see PrintPixelWidth) and the pixels go
// into the print context. The main loop never waits for the engine: each page's drawing is
// deferred until its render arrives, and the next page is rendered while the current one is
// written out. Pages are drawn as the document holds them in memory (filled form values
// included), never in night colours.

enum class PrintOutcome { kPrinted, kCancelled };

// Called once, on the main thread, when a print has ended: printed, cancelled by the user, or
// the error text (a page that could not be drawn, a refused output file, the print system's
// error).
using PrintDone = std::function<void(Result<PrintOutcome>)>;

// The open document to print.
struct PrintSource {
  EngineSender sender;
  DocumentId id = 0;
  std::optional<uint64_t> current_page;  // offered as the dialog's "current page"
};

// Opens the desktop's print dialog over `parent` for the document; what the user chooses there
// (printer, pages, copies, paper, orientation, scale, and our own page handling tab) is printed
// with a progress dialog that can cancel it. One print at a time: while one runs, another is
// answered "a print is already in progress". Main thread only.
void PrintWithDialog(GtkWindow* parent, PrintSource source, PrintDone done);

// What a print to a PDF file takes: the file to write (written where it is, see NewFile for
// the safe form), the pages (all when empty), the paper (the first page's size when null, with
// no margins either way) and the page handling.
struct PdfExport {
  std::string path;
  std::vector<PageSpan> pages;
  GtkPaperSize* paper = nullptr;  // borrowed
  PrintLayout layout;
};

// Prints the document into a PDF file through the same path as the dialog, without any window.
// Main thread only; `done` comes from the main loop.
void PrintToPdf(PrintSource source, const PdfExport& target, PrintDone done);

}  // namespace pellam

#endif  // PELLAM_HOST_PRINT_JOB_H_
