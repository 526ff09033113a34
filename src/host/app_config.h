#ifndef PELLAM_HOST_APP_CONFIG_H_
#define PELLAM_HOST_APP_CONFIG_H_

// The host's configuration, fixed when the program is built.

namespace pellam::config {

inline constexpr char kProductName[] = "Pellam PDF";
inline constexpr char kVersion[] = "0.3.0";
inline constexpr int kVersionMajor = 0;
inline constexpr int kVersionMinor = 3;
inline constexpr int kVersionMicro = 0;
inline constexpr char kDescription[] = "A fast, offline PDF reader";
// Names the per-application data (the web view's storage) and the desktop entry.
inline constexpr char kAppId[] = "org.pellam.PellamPdf";
inline constexpr char kProgramName[] = "pellam-pdf";

inline constexpr char kWindowTitle[] = "Pellam PDF";
inline constexpr int kWindowWidth = 1280;
inline constexpr int kWindowHeight = 860;
inline constexpr int kWindowMinWidth = 480;
inline constexpr int kWindowMinHeight = 400;

// The page's own scheme; everything it serves comes from the embedded page files.
inline constexpr char kPageScheme[] = "app";
inline constexpr char kPageOrigin[] = "app://localhost";
#ifdef PELLAM_DEV_SERVER
inline constexpr char kPageUri[] = "http://localhost:1420/";
#else
inline constexpr char kPageUri[] = "app://localhost/";
#endif

inline constexpr char kTileScheme[] = "pdftile";

// Applied to every file of the page. Nothing may come from the network.
inline constexpr char kContentSecurityPolicy[] =
    "default-src 'self'; img-src 'self' pdftile: http://pdftile.localhost data: blob:; "
    "style-src 'self' 'unsafe-inline'; connect-src 'self' ipc: http://ipc.localhost";

// Where glib-compile-resources puts the page files and the icon.
inline constexpr char kPageResourcePrefix[] = "/org/pellam/PellamPdf/page";
inline constexpr char kIconResource[] = "/org/pellam/PellamPdf/icons/128x128.png";

}  // namespace pellam::config

#endif  // PELLAM_HOST_APP_CONFIG_H_
