/*
 * Prints one document to a PDF file for the command line, with no window. It checks the paper
 * name, starts the engine, opens the document, and checks page ranges against its page count. It
 * then prints into NewFile's temporary path and keeps the file only after a finished print. Every
 * failure returns through Failed, which writes one line to stderr and returns a non-zero status.
 */
#include "src/host/print_to_file.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "src/host/app_config.h"
#include "src/host/main_thread.h"
#include "src/host/print_job.h"
#include "src/host/print_paper.h"
#include "src/lib/new_file.h"
#include "src/lib/page_ranges.h"
#include "src/pdfium/engine.h"

namespace pellam {
namespace {

// This is the exit status for a bad argument, kept apart from EXIT_FAILURE, which covers other
// failures.
constexpr int kUsageError = 2;
// The only document this run opens.
constexpr DocumentId kDocumentId = 1;

int Failed(const std::string& text, int status = EXIT_FAILURE) {
  std::fprintf(stderr, "%s: %s\n", config::kProgramName, text.c_str());
  return status;
}

// Runs the main loop until `done` has been called with the print's end.
Result<PrintOutcome> PrintAndWait(const PrintSource& source, const PdfExport& target) {
  // Set by the callback; it is read only after the loop has stopped or was never needed.
  std::optional<Result<PrintOutcome>> outcome;
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  PrintToPdf(source, target, [&outcome, loop](Result<PrintOutcome> result) {
    outcome = std::move(result);
    g_main_loop_quit(loop);
  });
  // Skips the loop when `done` already ran before PrintToPdf returned, because running it then
  // would wait for a quit that was already sent.
  if (!outcome)
    g_main_loop_run(loop);
  g_main_loop_unref(loop);
  return std::move(*outcome);
}

}  // namespace

int PrintToFileAndExit(const CommandLine& line) {
  const std::string& output = *line.print_to;
  const std::string& document = line.files.at(1);
  // The print operation needs GTK, not a display: without one it still writes a file.
  gtk_init_check(nullptr, nullptr);
  MarkMainThread();

  PaperSize paper;
  // An unknown paper name is rejected before the engine starts, with the usage status.
  if (line.paper) {
    paper = PaperNamed(*line.paper);
    if (!paper) {
      return Failed("unknown paper \"" + *line.paper +
                        "\": use a paper name such as iso_a4, na_letter, a4 or letter",
                    kUsageError);
    }
  }
  Result<EngineSender> sender = StartEngine(LibraryCandidates(ProcessLibrarySearchInputs()));
  if (!sender)
    return Failed(sender.error());
  // The document is opened under the fixed id that the print below refers to.
  Result<DocumentInfo> info = RoundTrip(*sender, OpenRequest{.path = document, .id = kDocumentId});
  if (!info)
    return Failed(info.error());
  std::vector<PageSpan> pages;
  if (line.pages) {
    // Ranges are checked against the opened document's page count, so a page past the end fails
    // here. With no --pages, `pages` stays empty, which prints every page.
    Result<std::vector<PageSpan>> ranges = ParsePageRanges(*line.pages, info->pages.size());
    if (!ranges)
      return Failed(ranges.error());
    pages = std::move(*ranges);
  }
  // The print goes only to the temporary path. The output path is filled by Keep below, after a
  // successful print.
  Result<NewFile> file = NewFile::Create(output, document);
  if (!file)
    return Failed(file.error());

  Result<PrintOutcome> printed =
      PrintAndWait({.sender = *sender, .id = kDocumentId},
                   {.path = file->temporary_path(), .pages = pages, .paper = paper.get()});
  if (!printed)
    return Failed(printed.error());
  // A cancelled print is reported as a failure and returns before Keep.
  if (*printed != PrintOutcome::kPrinted)
    return Failed("the print was cancelled");
  if (Result<void> kept = file->Keep(); !kept)
    return Failed(kept.error());
  return EXIT_SUCCESS;
}

}  // namespace pellam
