#ifndef PELLAM_HOST_FILE_DROP_H_
#define PELLAM_HOST_FILE_DROP_H_

#include <webkit2/webkit2.h>

namespace pellam {

// Takes files dragged onto `view` from other programs away from the web view and tells the page:
// "file-drag" {phase: "enter" | "leave"} while they are over the window, then "file-drop"
// {paths} with their local paths in order. Drags that start inside the page stay the web view's.
// Main thread only; lives as long as `view`.
void TakeFileDrops(WebKitWebView* view);

}  // namespace pellam

#endif  // PELLAM_HOST_FILE_DROP_H_
