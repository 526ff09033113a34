/*
 * Shows a modal native open dialog over the parent and delivers the chosen local paths later. The
 * dialog allows several files, local files only, with a PDF filter. A heap PendingDialog, holding
 * a reference to the dialog and the callback, goes to the "response" handler. OnResponse takes
 * ownership of it, so it is freed after that response, and it gathers paths only when the user
 * accepts.
 */
#include "src/host/file_dialog.h"

#include <memory>
#include <utility>

#include "src/host/gobject_ptr.h"

namespace pellam {
namespace {

struct PendingDialog {
  // This reference keeps the native dialog alive after ShowOpenFileDialog's own reference is
  // dropped on return.
  RefPtr<GtkFileChooserNative> dialog;
  FilesChosen done;
};

std::vector<std::string> ChosenPaths(GtkFileChooser* chooser) {
  std::vector<std::string> paths;
  GSList* files = gtk_file_chooser_get_files(chooser);
  for (GSList* item = files; item; item = item->next) {
    std::unique_ptr<char, GFreeDeleter> path(g_file_get_path(G_FILE(item->data)));
    // Files with no local path give null and are skipped, so `done` may get fewer paths than were
    // selected.
    if (path)
      paths.emplace_back(path.get());
  }
  g_slist_free_full(files, g_object_unref);
  return paths;
}

void OnResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Owning it here frees the pending dialog, and its reference to the dialog, when this handler
  // returns.
  std::unique_ptr<PendingDialog> pending(static_cast<PendingDialog*>(data));
  std::vector<std::string> paths;
  if (response == GTK_RESPONSE_ACCEPT)
    paths = ChosenPaths(GTK_FILE_CHOOSER(dialog));
  // Cancel, closing the dialog or any other response gives `done` an empty list.
  pending->done(std::move(paths));
}

void AddPdfFilter(GtkFileChooser* chooser) {
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, "PDF");
  // Each bracket takes either case, so "a.PdF" matches as well as "a.pdf".
  gtk_file_filter_add_pattern(filter, "*.[Pp][Dd][Ff]");
  gtk_file_chooser_add_filter(chooser, filter);  // takes the floating `filter`
}

}  // namespace

void ShowOpenFileDialog(GtkWindow* parent, FilesChosen done) {
  auto dialog = RefPtr<GtkFileChooserNative>::Adopt(gtk_file_chooser_native_new(
      "Open PDF", parent, GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel"));
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog.get()), TRUE);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
  gtk_file_chooser_set_select_multiple(chooser, TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  AddPdfFilter(chooser);

  // The pending dialog keeps itself alive until its one response.
  auto* pending = new PendingDialog{dialog, std::move(done)};
  g_signal_connect(dialog.get(), "response", G_CALLBACK(OnResponse), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog.get()));
}

}  // namespace pellam
