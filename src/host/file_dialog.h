#ifndef PELLAM_HOST_FILE_DIALOG_H_
#define PELLAM_HOST_FILE_DIALOG_H_

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

namespace pellam {

using FilesChosen = std::function<void(std::vector<std::string> paths)>;

// Shows the native open dialog over `parent`: several files may be chosen, with the filter "PDF"
// (*.pdf in any letter case). `done` gets the chosen local paths in order, or none when the user
// cancels. Returns at once; `done` runs later on the main thread. Main thread only.
void ShowOpenFileDialog(GtkWindow* parent, FilesChosen done);

}  // namespace pellam

#endif  // PELLAM_HOST_FILE_DIALOG_H_
