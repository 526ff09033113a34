/*
 * Shows GTK's native save chooser and passes the chosen path to a callback once the user answers.
 * The dialog reference and the callback travel together in a heap-allocated PendingSave that is
 * bound to the response signal. The handler takes ownership of it, so both are released right
 * after the answer.
 */
#include "src/host/save_dialog.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <utility>

#include "src/host/gobject_ptr.h"

namespace pellam {
namespace {

// This reference keeps the native dialog alive after ShowSaveDialog's local reference goes out of
// scope.
struct PendingSave {
  RefPtr<GtkFileChooserNative> dialog;
  SavePathChosen done;
};

void OnSaveResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
  // The handler takes ownership here: PendingSave is deleted when this returns, which drops this
  // code's last reference to the dialog.
  std::unique_ptr<PendingSave> pending(static_cast<PendingSave*>(data));
  std::optional<std::string> path;
  if (response == GTK_RESPONSE_ACCEPT) {
    std::unique_ptr<char, GFreeDeleter> chosen(
        gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
    // gtk_file_chooser_get_filename can return null, for example for a choice with no local path;
    // the callback then gets no path, as on cancel.
    if (chosen)
      path = chosen.get();
  }
  pending->done(std::move(path));
}

// Example: "Report.PDF" has the ending ".PDF", lowered to ".pdf", which gives true; "pdf" is
// shorter than 4 characters, which gives false.
bool NamesPdf(const std::string& name) {
  if (name.size() < 4)
    return false;
  std::string end = name.substr(name.size() - 4);
  // Each byte is passed to tolower as an unsigned char, which keeps tolower defined for bytes
  // above 127.
  std::ranges::transform(end, end.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return end == ".pdf";
}

}  // namespace

void ShowSaveDialog(GtkWindow* parent,
                    const std::string& title,
                    const std::string& suggested,
                    SavePathChosen done) {
  auto dialog = RefPtr<GtkFileChooserNative>::Adopt(gtk_file_chooser_native_new(
      title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel"));
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog.get()), TRUE);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (NamesPdf(suggested)) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, "PDF");
    // The pattern gives each letter in both cases, so "a.pdf", "A.PDF" and mixed forms all match.
    gtk_file_filter_add_pattern(filter, "*.[Pp][Dd][Ff]");
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating `filter`
  }
  std::unique_ptr<char, GFreeDeleter> folder(g_path_get_dirname(suggested.c_str()));
  std::unique_ptr<char, GFreeDeleter> name(g_path_get_basename(suggested.c_str()));
  // The folder is set only when the suggestion contains a slash, because for a bare name
  // g_path_get_dirname gives ".". Example: "/tmp/a.pdf" opens in /tmp with the name a.pdf.
  if (suggested.find('/') != std::string::npos && g_file_test(folder.get(), G_FILE_TEST_IS_DIR))
    gtk_file_chooser_set_current_folder(chooser, folder.get());
  // An empty suggestion leaves the name field empty.
  if (!suggested.empty())
    gtk_file_chooser_set_current_name(chooser, name.get());

  // The pending dialog keeps itself alive until its one response.
  auto* pending = new PendingSave{dialog, std::move(done)};
  g_signal_connect(dialog.get(), "response", G_CALLBACK(OnSaveResponse), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog.get()));
}

}  // namespace pellam
