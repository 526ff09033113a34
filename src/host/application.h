#ifndef PELLAM_HOST_APPLICATION_H_
#define PELLAM_HOST_APPLICATION_H_

namespace pellam {

// Starts the program: the main window with its web view, the engine, then the page and the main
// loop. Returns only when start-up fails (with the status to exit with); once serving, the
// process ends when the main window closes.
int RunApplication(int argc, char** argv);

}  // namespace pellam

#endif  // PELLAM_HOST_APPLICATION_H_
