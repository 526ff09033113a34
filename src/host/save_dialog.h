#ifndef PELLAM_HOST_SAVE_DIALOG_H_
#define PELLAM_HOST_SAVE_DIALOG_H_

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

namespace pellam {

using SavePathChosen = std::function<void(std::optional<std::string> path)>;

// Shows the native save dialog titled `title` over `parent`, starting at `suggested` (its folder,
// when that exists, and its file name), with the desktop's question before a file is replaced.
// A suggested name ending in ".pdf" (any letter case) gets the filter "PDF"; any other shows every
// file. `done` gets the chosen local path, or none when the user cancels. Returns at once; `done`
// runs later on the main thread. Main thread only.
void ShowSaveDialog(GtkWindow* parent,
                    const std::string& title,
                    const std::string& suggested,
                    SavePathChosen done);

}  // namespace pellam

#endif  // PELLAM_HOST_SAVE_DIALOG_H_
